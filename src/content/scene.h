// The records of one loaded LightWave scene: items with bones, lights, cameras, fog and backdrop,
// its render settings and its effect slots. Filled at load time by the scene loader; the fields
// marked "per frame" are written by the renderer.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "content/effect_slot.h"
#include "content/envelope.h"

namespace zarvo::core {
struct DemoContext;
}

namespace zarvo::content {

struct SurfaceMesh;
struct LoadedObject;

// Limits of the records; the loader checks each before writing.
constexpr int kMaxSceneItems = 256;
constexpr int kMaxBones = 50;
constexpr int kMaxLights = 8;
constexpr int kMaxCameras = 8;
constexpr int kMaxEffectSlots = 16;
constexpr int kSceneNameSize = 64;  // names longer than 63 characters are refused
constexpr int kItemNameSize = 128;  // 127 characters and the zero

// What a parent reference points at: the top 4 bits of a "ParentItem" number.
enum ParentKind : uint8_t {
  PARENT_NONE = 0,
  PARENT_ITEM = 1,
  PARENT_LIGHT = 2,
  PARENT_CAMERA = 3,
  PARENT_BONE = 4,
};

// A surface of an item's object with the programs it is drawn with.
struct SurfaceBinding {
  SurfaceMesh* mesh = nullptr;
  GLuint vertex_program = 0;
  GLuint fragment_program = 0;
};

struct SceneBone {
  uint32_t parent_ref = 0;             // "ParentItem" as read; resolved into `parent`
  void* parent = nullptr;              // SceneItem or SceneBone after scene_resolve_parents
  uint8_t parent_kind = PARENT_NONE;   // none, item or bone
  float animated_matrix[16] = {};      // per frame
  float inverse_rest_matrix[16] = {};  // per frame
  float rest_position[3] = {};
  float rest_direction[3] = {};  // heading, pitch, bank of the rest pose, degrees
  float rest_length = 0;
  int32_t weight_map = -1;  // index among the object's weight-map names; -1: none matched
  Envelope motion[9];       // position x, y, z; heading, pitch, bank (radians); scale x, y, z
};

struct SceneItem {
  uint32_t parent_ref = 0;
  void* parent = nullptr;     // SceneItem, SceneLight, SceneCamera or SceneBone after resolving
  int32_t object_index = -1;  // in the loaded-object table; -1 for nulls and items with no object
  uint8_t parent_kind = PARENT_NONE;
  float world_matrix[16] = {};  // per frame
  Envelope motion[9];
  float pivot[3] = {};  // "PivotPosition"; mesh objects only
  int32_t surface_count = 0;
  std::vector<SurfaceBinding> surfaces;  // one per surface of the object
  std::vector<SceneBone> bones;          // room for kMaxBones once the first bone is added
  int32_t bone_count = 0;                // nonzero makes the item skinned
  LoadedObject* object = nullptr;
  char name[kItemNameSize] = {};  // object file path, or the null object's name
  uint8_t is_null = 0;
};

struct SceneLight {
  float matrix[16] = {};  // per frame
  uint32_t parent_ref = 0;
  void* parent = nullptr;
  uint8_t parent_kind = PARENT_NONE;
  Envelope motion[9];
  int32_t type = 0;  // "LightType": 0 distant, 1 point, 2 spot; other values kept as read
  float light_position[4] = {};  // per frame
  float spot_direction[4] = {};  // per frame
  float intensity = 0;
  Envelope intensity_envelope;  // used when it has keys, instead of `intensity`
  float color[4] = {};          // alpha 1
  float scaled_color[4] = {};   // per frame: color x intensity
  int32_t falloff_type = 0;
  float range = 0;
  float cone_angle = 0;  // spot lights only
  float edge_angle = 0;
};

struct SceneCamera {
  char name[kItemNameSize] = {};  // "CameraName"; the demo script selects cameras by it
  float zoom = 0;
  float eye_position[4] = {};  // per frame
  Envelope zoom_envelope;      // used when it has keys, instead of `zoom`
  Envelope motion[6];          // position x, y, z; heading, pitch, bank
  float view_matrix[16] = {};  // per frame
  uint8_t depth_of_field = 0;
  float focal_distance = 0;
  std::shared_ptr<Envelope> focal_distance_envelope;  // only when animated
  float lens_fstop = 0;                               // 0 when animated
  std::shared_ptr<Envelope> lens_fstop_envelope;      // only when animated
};

// One colour operation of the final colour-matrix pass: constants (source 0) or three envelopes
// evaluated at the scene time (source 1).
struct ColorOp {
  uint8_t op = 0;      // 0 contrast, 1 offset, 2 hue rotation, 3 saturation, 4 per-channel gain
  uint8_t source = 0;  // 0 constants, 1 envelopes
  Envelope envelopes[3];
  float values[3] = {};
};

// Per-scene render settings from the settings table, keyed by the scene file's path. Written once,
// before the scene file is read; read by the renderer every frame.
struct SceneRenderSettings {
  int32_t post_width = 0, post_height = 0;  // size of the post-processing textures
  int32_t fog_type = 0;                     // "FogType"; nonzero turns fog on
  float fog_color[4] = {};                  // alpha 1
  float fog_height_threshold = 0;
  float fog_height_offset = 0;
  float fog_density = 0;
  float caustics_scale = 0;
  int32_t texture_cycle_ms = 0;  // period of animated texture sequences; 0 shows the first frame
  GLuint color_program = 0;
  std::vector<ColorOp> color_ops;  // in list order; empty skips the colour-matrix pass
  uint8_t glow_mode = 0;           // 0 off, 1 glow, 2 glow that also darkens unlit parts
  float glow_color[4] = {};
  uint8_t glow_downsample = 0;  // divisor of the glow's working size
  float dof_depth_scale = 0;
  float dof_coc = 0;
  uint8_t dof_from_camera = 0;  // 1: focus on the camera position; 0: on dof_point
  float dof_point[4] = {};
  uint8_t shadow_enabled = 0;
  uint8_t shadow_mode = 0;  // 1 hard, 2 soft
  float shadow_floor = 0;   // darkest shadow value
  float shadow_softness = 0;
  float shadow_depth_scale = 0;
  Envelope shadow_x, shadow_y, shadow_z, shadow_size;  // centre and half-size of the shadow camera
};

struct Scene {
  char name[kSceneNameSize] = {};  // from the demo script; empty marks a free record
  float backdrop_color[3] = {};
  int32_t item_count = 0;
  EffectInstance effects[kMaxEffectSlots];
  int32_t effect_count = 0;
  SceneLight lights[kMaxLights];
  int32_t light_count = 0;
  SceneCamera cameras[kMaxCameras];
  int32_t camera_count = 0;
  core::DemoContext* settings = nullptr;  // the engine record, set when the engine state is set up
  SceneRenderSettings render;
  std::vector<SceneItem> items;  // exactly item_count after loading
  int32_t global_time = 0;       // ms: global time of the frame that last showed the scene
};

}  // namespace zarvo::content
