// The turbulence volume's bytes, without GL: drawn from the demo random generator, stretched to
// every byte value, and repeating without a seam.
#include "render/turbulence_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/demo_random.h"

namespace zarvo::render {
namespace {

TEST(TurbulenceVolume, VolumeFollowsTheGeneratorStretchesToEveryByteAndWrapsWithoutASeam) {
  std::vector<uint8_t> a(kTurbulenceTexels), b(kTurbulenceTexels);
  core::demo_srand(5);
  turbulence_texels(std::span<uint8_t, kTurbulenceTexels>(a));
  core::demo_srand(5);
  turbulence_texels(std::span<uint8_t, kTurbulenceTexels>(b));
  EXPECT_EQ(a, b);  // the same generator state draws the same tables
  turbulence_texels(std::span<uint8_t, kTurbulenceTexels>(b));
  EXPECT_NE(a, b);  // the next state other ones
  EXPECT_EQ(*std::min_element(a.begin(), a.end()), 0);
  EXPECT_EQ(*std::max_element(a.begin(), a.end()), 255);
  // Across each face of the repeating volume the bytes change no more than between neighbours
  // inside it: the periods are the volume's own size.
  auto at = [&](int x, int y, int z) {
    return int(a[size_t((z * kTurbulenceHeight + y) * kTurbulenceWidth + x)]);
  };
  double inside[3] = {}, seam[3] = {};
  for (int z = 0; z < kTurbulenceDepth; ++z) {
    for (int y = 0; y < kTurbulenceHeight; ++y) {
      for (int x = 0; x < kTurbulenceWidth; ++x) {
        const int xn = (x + 1) % kTurbulenceWidth, yn = (y + 1) % kTurbulenceHeight;
        const int zn = (z + 1) % kTurbulenceDepth;
        double* sum_x = xn == 0 ? &seam[0] : &inside[0];
        double* sum_y = yn == 0 ? &seam[1] : &inside[1];
        double* sum_z = zn == 0 ? &seam[2] : &inside[2];
        *sum_x += std::abs(at(xn, y, z) - at(x, y, z));
        *sum_y += std::abs(at(x, yn, z) - at(x, y, z));
        *sum_z += std::abs(at(x, y, zn) - at(x, y, z));
      }
    }
  }
  const double faces[3] = {kTurbulenceHeight * kTurbulenceDepth,
                           kTurbulenceWidth * kTurbulenceDepth,
                           kTurbulenceWidth * kTurbulenceHeight};
  const double sides[3] = {kTurbulenceWidth, kTurbulenceHeight, kTurbulenceDepth};
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    const double mean_inside = inside[axis] / (faces[axis] * (sides[axis] - 1));
    const double mean_seam = seam[axis] / faces[axis];
    EXPECT_GT(mean_inside, 1);
    EXPECT_LT(mean_seam, 2 * mean_inside);
  }
}

}  // namespace
}  // namespace zarvo::render
