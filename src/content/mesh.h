// Draw data of loaded objects: per surface a vertex buffer, an index buffer and one display list
// per animation frame, built once at load time and shared by every item that names the object.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/layer_flags.h"

namespace zarvo::content {

constexpr int kMaxLoadedObjects = 256;

// The depth-encoding programs of the depth-of-field and shadow passes, 0 until built. The engine
// record holds one instance; mesh building copies the skinned or rigid vertex variant, by the
// object's weight maps, into every surface mesh.
struct MeshPrograms {
  GLuint dof_depth_vp_skinned = 0;  // ARB vertex: distance from program.env[2] x program.env[4]
  GLuint dof_depth_vp = 0;
  GLuint dof_depth_fp = 0;             // ARB fragment: distance and |distance - focus|, two digits
  GLuint shadow_depth_vp_skinned = 0;  // ARB vertex: (plane height - height) x program.env[4]
  GLuint shadow_depth_vp = 0;
  GLuint shadow_depth_fp = 0;  // ARB fragment: four base-255 digits of the depth
};

struct SurfaceMesh {
  uint32_t renderer_data[32] = {};  // per-mesh words kept by the renderer and effects
  GLuint vertex_buffer = 0;
  int32_t triangle_count = 0;  // the index buffer holds 3 x this many indices
  int32_t vertex_count = 0;
  int32_t vertex_stride = 0;  // bytes per vertex
  int32_t layer_count = 0;
  uint32_t layer_flags[kMaxLayers] = {};
  int32_t layer_textures[kMaxLayers] = {};  // index of each layer's entry in the texture table
  GLuint index_buffer = 0;
  std::vector<GLuint> display_lists;  // one per animation frame
  int32_t display_list_count = 0;     // the largest frame count of the layers' images, at least 1
  int32_t current_list = 0;           // per frame, for animated images
  GLuint depth_vertex_program = 0;    // depth-of-field pass: skinned variant for weighted objects
  GLuint depth_fragment_program = 0;
  GLuint shadow_vertex_program = 0;  // shadow pass: skinned variant for weighted objects
  GLuint shadow_fragment_program = 0;
  float color[4] = {};
  float diffuse = 0;
  float glow = 0;
  float specularity = 0;
  int32_t shininess = 0;   // specular exponent
  uint8_t bump_layer = 0;  // 1 + index of the bump layer, 0 when none
  uint8_t line = 0;
};

struct LoadedObject {
  std::string name;  // object file path, as named by the scene
  std::vector<std::string> weight_map_names;
  uint8_t weight_map_count = 0;                        // nonzero makes the object skinned
  std::vector<std::unique_ptr<SurfaceMesh>> surfaces;  // in file order; stable addresses
  int32_t surface_count = 0;
  uint8_t transparent = 0;  // some layer blends
  // The box around every surface's rest positions, object space; empty (min above max) when no
  // surface has a vertex. The object pass orders opaque items by it.
  float bounds_min[3] = {1, 1, 1};
  float bounds_max[3] = {-1, -1, -1};
};

// The loaded-object table: objects in load order, found by exact path.
struct ObjectTable {
  std::vector<std::unique_ptr<LoadedObject>> objects;  // at most kMaxLoadedObjects
};

}  // namespace zarvo::content
