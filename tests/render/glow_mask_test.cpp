// The glow mask's blur against the glow programs' arithmetic written out plainly: the centre and
// twelve bilinear lookups in floating point, clamped before the near edge, 0 past the far one.
#include "render/glow_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zarvo::render {
namespace {

GlowMask mask_of(int32_t width, int32_t height, const std::vector<std::pair<int, int>>& lit,
                 uint8_t value = 255) {
  GlowMask m{width, height, std::vector<uint8_t>(size_t(width) * size_t(height), 0)};
  for (const auto& [x, y] : lit) m.texels[size_t(y) * size_t(width) + size_t(x)] = value;
  return m;
}

int texel(const GlowMask& m, int x, int y) {
  if (x >= m.width || y >= m.height) return 0;
  return m.texels[size_t(std::max(y, 0)) * size_t(m.width) + size_t(std::max(x, 0))];
}

// The blur as the program states it, at every texel.
GlowMask reference_blur(const GlowMask& in, bool vertical, float spacing) {
  const float weights[6] = {0.17f, 0.12f, 0.08f, 0.05f, 0.02f, 0.01f};
  GlowMask out = in;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      double sum = 0.22 * texel(in, x, y) / 255.0;
      for (int k = 1; k <= 6; ++k) {
        for (int side : {1, -1}) {
          // A lookup at texel-space position p + 0.5 + offset blends floor(p + offset) and the
          // next texel.
          const double u = (vertical ? y : x) + side * k * double(spacing);
          const int i = int(std::floor(u));
          const double f = u - i;
          const int a = vertical ? texel(in, x, i) : texel(in, i, y);
          const int b = vertical ? texel(in, x, i + 1) : texel(in, i + 1, y);
          sum += weights[k - 1] * ((1 - f) * a + f * b) / 255.0;
        }
      }
      out.texels[size_t(y) * size_t(in.width) + size_t(x)] =
          uint8_t(std::min(std::lround(sum * 255), 255L));
    }
  }
  return out;
}

// Largest difference between two masks of one size.
int worst(const GlowMask& a, const GlowMask& b) {
  int w = 0;
  for (size_t i = 0; i < a.texels.size(); ++i) w = std::max(w, std::abs(a.texels[i] - b.texels[i]));
  return w;
}

TEST(GlowMask, BlurIsTheProgramsTapsWithinALevel) {
  std::mt19937 random(7);
  GlowMask noisy = mask_of(61, 45, {});
  for (uint8_t& t : noisy.texels) t = random() % 3 == 0 ? uint8_t(random() % 256) : 0;
  struct Case {
    const char* name;
    GlowMask in;
    float spacing;
  };
  const Case cases[] = {
      {"one texel in the middle", mask_of(40, 30, {{20, 15}}), 1.024f},
      {"the near corner, clamped", mask_of(40, 30, {{0, 0}}), 1.024f},
      {"the far corner, against the border", mask_of(40, 30, {{39, 29}}), 1.024f},
      {"half-texel spacing", mask_of(40, 30, {{10, 3}, {11, 3}}, 180), 0.512f},
      {"wide spacing", mask_of(40, 30, {{25, 20}}), 2.048f},
      {"a noisy mask", noisy, 1.024f},
      {"a mask one texel wide", mask_of(1, 9, {{0, 4}}), 1.024f},
  };
  for (const Case& c : cases) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (vertical ? ", down" : ", across"));
      GlowMask out;
      glow_mask_blur(c.in, vertical, c.spacing, out);
      ASSERT_EQ(out.width, c.in.width);
      ASSERT_EQ(out.height, c.in.height);
      EXPECT_LE(worst(out, reference_blur(c.in, vertical, c.spacing)), 1);
    }
  }
}

// Shrinking reads the alpha alone and gives the bilinear lookups at the shrunken texels'
// centres, clamped to the edges, within a level of the exact blend.
TEST(GlowMask, ShrinkIsTheBilinearLookupOfTheAlpha) {
  struct Case {
    int width, height, ds;
  };
  for (const Case c : {Case{64, 48, 4}, Case{40, 30, 2}, Case{37, 23, 3}, Case{9, 5, 4}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "/" +
                 std::to_string(c.ds));
    std::mt19937 random(11);
    std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4);
    for (uint8_t& b : rgba) b = uint8_t(random());
    const int out_w = c.width / c.ds, out_h = c.height / c.ds;
    GlowMask out;
    glow_mask_shrink(rgba.data(), c.width, c.height, c.ds, out_w, out_h, out);
    ASSERT_EQ(out.width, out_w);
    ASSERT_EQ(out.height, out_h);
    const auto alpha = [&](int x, int y) {
      x = std::clamp(x, 0, c.width - 1);
      y = std::clamp(y, 0, c.height - 1);
      return double(rgba[(size_t(y) * size_t(c.width) + size_t(x)) * 4 + 3]);
    };
    int worst = 0;
    for (int y = 0; y < out_h; ++y) {
      for (int x = 0; x < out_w; ++x) {
        const double u = (x + 0.5) * c.ds - 0.5, v = (y + 0.5) * c.ds - 0.5;
        const int i = int(std::floor(u)), j = int(std::floor(v));
        const double fu = u - i, fv = v - j;
        const double want = (1 - fv) * ((1 - fu) * alpha(i, j) + fu * alpha(i + 1, j)) +
                            fv * ((1 - fu) * alpha(i, j + 1) + fu * alpha(i + 1, j + 1));
        worst = std::max(worst, int(std::lround(std::abs(texel(out, x, y) - want))));
      }
    }
    EXPECT_LE(worst, 1);
    // The colours play no part.
    for (size_t k = 0; k < rgba.size(); k += 4) rgba[k] = rgba[k + 1] = rgba[k + 2] = 0;
    GlowMask again;
    glow_mask_shrink(rgba.data(), c.width, c.height, c.ds, out_w, out_h, again);
    EXPECT_EQ(again.texels, out.texels);
  }
}

TEST(GlowMask, ReachAndShape) {
  // A lit texel spreads six spacings to each side along the blur (the seventh texel takes a
  // share too small to show) and nowhere across it; the centre keeps the largest share.
  const GlowMask in = mask_of(40, 30, {{20, 15}});
  GlowMask across, down;
  glow_mask_blur(in, false, 1.024f, across);
  glow_mask_blur(in, true, 1.024f, down);
  for (int d = -12; d <= 12; ++d) {
    SCOPED_TRACE(d);
    if (std::abs(d) == 7) continue;
    EXPECT_EQ(texel(across, 20 + d, 15) > 0, std::abs(d) <= 6);
    EXPECT_EQ(texel(down, 20, 15 + d) > 0, std::abs(d) <= 6);
    EXPECT_LE(texel(across, 20 + d, 15), texel(across, 20, 15));
    EXPECT_EQ(texel(across, 20 + d, 14), 0);
    EXPECT_EQ(texel(down, 19, 15 + d), 0);
  }
  EXPECT_EQ(texel(across, 20, 15), std::lround(0.22 * 255));
  // Nothing lit stays nothing.
  const GlowMask dark = mask_of(40, 30, {});
  glow_mask_blur(dark, true, 1.024f, down);
  EXPECT_EQ(down.texels, dark.texels);
}

}  // namespace
}  // namespace zarvo::render
