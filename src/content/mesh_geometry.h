// The processor half of mesh building: an object's triangles sorted by surface, smoothed and
// welded into interleaved vertices and 16-bit indices, ready to upload. Load time only; no GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/layer_flags.h"
#include "content/lwo_reader.h"

namespace zarvo::content {

// Vertices one surface may hold: its indices are unsigned 16-bit.
constexpr int kMaxSurfaceVertices = 65536;
// Vertices one point may need within one surface (one per distinct normal).
constexpr int kMaxPointVertices = 64;

// Where each attribute sits in one interleaved vertex, in floats from the vertex start. Position
// and normal are always at 0 and 3; an absent attribute has offset -1.
struct VertexLayout {
  int32_t floats = 6;    // floats per vertex; the stride is 4 x this
  int32_t weights = -1;  // weight 0, 4 x map 0, weight 1, 4 x map 1 (skinned objects)
  int32_t tangent = -1;  // tangent, then binormal = tangent x normal (bump-mapped surfaces)
  int32_t uvs = 6;       // u, v per layer in layer order; layers without LAYER_UV stay zero
  int32_t stride() const { return 4 * floats; }
};

VertexLayout vertex_layout(bool skinned, bool bump, int32_t layer_count);

// The flag bits of one texture layer, from its channel and opacity type.
uint32_t layer_flags_of(const LwoLayer& layer);

// One surface's draw data before upload.
struct SurfaceGeometry {
  std::vector<int32_t> triangles;  // the object's triangles of this surface, in file order
  VertexLayout layout;
  int32_t layer_count = 0;
  uint32_t layer_flags[kMaxLayers] = {};
  uint8_t bump_layer = 0;         // 1 + index of the (last) bump layer, 0 when none
  std::vector<float> vertices;    // vertex_count() x layout.floats
  std::vector<uint16_t> indices;  // three per triangle, in triangle order
  int32_t vertex_count() const { return int32_t(vertices.size()) / layout.floats; }
};

struct ObjectGeometry {
  std::vector<SurfaceGeometry> surfaces;  // one per surface of the object, in file order
  bool skinned = false;                   // the object has weight maps
  int32_t bump_uv_map = -1;               // UV map of the bump layers; -1 when none
  uint8_t transparent = 0;                // some layer blends ("TRAN", "TRNL" or opacity type 5)
};

// Fills every triangle's `tangent` from the (u, v) of its corners in UV map `uv_map`: unit length,
// or zero when the coordinates span no area. A point missing from the map counts as (0, 0).
void triangle_tangents(LwoObject& object, int32_t uv_map);

// Sorts, smooths and welds the whole object; fills the triangles' tangents when some layer is a
// bump layer. `name` labels failures. Throws core::DemoError for two bump layers on different UV
// maps ("Object %s has two different BumpUV maps", caption "Error"), and naming the object for a
// surface over kMaxSurfaceVertices vertices or a point needing more than kMaxPointVertices.
ObjectGeometry object_geometry(LwoObject& object, const std::string& name);

}  // namespace zarvo::content
