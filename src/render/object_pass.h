// Drawing the mesh items of the current scene: the main pass with the material programs, and the
// depth-only passes of the depth of field (mode 0) and the shadow map (mode 1). Per frame.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "content/mesh.h"
#include "content/scene.h"
#include "core/demo_context.h"

namespace zarvo::render {

// The main pass draws opaque items front to back (see draw_order.h) unless this was turned off,
// and then in item order. On by default; process-wide.
void draw_scene_objects(core::DemoContext& ctx, int32_t time_ms);
void object_pass_sort_opaque(bool on);
void draw_depth_objects(core::DemoContext& ctx, int32_t time_ms, int mode);

// One surface of an effect's own item, drawn as the main pass draws surfaces (display list,
// material programs, the mesh's static attributes) at the current model-view, but with positions
// and normals from `positions`: a buffer of as many vertices as the mesh, position and normal,
// 24 bytes each. No shadow map is bound, and the fragment program is taken as ARB whatever the
// run's dialect. Starts from and leaves the clean state.
void draw_deformed_surface(core::DemoContext& ctx, const content::Scene& scene,
                           const content::LoadedObject& object,
                           const content::SurfaceBinding& binding, int32_t time_ms,
                           GLuint positions);

// Returns every texture unit to its default state.
void texture_units_reset(const core::DemoContext& ctx);

// The display list an animated surface shows at `time_ms`; the first when the cycle is 0.
int32_t animated_list(int32_t time_ms, int32_t cycle_ms, int32_t list_count);

}  // namespace zarvo::render
