/*
 * Checks how a 4:3 picture is fitted into a window, which black bars fill the rest, and the frame
 * rate put in the title. picture_resize stores the sizes in a DemoContext, from which black_bars
 * and picture_viewport work out their rectangles, so it has to run first. The frame counter keeps
 * its count and period between calls and is given made-up times, so no result depends on the real
 * clock.
 */
#include <gtest/gtest.h>

#include "app/frame_rate.h"
#include "app/picture.h"

namespace zarvo::app {
namespace {

TEST(Picture, SizeRuleAndBars) {
  struct Case {
    int client_w, client_h;
    int width, height;
    std::vector<Rect> bars;
  };
  // For 800 x 500 the width is 500 * 4 / 3, cut to 666; each bar is (800 - 666) / 2 = 67 wide and
  // the right one starts at 67 + 666 = 733. An empty client area still gives a picture of 1 x 1.
  const Case cases[] = {
      // Full screen 1024 x 768 has one more row of client area: bars of height 0.
      {1024, 769, 1024, 768, {{0, 0, 1024, 0}, {0, 768, 1024, 0}}},
      {800, 500, 666, 500, {{0, 0, 67, 500}, {733, 0, 67, 500}}},
      {800, 700, 800, 600, {{0, 0, 800, 50}, {0, 650, 800, 50}}},
      {800, 0, 1, 1, {{0, 0, 399, 0}, {400, 0, 399, 0}}},
      {800, 600, 800, 600, {}},
  };
  for (const Case& c : cases) {
    core::DemoContext ctx;
    picture_resize(ctx, c.client_w, c.client_h);
    SCOPED_TRACE(std::to_string(c.client_w) + "x" + std::to_string(c.client_h));
    EXPECT_EQ(ctx.width, c.width);
    EXPECT_EQ(ctx.height, c.height);
    EXPECT_EQ(ctx.projection_dirty, 1);
    const std::vector<Rect> bars = black_bars(ctx);
    ASSERT_EQ(bars.size(), c.bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(bars[i].x, c.bars[i].x);
      EXPECT_EQ(bars[i].y, c.bars[i].y);
      EXPECT_EQ(bars[i].width, c.bars[i].width);
      EXPECT_EQ(bars[i].height, c.bars[i].height);
    }
  }
}

TEST(Picture, ViewportIsCentred) {
  core::DemoContext ctx;
  picture_resize(ctx, 800, 500);
  const Rect v = picture_viewport(ctx);
  EXPECT_EQ(v.x, 67);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.width, 666);
  EXPECT_EQ(v.height, 500);
}

TEST(FrameRate, TitleEvery200FramesOverItsOwnPeriod) {
  FrameRateCounter counter;
  // Frames 5 ms apart from t = 1000: the first period runs from the first frame to the 200th.
  for (int i = 1; i < 200; ++i) EXPECT_FALSE(counter.frame(1000 + 5 * (i - 1)).has_value());
  const std::optional<std::string> first = counter.frame(1000 + 5 * 199);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, "Zarvo Engine 201.005 fps");  // 200000 / 995 ms
  // These times do not affect the result: only the 200th call ends the period, 3995 - 1995 = 2000
  // ms.
  for (int i = 1; i < 200; ++i) EXPECT_FALSE(counter.frame(2000 + i).has_value());
  const std::optional<std::string> second = counter.frame(3995);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, "Zarvo Engine 100.000 fps");  // 2000 ms since the 200th frame
}

}  // namespace
}  // namespace zarvo::app
