// Writes LightWave scene files (".lws" text) in the keyword order and layout LightWave writes them:
// objects and nulls with their bones, lights, cameras, backdrop and fog. Used by the sample-demo
// generator and as the fixture builder of the tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lightwave/envelope_writer.h"

namespace zarvo::tools::lightwave {

// Unanimated motion: every channel 0 except the scale channels (6 to 8), which are 1.
std::array<EnvelopeBlock, 9> still_motion();

// "ParentItem" numbers: the kind in the top 4 bits, then the index (bones: item index in the low
// 16 bits, bone index in bits 16 to 27).
uint32_t item_ref(uint32_t item);
uint32_t light_ref(uint32_t light);
uint32_t camera_ref(uint32_t camera);
uint32_t bone_ref(uint32_t item, uint32_t bone);

struct BoneBlock {
  std::string name = "Bone";
  std::array<float, 3> rest_position = {};
  std::array<float, 3> rest_direction = {};  // heading, pitch, bank in degrees
  float rest_length = 1;
  std::string weight_map = "Weight";
  std::array<EnvelopeBlock, 9> motion = still_motion();
  uint32_t parent = 0;  // 0: the bone's own item
};

struct ItemBlock {
  bool is_null = false;
  std::string name;  // object file path, or the null object's name
  int32_t layer = 1;
  std::array<EnvelopeBlock, 9> motion = still_motion();
  std::optional<std::array<float, 3>> pivot;  // "PivotPosition", written when set
  uint32_t parent = 0;                        // "ParentItem", written when nonzero
  std::vector<BoneBlock> bones;               // mesh objects only
};

struct LightBlock {
  std::string name = "Light";
  std::array<EnvelopeBlock, 9> motion = still_motion();
  uint32_t parent = 0;
  std::optional<std::array<float, 3>> pivot;
  std::array<float, 3> color = {1, 1, 1};
  float intensity = 1;
  std::optional<EnvelopeBlock> intensity_envelope;  // written as "(envelope)" when set
  int32_t type = 0;                                 // 0 distant, 1 point, 2 spot
  std::optional<int32_t> falloff_type;              // "LightFalloffType" and "LightRange" when set
  float range = 1;
  float cone_angle = 30;  // spot lights only
  float edge_angle = 5;
};

struct CameraBlock {
  std::string name = "Camera";
  std::array<EnvelopeBlock, 6> motion = {constant_envelope(0), constant_envelope(0),
                                         constant_envelope(0), constant_envelope(0),
                                         constant_envelope(0), constant_envelope(0)};
  uint32_t parent = 0;
  float zoom = 3.2f;
  std::optional<EnvelopeBlock> zoom_envelope;
  bool depth_of_field = false;  // the "DepthOfField" lines, written after "FieldRendering"
  int32_t depth_of_field_value = 1;
  float focal_distance = 1;
  std::optional<EnvelopeBlock> focal_distance_envelope;
  float lens_fstop = 4;
  std::optional<EnvelopeBlock> lens_fstop_envelope;
};

struct SceneFile {
  int32_t version = 3;  // 3, or 4 and up: item ids after "LoadObjectLayer" N, "AddNullObject" ...
  int32_t first_frame = 1;
  int32_t last_frame = 60;
  int32_t frames_per_second = 30;
  std::vector<ItemBlock> items;
  std::vector<LightBlock> lights;
  std::vector<CameraBlock> cameras;
  std::array<float, 3> backdrop = {};
  int32_t fog_type = 0;
  float fog_min_distance = 0, fog_max_distance = 1;
  float fog_min_amount = 0, fog_max_amount = 1;
  std::array<float, 3> fog_color = {0.5f, 0.5f, 0.5f};
};

// A null object named `name`, unanimated.
ItemBlock null_item(const std::string& name);

// The smallest scene the loader accepts around `items`: they, one distant light and one camera.
SceneFile scene_of(std::vector<ItemBlock> items);

// The whole file, "LWSC" header first. Throws std::invalid_argument for a name that is not one
// word of 1 to 127 characters, which the format cannot hold.
std::string scene_text(const SceneFile& scene);

}  // namespace zarvo::tools::lightwave
