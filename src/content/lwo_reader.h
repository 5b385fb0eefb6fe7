// The LightWave object (LWO2) reader: one single-layer triangulated object file into points,
// triangles, surfaces with their texture layers, and image clips. Load time only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/layer_flags.h"

namespace zarvo::content {

// Limits of the content contract; the reader refuses a file that goes beyond any of them.
constexpr int kMaxLwoSurfaces = 512;
constexpr int kMaxLwoClips = 128;
constexpr int kMaxWeightMaps = 50;
constexpr int kMaxPointWeights = 2;
constexpr int kMaxPointTriangles = 64;
constexpr int kMaxLwoPoints = 32768;  // point indices are signed 16-bit
constexpr int kMaxUvMaps = 256;       // a layer keeps its UV map in one byte
constexpr int kLwoNameSize = 128;     // tags, surface names and clip paths: 127 characters
constexpr int kLwoMapNameSize = 64;   // UV and weight map names: 63 characters
constexpr uint16_t kNoSurface = 0xFFFF;

// Texture layer channels ("CHAN"), in the order of their codes.
enum LwoChannel : uint8_t {
  kChannelColor,         // "COLR"
  kChannelReflection,    // "REFL"
  kChannelSpecular,      // "SPEC"
  kChannelTransparency,  // "TRAN"
  kChannelTranslucency,  // "TRNL"
  kChannelBump,          // "BUMP"
  kChannelDiffuse,       // "DIFF"
  kChannelLuminosity,    // "LUMI"
  kChannelGlossiness,    // "GLOS"
  kChannelRefraction,    // "RIND"
  kChannelCount
};
// The four-letter identifier of a channel code ("COLR" ... "RIND"); "?" beyond kChannelCount.
const char* lwo_channel_name(int channel);

// One texture coordinate of a point in one UV map.
struct LwoUv {
  float u = 0;
  float v = 0;
  int32_t map = 0;  // index of the UV map among the object's UV maps
};

// A point keeps its lists in flat arrays of the object (see LwoObject::triangles_of, uvs_of),
// so that reading makes no allocation per point.
struct LwoPoint {
  float position[3] = {};
  float weights[kMaxPointWeights] = {};
  int32_t weight_maps[kMaxPointWeights] = {};  // weight map index of each weight
  int32_t weight_count = 0;                    // 0 to 2
  int32_t triangle_first = 0;  // its triangles start here in LwoObject::point_triangles
  int32_t triangle_count = 0;  // at most kMaxPointTriangles
  int32_t uv_first = 0;        // its texture coordinates start here in LwoObject::uvs
  int32_t uv_count = 0;
};

struct LwoTriangle {
  int32_t corners[3] = {};        // point indices, in file order
  float normal[3] = {};           // unit face normal; zero for a triangle with no area
  float tangent[3] = {};          // filled by mesh building for bump-mapped objects
  uint16_t surface = kNoSurface;  // index into LwoObject::surfaces, or kNoSurface
};

struct LwoLayer {
  float opacity = 1;           // "OPAC"
  uint8_t channel = 0;         // LwoChannel
  uint8_t opacity_type = 0;    // "OPAC" blending type: 0 normal ... 7 additive
  uint8_t pixel_blending = 0;  // low byte of the "PIXB" flags
  uint8_t wrap_width = 0;      // "WRAP": 0 reset, 1 repeat, 2 mirror, 3 edge
  uint8_t wrap_height = 0;
  uint8_t uv_map = 0;  // index of the layer's "VMAP" among the UV maps; 0 when not named
  int32_t image = -1;  // index into LwoObject::clips of the "IMAG" clip; -1 when none
};

struct LwoSurface {
  char name[kLwoNameSize] = {};
  float diffuse = 0;
  float specularity = 0;
  float glow = 0;
  int32_t shininess = 0;      // specular exponent made from "GLOS"
  float smoothing_angle = 0;  // radians
  float smoothing_cos = 1;
  float color[4] = {0, 0, 0, 1};  // "COLR" red, green, blue; the fourth is 1 or the "TRAN" value
  LwoLayer layers[kMaxLayers];
  uint8_t layer_count = 0;
  uint8_t line = 0;  // 1 when the surface has a "LINE" sub-chunk
};

// One still image (start 0, end 1, digits 0) or numbered image sequence.
struct LwoClip {
  int32_t start = 0;
  int32_t end = 1;  // the clip holds end - start images
  int32_t reserved = 0;
  int32_t digits = 0;              // digits of the frame number in file names
  float frame_rate = 0;            // of a sequence, from its "TIME" sub-chunk
  char prefix[kLwoNameSize] = {};  // path of a still image, or the name before the frame number
  char suffix[kLwoNameSize] = {};  // name after the frame number
};

// A read object, owned by the caller. Surfaces and clips are as many as the file holds, within
// kMaxLwoSurfaces and kMaxLwoClips.
struct LwoObject {
  std::vector<LwoTriangle> triangles;
  std::vector<LwoPoint> points;
  std::vector<int32_t> point_triangles;  // per point, the triangles that use it, in file order
  std::vector<LwoUv> uvs;  // per point, one per UV map that lists it, in the order of the maps
  std::vector<LwoSurface> surfaces;                             // file order, "Bone" excluded
  std::vector<LwoClip> clips;                                   // file order
  char weight_map_names[kMaxWeightMaps][kLwoMapNameSize] = {};  // file order
  std::vector<std::string> uv_map_names;  // file order; a layer's uv_map indexes this
  int8_t weight_map_last = -1;            // index of the last weight map; -1 when none
  int32_t triangle_count = 0;
  int32_t surface_count = 0;
  int32_t point_count = 0;
  int32_t clip_last = -1;      // index of the last clip; -1 when none
  float bounding_box[6] = {};  // minimum X, Y, Z, maximum X, Y, Z, as the file gives them
  uint8_t has_weights = 0;

  // The triangles that use point `p` (one of `points`), in file order; a triangle that names the
  // point twice is listed twice.
  std::span<const int32_t> triangles_of(const LwoPoint& p) const {
    return {point_triangles.data() + p.triangle_first, size_t(p.triangle_count)};
  }
  // The texture coordinates of point `p`, one per UV map that lists it (twice for a map that
  // lists it twice), in the order of the maps.
  std::span<const LwoUv> uvs_of(const LwoPoint& p) const {
    return {uvs.data() + p.uv_first, size_t(p.uv_count)};
  }
};

// Reads the object at archive path `path` (vfile_open, then the entry's bytes) and rewinds the
// file. Throws core::DemoError naming the path and the chunk for anything outside the content
// contract: other chunk order, polygons other than triangles, several layers, 4-byte indices,
// sizes running past their chunk or the file, indices out of range, limits exceeded.
std::unique_ptr<LwoObject> lwo_read(const char* path);

// The same over bytes in memory; `label` names them in messages. For tools, tests and fuzzing.
std::unique_ptr<LwoObject> lwo_read_bytes(std::span<const uint8_t> bytes, const std::string& label);

}  // namespace zarvo::content
