// Writes LWO2 object files as LightWave Modeler lays them out: one layer of points and triangles,
// UV and weight maps, surface tags, image clips and surfaces with image-map texture blocks. Used
// by the sample-demo generator and as the fixture builder of the tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::tools::lightwave {

struct LwoUvEntry {
  uint32_t point = 0;
  float u = 0;
  float v = 0;
};

struct LwoUvMapDesc {
  std::string name = "Texture";
  std::vector<LwoUvEntry> entries;
};

struct LwoWeightEntry {
  uint32_t point = 0;
  float weight = 0;
};

struct LwoWeightMapDesc {
  std::string name = "Weight";
  std::vector<LwoWeightEntry> entries;
};

struct LwoTriangleDesc {
  std::array<uint32_t, 3> corners = {};
  uint16_t tag = 0;  // index into LwoObjectDesc::tags
};

// One image clip: a still image, or a numbered sequence (prefix, digits, suffix).
struct LwoClipDesc {
  uint32_t index = 0;  // 0: its position in the clip list + 1, as LightWave numbers them
  bool sequence = false;
  std::string path;    // still image, or the sequence's prefix
  std::string suffix;  // sequences only
  uint8_t digits = 3;
  int16_t offset = 0;
  int16_t reserved = 0;
  int16_t start = 0;
  int16_t end = 1;
  float frame_rate = 25;
};

// One image-map texture block ("BLOK" with an "IMAP" header).
struct LwoLayerDesc {
  std::string channel = "COLR";
  uint16_t opacity_type = 0;  // 0 normal ... 7 additive
  float opacity = 1;
  uint16_t projection = 5;  // 5: UV
  uint32_t image = 0;       // "IMAG" clip index; 0 writes none
  uint16_t wrap_width = 1;  // 0 reset, 1 repeat, 2 mirror, 3 edge
  uint16_t wrap_height = 1;
  std::string uv_map;           // "VMAP" name; empty writes none
  uint16_t pixel_blending = 1;  // "PIXB" flags
};

struct LwoSurfaceDesc {
  std::string name = "Default";
  std::string source;
  std::array<float, 3> color = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f};
  float diffuse = 1;
  float specularity = 0;
  std::optional<float> transparency;     // "TRAN"
  std::optional<float> glossiness;       // "GLOS", 0 to 1
  std::optional<float> smoothing_angle;  // "SMAN", radians
  std::optional<float> glow;             // "GVAL"
  bool line = false;                     // "LINE"
  std::vector<LwoLayerDesc> layers;
};

struct LwoObjectDesc {
  std::vector<std::string> tags = {"Default"};
  std::vector<std::array<float, 3>> points;
  std::vector<LwoUvMapDesc> uv_maps;
  std::vector<LwoWeightMapDesc> weight_maps;
  std::vector<LwoTriangleDesc> triangles;
  std::vector<LwoClipDesc> clips;
  std::vector<LwoSurfaceDesc> surfaces;
  // Extra polygons written as a second POLS chunk of this type (for example "BONE"), with their
  // own surface tags, as LightWave stores skelegons.
  std::string second_polygon_type;
  std::vector<LwoTriangleDesc> second_polygons;
};

// A still image clip of `path`.
LwoClipDesc still_clip(const std::string& path);
// A numbered sequence of `frames` images from frame 0: `prefix`, the number in `digits` digits,
// `suffix`.
LwoClipDesc sequence_clip(const std::string& prefix, const std::string& suffix, int digits,
                          int frames);
// An image layer on `channel` (a sub-chunk name such as "COLR") showing clip `image` (1-based)
// through the UV map `uv_map`.
LwoLayerDesc image_layer(const std::string& channel, uint32_t image, const std::string& uv_map);

// The bytes of the object file. The bounding box is computed from the points.
std::vector<uint8_t> lwo_object_bytes(const LwoObjectDesc& object);

}  // namespace zarvo::tools::lightwave
