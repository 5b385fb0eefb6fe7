// The platform layer on the offscreen driver: a real Mesa context with no display server.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/platform.h"

namespace zarvo::platform {
namespace {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    ASSERT_TRUE(init(&error)) << error;
  }
  void TearDown() override { shutdown(); }
};

TEST_F(PlatformTest, WindowRunsItsHandlersClearsAndSwaps) {
  int created = 0, painted = 0, destroyed = 0, sized_w = -1, sized_h = -1;
  unsigned char pixel[4] = {};
  Window* window = nullptr;
  WindowHandlers handlers;
  handlers.create = [&](Window* w) {
    ++created;
    window = w;
    // The context is current while the creation handler runs, as loading needs.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
  };
  handlers.size = [&](int w, int h) {
    sized_w = w;
    sized_h = h;
  };
  handlers.paint = [&] {
    make_current(window);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    swap_buffers(window);
    if (++painted == 5) request_quit(7);
  };
  handlers.destroy = [&] { ++destroyed; };
  WindowDesc desc;
  desc.title = "ZarvoEngine";
  desc.width = 160;
  desc.height = 120;
  std::string error;
  window = window_create(desc, {}, handlers, &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_EQ(created, 1);
  EXPECT_EQ(painted, 0);

  window_show(window);
  window_set_title(window, "Zarvo Engine 60.000 fps");
  EXPECT_EQ(run_event_loop(window), 7);
  EXPECT_EQ(painted, 5);
  EXPECT_EQ(sized_w, 160);
  EXPECT_EQ(sized_h, 120);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[3], 255);

  // A synchronous repaint runs the paint handler before returning, and picks up a new size.
  window_set_geometry(window, 0, 0, 200, 150);
  repaint(window);
  EXPECT_EQ(painted, 6);
  EXPECT_EQ(sized_w, 200);
  EXPECT_EQ(sized_h, 150);

  window_destroy(window);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(PlatformTest, ContextHasTheRequestedBuffers) {
  std::string error;
  ContextAttributes attributes;
  attributes.depth_bits = 24;
  Window* window = window_create({"probe", 0, 0, 8, 8, false, true}, attributes, {}, &error);
  ASSERT_NE(window, nullptr) << error;
  GLint depth = 0, alpha = 0, stencil = -1;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_GE(depth, 24);
  EXPECT_EQ(alpha, 8);
  EXPECT_EQ(stencil, 0);
  window_destroy(window);
}

TEST_F(PlatformTest, MultisamplingFallsBackWhenNoConfigurationOffersTheSamples) {
  std::string error;
  ContextAttributes attributes;
  attributes.samples = 4;
  Window* window = window_create({"ms", 0, 0, 8, 8, false, true}, attributes, {}, &error);
  ASSERT_NE(window, nullptr) << error;
  const std::vector<int> counts = multisample_counts();
  // Each count once, and the one we asked for among them when the context kept it.
  for (size_t i = 0; i < counts.size(); ++i) {
    for (size_t j = i + 1; j < counts.size(); ++j) EXPECT_NE(counts[i], counts[j]);
  }
  if (window_attributes(window).samples == 4) {
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
  }
  window_destroy(window);

  attributes.samples = 1000;  // no configuration has this many
  window = window_create({"ms", 0, 0, 8, 8, false, true}, attributes, {}, &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_EQ(window_attributes(window).samples, 0);
  window_destroy(window);
}

TEST_F(PlatformTest, DisplayClockAndWindowSystemQueries) {
  int w = 0, h = 0;
  desktop_size(&w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  const std::vector<DisplayMode> modes = display_modes();
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.front().bits_per_pixel, 32);  // 4 bytes per pixel counts as 32

  const int64_t before = clock_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GE(clock_ms() - before, 25);  // wall time, not processor time
  std::string error;
  Window* window = window_create({"q", 0, 0, 8, 8, false, true}, {}, {}, &error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_NE(window_system_extensions().find("EGL_"), std::string::npos);
  // Where the display takes a ramp, restoring gives the saved one back; where it refuses, the
  // program goes on without.
  if (std::optional<GammaRamp> saved = gamma_get(window)) {
    GammaRamp dark{};
    if (gamma_set(window, dark)) {
      gamma_restore();
      const std::optional<GammaRamp> now = gamma_get(window);
      ASSERT_TRUE(now.has_value());
      EXPECT_EQ(std::memcmp(&*now, &*saved, sizeof(GammaRamp)), 0);
    }
  }
  window_destroy(window);
  message_box("a message for stderr", "Error");  // offscreen: no box, never blocks
}

}  // namespace
}  // namespace zarvo::platform
