// Drawing the mesh items of the current scene: the main pass with the material programs, and the
// depth-only passes of the depth of field (mode 0) and the shadow map (mode 1). Per frame.
#pragma once

#include <cstdint>
#include <functional>

#include "core/demo_context.h"

namespace zarvo::render {

// What the object pass hands over to later stages; each does nothing while empty.
struct ObjectPassHooks {
  // Shadow parameters of the main pass and the binding of the shadow map to a texture unit.
  std::function<void(core::DemoContext& ctx, int32_t time_ms)> shadow_parameters;
  std::function<void(core::DemoContext& ctx)> shadow_bind;
  std::function<void(core::DemoContext& ctx)> shadow_release;
};

ObjectPassHooks& object_pass_hooks();

void draw_scene_objects(core::DemoContext& ctx, int32_t time_ms);
void draw_depth_objects(core::DemoContext& ctx, int32_t time_ms, int mode);

// Returns every texture unit to its default state.
void texture_units_reset(const core::DemoContext& ctx);

// The display list an animated surface shows at `time_ms`; the first when the cycle is 0.
int32_t animated_list(int32_t time_ms, int32_t cycle_ms, int32_t list_count);

}  // namespace zarvo::render
