/*
 * Brings the player up in a fixed order: the platform layer starts, a hidden window serves to fill
 * the capability table, then the visible window opens and the event loop runs until a handler
 * requests quit. One DemoContext, local to the run, carries the settings and progress between
 * these steps. The window handlers refer to it and to other locals, so they may be called only
 * while that function is active. Failures to get a video driver or a GL context leave as
 * core::DemoError.
 */
#include "app/shell.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/extension_loader.h"
#include "app/picture.h"
#include "core/demo_context.h"
#include "core/error.h"
#include "platform/platform.h"

namespace zarvo::app {

namespace {

// Frames drawn before a run with no display ends on its own.
constexpr int kOffscreenFrames = 60;

// Has to come before the first window is made. A driver named in SDL_VIDEODRIVER was chosen on
// purpose, so the offscreen notice is skipped then.
void start_video() {
  std::string error;
  if (!platform::init(&error)) throw core::DemoError("", "no video driver: " + error);
  // SDL falls back to the offscreen driver by itself when no display answers: say so, since
  // nothing will appear on screen.
  if (platform::video_driver() == "offscreen" && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    std::fprintf(stderr, "zarvo: no display, running offscreen\n");
  }
}

// Builds the capability table on a throw-away hidden window.
void probe(core::DemoContext& ctx) {
  platform::WindowDesc desc;
  desc.title = "TempWindow";
  desc.width = 1;
  desc.height = 1;
  desc.hidden = true;
  platform::ContextAttributes attributes;
  attributes.depth_bits = 16;
  std::string error;
  platform::Window* window = platform::window_create(desc, attributes, {}, &error);
  if (window == nullptr) throw core::DemoError("", "no OpenGL context: " + error);
  platform::gamma_get(window);
  extensions_probe(ctx, platform_extension_source(), window);
  platform::window_destroy(window);
}

void draw_loading_bar(const core::DemoContext& ctx) {
  const Rect viewport = picture_viewport(ctx);
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 1, 1);
  // Only the colour buffer was cleared, so a depth test could reject the bar against old depths,
  // and lighting would override the plain white.
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glBegin(GL_LINE_STRIP);
  glVertex2f(-0.52f, 0.12f);
  glVertex2f(0.52f, 0.12f);
  glVertex2f(0.52f, -0.12f);
  glVertex2f(-0.52f, -0.12f);
  glVertex2f(-0.52f, 0.12f);
  glEnd();
  // The fill grows from -0.5 to 0.5 inside the outline: a quarter done gives 0.25 - 0.5 = -0.25.
  // The total must not be 0.
  const float right =
      static_cast<float>(ctx.progress) / static_cast<float>(ctx.progress_total) - 0.5f;
  glBegin(GL_QUADS);
  glVertex2f(-0.5f, -0.1f);
  glVertex2f(right, -0.1f);
  glVertex2f(right, 0.1f);
  glVertex2f(-0.5f, 0.1f);
  glEnd();
  // Both are switched on whatever their state was before the bar was drawn.
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glFlush();
}

}  // namespace

int shell_run() {
  core::DemoContext ctx;
  start_video();
  probe(ctx);

  // Declared ahead of the handlers because the paint handler captures it by reference and reads
  // the value assigned after creation.
  platform::Window* window = nullptr;
  const bool offscreen = platform::video_driver() == "offscreen";
  int frames = 0;
  platform::WindowHandlers handlers;
  handlers.size = [&ctx](int w, int h) { picture_resize(ctx, w, h); };
  handlers.paint = [&] {
    platform::make_current(window);
    draw_loading_bar(ctx);
    platform::swap_buffers(window);
    if (offscreen && ++frames >= kOffscreenFrames) platform::request_quit(0);
  };
  handlers.key_down = [](platform::Key key) {
    if (key == platform::Key::Escape) platform::request_quit(0);
    if (key == platform::Key::F1) platform::cursor_show(true);
  };
  handlers.close = [] { platform::request_quit(0); };

  platform::WindowDesc desc;
  desc.title = "ZarvoEngine";
  desc.width = ctx.width;
  desc.height = ctx.height;
  platform::ContextAttributes attributes;
  attributes.color_bits = ctx.color_bits;
  attributes.depth_bits = ctx.depth_bits;
  attributes.samples = ctx.samples;
  std::string error;
  window = platform::window_create(desc, attributes, handlers, &error);
  if (window == nullptr) throw core::DemoError("", "no OpenGL context: " + error);
  int desktop_w = 0, desktop_h = 0;
  platform::desktop_size(&desktop_w, &desktop_h);
  // Centred while still hidden, so the window does not appear elsewhere and jump: 800 wide on a
  // 1920 desktop starts at 560.
  platform::window_set_geometry(window, (desktop_w - ctx.width) / 2, (desktop_h - ctx.height) / 2,
                                ctx.width, ctx.height);
  platform::window_show(window);
  platform::screensaver_inhibit();
  const int code = platform::run_event_loop(window);
  platform::shutdown();
  return code;
}

}  // namespace zarvo::app
