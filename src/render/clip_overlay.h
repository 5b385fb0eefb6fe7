// The clip overlay pass: the clip script's pictures laid over the frame at their moments of the
// demo, after the object pass and before the effects of kind 3; and the programs and noise
// texture it draws with, built once after the clip script is read. Per frame.
#pragma once

#include <cstdint>
#include <optional>

#include "core/demo_context.h"

namespace zarvo::render {

// Where and how a clip shows at one demo time: its quad in picture units ((0, 0) lower left,
// (1, 1) upper right), the vertical centre that splits an electro clip, its opacity, and the
// seconds since its window opened.
struct ClipPlacement {
  float left = 0, right = 0, bottom = 0, top = 0;
  float centre_y = 0;
  float alpha = 1;
  float seconds = 0;
};

// Nothing unless start_ms <= `demo_time_ms` <= end_ms; else the clip's rectangle moved by its
// offset envelopes and scaled by its scale envelope about its centre, with its alpha envelope's
// opacity, all evaluated at the seconds since start_ms.
std::optional<ClipPlacement> clip_placement(const core::Clip& clip, int64_t demo_time_ms);

// The clip programs, then (drawing on the demo random generator: noise_init) the 128 x 32 x 32
// turbulence texture `electro_noise_texture`. Names made before by an earlier call are released.
// The main context must be current.
void clip_overlay_resources_build(core::DemoContext& ctx);

// Draws every clip whose window holds `demo_time_ms`, in script order, over the picture
// rectangle: plain clips with their picture's colours and their own opacity (the picture's alpha
// is not used), masked ones with the mask's red as alpha, electro ones crossed by the bolt. A clip
// without a picture draws nothing; an electro clip without a mask is drawn as a plain clip.
// Alpha-blended, without depth test or culling. Leaves the clean state (render/gl_state.h), the
// matrices and fixed-function lighting as it found them.
void clip_overlay_pass(core::DemoContext& ctx, int64_t demo_time_ms);

}  // namespace zarvo::render
