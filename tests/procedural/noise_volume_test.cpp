#include "procedural/noise_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/demo_random.h"
#include "procedural/noise.h"

namespace zarvo::procedural {
namespace {

size_t texel(int i, int j, int k) {
  return (size_t(k) * kElectroNoiseHeight + size_t(j)) * kElectroNoiseWidth + size_t(i);
}

TEST(NoiseVolume, IsStretchedToTheFullByteRangeAndFollowsTheTables) {
  core::demo_srand(5);
  noise_init();
  const std::vector<uint8_t> v = electro_noise_volume();
  ASSERT_EQ(v.size(), size_t(128 * 32 * 32));
  EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0);
  EXPECT_EQ(*std::max_element(v.begin(), v.end()), 255);
  // x fastest: texel (i, j, k) is turbulence at (0.08 i, 0.16 j, 0.16 k), whose order of values
  // the stretch keeps.
  const float a = turbulence3(0.08f * 3, 0.16f * 5, 0.16f * 7, 10.24f, 5.12f, 5.12f, 16);
  const float b = turbulence3(0.08f * 90, 0.16f * 20, 0.16f * 1, 10.24f, 5.12f, 5.12f, 16);
  if (std::abs(a - b) > 0.05f) {
    EXPECT_EQ(a < b, v[texel(3, 5, 7)] < v[texel(90, 20, 1)]);
  }
  // The same tables give the same bytes, on one thread as on all of them.
  core::demo_srand(5);
  noise_init();
  EXPECT_EQ(electro_noise_volume(1), v);
  noise_reset();
}

// Across each face the volume goes on as smoothly as between any two neighbours, so the
// repeated texture shows no seam.
TEST(NoiseVolume, WrapsWithoutASeamOnEveryAxis) {
  core::demo_srand(1);
  noise_init();
  const std::vector<uint8_t> v = electro_noise_volume();
  auto mean_step = [&](int axis, bool across_face) {
    const int size[3] = {kElectroNoiseWidth, kElectroNoiseHeight, kElectroNoiseDepth};
    double sum = 0;
    int n = 0;
    for (int k = 0; k < kElectroNoiseDepth; ++k) {
      for (int j = 0; j < kElectroNoiseHeight; ++j) {
        for (int i = 0; i < kElectroNoiseWidth; ++i) {
          int at[3] = {i, j, k};
          if (at[axis] != (across_face ? size[axis] - 1 : size[axis] / 2)) continue;
          int next[3] = {i, j, k};
          next[axis] = (at[axis] + 1) % size[axis];
          sum += std::abs(int(v[texel(at[0], at[1], at[2])]) - v[texel(next[0], next[1], next[2])]);
          ++n;
        }
      }
    }
    return sum / n;
  };
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_LT(mean_step(axis, true), 2.0 * mean_step(axis, false) + 1) << axis;
  }
  noise_reset();
}

TEST(NoiseVolume, OfZeroTablesIsOneValueLeftAsItIs) {
  noise_reset();
  const std::vector<uint8_t> v = electro_noise_volume();
  EXPECT_EQ(std::count(v.begin(), v.end(), uint8_t(127)), std::ptrdiff_t(v.size()));
}

}  // namespace
}  // namespace zarvo::procedural
