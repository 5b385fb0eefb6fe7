// One frame of the current scene: the pass order, item and bone animation, the camera, lights,
// fog and the program environment the material programs read. Per frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "content/scene.h"
#include "core/demo_context.h"

namespace zarvo::render {

// The passes that later stages of the renderer provide; each does nothing while empty.
struct RenderPasses {
  using Pass = std::function<void(core::DemoContext& ctx, int32_t time_ms)>;
  Pass objects;  // the object pass (with effects of kind 2 and the glow pass)
};

// The installed passes; the start-up sequence fills them.
RenderPasses& render_passes();

// Draws one frame of `ctx.current_scene` through `ctx.current_camera` at scene time `time_ms`.
void render_scene_frame(core::DemoContext& ctx, int32_t time_ms);

// Fills every item's `world_matrix` (nulls too: items hang from them) and every bone's animated
// and inverse rest matrices.
void scene_animate(core::DemoContext& ctx, int32_t time_ms);

// Backdrop clear, fog, camera (unless the depth-of-field pass set it) and lights of the main pass.
void scene_view_begin(core::DemoContext& ctx, int32_t time_ms);

// Mode 0: the camera of the depth-of-field depth pass, over a frame cleared to white (the
// farthest, most blurred distance); mode 1: the shadow camera.
void camera_pass_setup(core::DemoContext& ctx, int32_t time_ms, int mode);

// Multiplies the current GL matrix by the matrices of `parent` and its ancestors, root first:
// items give their world matrix, bones their animated matrix; lights, cameras and null end it.
void apply_parent_chain(const void* parent, uint8_t parent_kind);

// Multiplies the current GL matrix by the inverse rest matrix of every bone from `parent` towards
// the root, the nearest first, passing through items; any other kind ends it.
void apply_inverse_rest_chain(const void* parent, uint8_t parent_kind);

// Runs the scene's effect slots of `kind` in slot order.
void run_effects(core::DemoContext& ctx, content::Scene& scene, int32_t kind, int32_t time_ms);

// The height-fog shaping that the material programs read from vertex program.env[6], and that
// effects write into their own program texts: (density, threshold, offset, 0). The programs take
// the fog coordinate c = (distance x density) / (h - offset), with h the eye-space height where it
// is at or above the threshold and 0 below it, and scale the colour by 2^c. The offset returned is
// always below both 0 and the threshold, so the divisor never reaches 0 and c is never infinite or
// NaN; the settings table's offsets all are, and stay as they are. A density of 0 (fog on in the
// scene file, but no fog setting) thus gives c = 0 everywhere: no height fog.
std::array<float, 4> height_fog(const content::SceneRenderSettings& render);

// The frustum bounds of `zoom` for a render of `width` x `height`: left, right, bottom, top.
struct Frustum {
  double left, right, bottom, top;
};
Frustum camera_frustum(float zoom, int width, int height);

}  // namespace zarvo::render
