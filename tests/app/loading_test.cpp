// The loading bar: its ticks and what it draws, read back from the real GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "app/engine_state.h"
#include "app/loading.h"
#include "support/gl_context.h"

namespace zarvo::app {
namespace {

// Brightness of the pixel at normalised picture coordinates (x, y), both -1 to 1.
int brightness_at(const core::DemoContext& ctx, float x, float y) {
  const int px = static_cast<int>((x + 1) * 0.5f * static_cast<float>(ctx.width));
  const int py = static_cast<int>((y + 1) * 0.5f * static_cast<float>(ctx.height));
  unsigned char rgba[4];
  glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return rgba[0];
}

TEST(Loading, TicksOnlyBeforeTheClockStarts) {
  core::DemoContext ctx;
  int repaints = 0;
  ctx.clock_start = -1;
  loading_tick(ctx, 1, [&] { ++repaints; });
  loading_tick(ctx, 2, [&] { ++repaints; });
  EXPECT_EQ(ctx.progress, 3);
  EXPECT_EQ(repaints, 2);
  for (int32_t clock : {0, 1234}) {  // before window creation, and while playing
    ctx.clock_start = clock;
    loading_tick(ctx, 1, [&] { ++repaints; });
  }
  EXPECT_EQ(ctx.progress, 3);
  EXPECT_EQ(repaints, 2);
}

TEST(Loading, BarFillsFromItsLeftEndToItsRightEndAtFullCount) {
  // The bar is drawn in the state that the window's set-up leaves: back faces culled, clockwise
  // front faces.
  core::DemoContext& ctx = test::gl_demo_context();
  EngineState engine;
  gl_state_init(ctx, engine);
  ASSERT_TRUE(glIsEnabled(GL_CULL_FACE));
  ctx.width = ctx.client_width = test::kGlWindowSize;
  ctx.height = ctx.client_height = test::kGlWindowSize;
  ctx.progress_total = kLoadingSteps;
  struct Case {
    int32_t progress;
    float x;
    bool lit;
  };
  const Case cases[] = {
      {0, -0.45f, false},
      {0, 0.45f, false},  // an empty bar
      {kLoadingSteps / 2, -0.2f, true},
      {kLoadingSteps / 2, 0.2f, false},
      {kLoadingSteps, 0.45f, true},  // full: to x = 0.5
  };
  for (const Case& c : cases) {
    ctx.progress = c.progress;
    draw_loading_bar(ctx);
    SCOPED_TRACE(c.progress);
    EXPECT_EQ(brightness_at(ctx, c.x, 0) > 128, c.lit) << c.x;
    EXPECT_LT(brightness_at(ctx, 0, 0.5f), 16);  // black around the bar
    EXPECT_LT(brightness_at(ctx, 0.8f, 0), 16);
  }
}

}  // namespace
}  // namespace zarvo::app
