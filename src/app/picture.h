// The 4:3 picture inside the window's client area: its size rule, its viewport and the black bars
// around it. Runs on every size change and every frame.
#pragma once

#include <vector>

#include "core/demo_context.h"

namespace zarvo::app {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The size message: the largest 4:3 picture that fits a client area of w x h; sets the client
// and picture sizes and `projection_dirty`.
void picture_resize(core::DemoContext& ctx, int client_width, int client_height);

// The picture's viewport, centred in the client area.
Rect picture_viewport(const core::DemoContext& ctx);

// The bars that cover the client area outside the picture: two at the sides, or two at bottom
// and top, or none when the picture fills the client area.
std::vector<Rect> black_bars(const core::DemoContext& ctx);

// Draws `black_bars` in black, each as the unit square in its own viewport.
void draw_black_bars(const core::DemoContext& ctx);

}  // namespace zarvo::app
