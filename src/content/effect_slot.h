// The effect slot: how a procedural effect attaches to a null item of a scene. Filled by the
// binding table at the end of loading; `frame` runs every frame at the pass given by `kind`.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "content/envelope.h"

namespace zarvo::core {
struct DemoContext;
}

namespace zarvo::content {

struct Scene;
struct EffectInstance;

// One parameter word, read as an integer or a float as the effect says.
struct EffectParam {
  uint32_t bits = 0;

  int32_t as_int() const { return static_cast<int32_t>(bits); }
  float as_float() const {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  void set_int(int32_t v) { bits = static_cast<uint32_t>(v); }
  void set_float(float v) { std::memcpy(&bits, &v, sizeof bits); }
};

// Routine references of a slot. `variant` has each effect's own signature; the effect casts it.
// `frame` gets the scene time in ms; `setup` the owning scene, whose `settings` is the engine.
using EffectFrame = void (*)(core::DemoContext& ctx, EffectInstance& slot, int32_t time_ms);
using EffectSetup = void (*)(Scene& scene, EffectInstance& slot);
using EffectVariant = void (*)();

// When the renderer calls `frame`.
enum EffectKind : int32_t {
  EFFECT_NEVER = 0,
  EFFECT_BEFORE_OBJECTS = 1,
  EFFECT_IN_OBJECT_PASS = 2,
  EFFECT_AFTER_OVERLAYS = 3,
};

constexpr int kEffectParams = 48;
constexpr int kEffectFileNameSize = 128;  // the longest table entry has 74 characters

struct EffectInstance {
  uint8_t restart = 0;      // 1: the effect resets its animation before its next frame
  void* parent = nullptr;   // the null item's resolved parent (item, light, camera or bone)
  uint8_t parent_kind = 0;  // 0 none, 1 item, 2 light, 3 camera, 4 bone
  int32_t kind = EFFECT_NEVER;
  Envelope channels[9];  // the null item's motion: position, heading/pitch/bank, scale
  GLuint vertex_program = 0, fragment_program = 0, vertex_buffer = 0, index_buffer = 0;
  EffectParam param[kEffectParams];
  EffectVariant variant = nullptr;
  EffectFrame frame = nullptr;
  EffectSetup setup = nullptr;
  char file_name[kEffectFileNameSize] = {};
  std::shared_ptr<void> effect_state;       // the effect's own record, made by its setup
  const void* effect_state_type = nullptr;  // which record `effect_state` is (effects checks it)
};

}  // namespace zarvo::content
