// Drawing the mesh items of the current scene: the main pass with the material programs, and the
// depth-only passes of the depth of field (mode 0) and the shadow map (mode 1). Per frame.
#pragma once

#include <cstdint>

#include "core/demo_context.h"

namespace zarvo::render {

void draw_scene_objects(core::DemoContext& ctx, int32_t time_ms);
void draw_depth_objects(core::DemoContext& ctx, int32_t time_ms, int mode);

// Returns every texture unit to its default state.
void texture_units_reset(const core::DemoContext& ctx);

// The display list an animated surface shows at `time_ms`; the first when the cycle is 0.
int32_t animated_list(int32_t time_ms, int32_t cycle_ms, int32_t list_count);

}  // namespace zarvo::render
