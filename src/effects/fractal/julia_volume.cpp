// The quaternion Julia volume, computed on a pool of threads over slices of equal y.
#include "effects/fractal/julia_volume.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/parallel.h"

namespace zarvo::effects {

namespace {

// Texels are iterated in blocks of neighbours along x: kGroups vectors of kWidth lanes (the
// width of the processor's double-precision vectors), so that the independent chains of
// multiplications of neighbouring texels overlap in time. Each lane runs exactly the operations
// of one texel in the same order, so its byte is that texel's byte computed alone.
constexpr int kWidth = 2;
constexpr int kGroups = 2;
constexpr int kBlock = kWidth * kGroups;
using Lanes = double __attribute__((vector_size(kWidth * sizeof(double))));
using LaneMask = int64_t __attribute__((vector_size(kWidth * sizeof(int64_t))));

// One row of constant y and z: the real and i parts are fixed, j runs with x.
void julia_row(uint8_t* row, int y, int z, int n, int iterations, const JuliaConstant& c) {
  const float e = static_cast<float>(n / 4);
  const int h = n / 2;
  const double re0 = static_cast<float>(z - h) / e;
  const double i0 = static_cast<float>(y - h) / e;
  for (int x0 = 0; x0 < n; x0 += kBlock) {
    Lanes re[kGroups], i[kGroups], j[kGroups], k[kGroups];
    LaneMask inside[kGroups];  // all ones while a lane's iterates have stayed within the radius
    for (int g = 0; g < kGroups; ++g) {
      for (int l = 0; l < kWidth; ++l) {
        re[g][l] = re0;
        i[g][l] = i0;
        // Lanes past the row's end compute texels that are not stored.
        j[g][l] = static_cast<double>(x0 + g * kWidth + l - h) / static_cast<double>(e);
        k[g][l] = 0;
      }
      inside[g] = iterations > 0 ? LaneMask{} - 1 : LaneMask{};
    }
    for (int it = 0; it < iterations; ++it) {
      LaneMask any{};
#pragma GCC unroll 8
      for (int g = 0; g < kGroups; ++g) {
        const Lanes r = re[g], a = i[g], b = j[g], d = k[g];
        const Lanes re2 = c.a + r * r - a * a - b * b - d * d;
        const Lanes i2 = c.b + 2 * r * a;
        const Lanes j2 = c.c + 2 * r * b;
        const Lanes k2 = c.d + 2 * r * d;
        re[g] = re2;
        i[g] = i2;
        j[g] = j2;
        k[g] = k2;
        // A lane that has left stays out: its later iterates (infinite or NaN) no longer matter.
        inside[g] &= ~(re2 * re2 + i2 * i2 + j2 * j2 + k2 * k2 > 4);
        any |= inside[g];
      }
      bool left = false;
      for (int l = 0; l < kWidth; ++l) left |= any[l] != 0;
      if (!left) break;
    }
    for (int g = 0; g < kGroups; ++g) {
      for (int l = 0; l < kWidth; ++l) {
        const int x = x0 + g * kWidth + l;
        if (x < n) row[x] = inside[g][l] != 0 ? 255 : 0;
      }
    }
  }
}

// Every row of the slice of equal y.
void julia_slice(uint8_t* voxels, int y, int n, int iterations, const JuliaConstant& c) {
  const size_t edge = static_cast<size_t>(n);
  for (int z = 0; z < n; ++z) {
    julia_row(voxels + static_cast<size_t>(y) * edge + static_cast<size_t>(z) * edge * edge, y, z,
              n, iterations, c);
  }
}

}  // namespace

uint8_t julia_texel(int x, int y, int z, int n, int iterations, const JuliaConstant& c) {
  // The row's loop is the one the volume runs, so a texel is the volume's byte by construction.
  std::vector<uint8_t> row(static_cast<size_t>(n));
  julia_row(row.data(), y, z, n, iterations, c);
  return row[static_cast<size_t>(x)];
}

void julia_volume(std::span<uint8_t> voxels, int iterations, const JuliaConstant& c, int n,
                  int threads) {
  if (n < 1 || n > kJuliaMaxEdge) {
    throw core::DemoError("", "fractal volume edge " + std::to_string(n) + " is not 1 to " +
                                  std::to_string(kJuliaMaxEdge));
  }
  const size_t edge = static_cast<size_t>(n);
  if (voxels.size() != edge * edge * edge) {
    throw core::DemoError("", "fractal volume of " + std::to_string(voxels.size()) +
                                  " bytes for an edge of " + std::to_string(n));
  }
  // Slices near the middle hold most of the set and cost the most: handed out one at a time, so
  // no worker waits at the end for a neighbour's expensive share.
  core::parallel_for(
      n, [&](int y) { julia_slice(voxels.data(), y, n, iterations, c); }, threads);
}

}  // namespace zarvo::effects
