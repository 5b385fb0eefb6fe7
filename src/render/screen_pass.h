// The common frame of the screen-space passes and effects: an orthographic full-viewport quad
// that reads `screen_texture`, the copy of the picture rectangle of the frame drawn so far.
// Per frame.
#pragma once

#include <cstdint>

#include "core/demo_context.h"

namespace zarvo::render {

// The picture rectangle in window pixels: the render size centred in the client area (integer
// halves), the same rectangle the scene's viewport covers.
struct ScreenRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
ScreenRect screen_rect(const core::DemoContext& ctx);

// Texture coordinates of the copy's far corner: render size / the scene's post size, so that a
// quad over the viewport shows exactly the rectangle copied into the texture's corner (0, 0).
struct ScreenCoords {
  float u = 1, v = 1;
};
ScreenCoords screen_coords(const core::DemoContext& ctx);

// Lighting off; projection orthographic over (-1, 1)^2 and model-view identity, both pushed first
// when `push` (every screen pass but the last of a frame, the colour matrix, which leaves them so).
void screen_frame_begin(bool push);
// Pops both matrices that screen_frame_begin(true) pushed.
void screen_frame_end();

// screen_frame_begin(true); depth
// test off; unit 0 textured with `screen_texture`; then the state bits of `extra` (a program
// enable, see render/gl_state.h) on top. The texture must exist (programs/post_resources.h).
void screen_pass_begin(const core::DemoContext& ctx, uint32_t extra);

// Copies the picture rectangle of the frame into the corner (0, 0) of `screen_texture`, clipped to
// the texture's size.
void screen_copy(const core::DemoContext& ctx);

// A white quad from (-1, -1) to (x1, y1) showing texture coordinates (0, 0) to (s1, t1) on unit 0.
void screen_quad(float x1, float y1, float s1, float t1);
// One quad over the whole viewport, texture coordinates 0 to `c` on unit 0.
inline void screen_quad(ScreenCoords c) {
  screen_quad(1, 1, c.u, c.v);
}

// Pops both matrices and returns to the clean state: depth test and writes on, no texturing,
// no program.
void screen_pass_end();

}  // namespace zarvo::render
