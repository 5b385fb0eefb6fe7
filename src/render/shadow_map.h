// Shadow maps: once per frame of a scene with shadows on, the scene's solid surfaces are drawn from
// straight above, orthographically, into the 512 x 512 shadow buffer, each texel keeping the
// height of the topmost surface below the shadow area's reference plane as four base-255 digits;
// the material programs then sample that texture and darken what lies below the stored surface.
// Per frame.
//
// The shadow buffer is a framebuffer object whose colour attachment is the post resources' depth
// texture, with a depth renderbuffer of its own. It stands for an off-screen buffer with its own
// context, so the pass sets what that context would have held (viewport, clear colour, hints,
// projection) and gives the window's values back when it is done.
#pragma once

#include <cstdint>

#include "content/scene.h"
#include "core/demo_context.h"

namespace zarvo::render {

// Side of the shadow map in texels.
constexpr int32_t kShadowMapSize = 512;

// The shadow area at one time: centre (x, z), reference plane height y, half-side `size`.
struct ShadowArea {
  float x = 0, y = 0, z = 0, size = 0;
};

// The four shadow envelopes of `settings` at `time_ms`.
ShadowArea shadow_area(const content::SceneRenderSettings& settings, int32_t time_ms);

// What the main pass hands the material programs for one shadow area.
struct ShadowParameters {
  float depth_scale[4];  // vertex env kVertexEnvDepthScale: (k, k, k, k), k the depth scale
  float area[4];         // vertex env kVertexEnvShadowArea: (X, Y, Z, W)
  float offset[4];       // fragment env kFragmentEnvShadowOffset: (X/2W + 0.5, Z/2W + 0.5, 0, 0)
  float scale[4];        // fragment env kFragmentEnvShadowScale: (v, v, 0, 1), v = 1/(2 W s)
  float shape[4];        // fragment env kFragmentEnvShadowShape: (softness, floor, 0, 1)
};

// The parameters of `area` under `settings`; s is the caustics scale, by which the vertex
// programs have already multiplied the coordinates. An area of size 0 or a caustics scale of 0
// gives a scale of 0, so every pixel samples the centre of the map instead of dividing by 0.
ShadowParameters shadow_parameters(const content::SceneRenderSettings& settings,
                                   const ShadowArea& area);

// Where the material programs sample the shadow map for the world position (x, z), as they
// compute it: the eye-space position (-x, -z) times the caustics scale, times the scale, plus the
// offset. Equals 0.5 + (X - x)/(2W), 0.5 + (Z - z)/(2W).
struct ShadowCoordinate {
  float u, v;
};
ShadowCoordinate shadow_map_coordinate(const ShadowParameters& parameters, float caustics_scale,
                                       float x, float z);

// The shadow pass of the current scene at scene time `time_ms`: the shadow camera
// (camera_pass_setup mode 1) and the depth pass of mode 1 into the shadow buffer, made at the
// first call. Only for a scene with shadows on. Throws core::DemoError when the driver cannot
// draw into a texture.
void shadow_pass(core::DemoContext& ctx, int32_t time_ms);

// The shadow camera: orthographic, looking straight down on the shadow area, the view in the
// projection matrix; what camera_pass_setup does in mode 1.
void shadow_camera_setup(core::DemoContext& ctx, int32_t time_ms);

// The main pass's shadow parameters of the current scene at `time_ms` (shadow_parameters).
void shadow_main_parameters(core::DemoContext& ctx, int32_t time_ms);

// Binds the shadow map to the active texture unit, for the surface the main pass draws next.
void shadow_bind(const core::DemoContext& ctx);

}  // namespace zarvo::render
