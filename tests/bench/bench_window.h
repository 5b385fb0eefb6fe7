// The window of a frame benchmark: an offscreen SDL window with its GL context current, the
// driver's capabilities probed, and `ctx` sized to it, as the player sets up a headless run.
#pragma once

#include <cstdlib>
#include <string>

#include "app/extension_loader.h"
#include "core/demo_context.h"
#include "platform/platform.h"

namespace zarvo::bench {

// Ends the benchmark when no window can be made: there is nothing to time.
inline platform::Window* open_window(core::DemoContext& ctx, int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  if (!platform::init(&error)) std::abort();
  platform::Window* window =
      platform::window_create({"bench", 0, 0, width, height, false, true}, {}, {}, &error);
  if (window == nullptr) std::abort();
  app::extensions_probe(ctx, app::platform_extension_source(), window);
  ctx.width = ctx.client_width = width;
  ctx.height = ctx.client_height = height;
  return window;
}

}  // namespace zarvo::bench
