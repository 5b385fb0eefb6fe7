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
