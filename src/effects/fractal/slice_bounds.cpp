// The fractal slices' rectangles: the volume's occupied blocks at load time, the slices' bounds
// per frame.
#include "effects/fractal/slice_bounds.h"

#include <algorithm>
#include <cmath>

namespace zarvo::effects {

namespace {

constexpr int kMaxGrid = 16;

}  // namespace

VolumeBlocks volume_blocks(std::span<const uint8_t> voxels, int n) {
  VolumeBlocks b;
  if (n < 1 || voxels.size() != size_t(n) * size_t(n) * size_t(n)) return b;
  b.n = n;
  b.block = (n + kMaxGrid - 1) / kMaxGrid;
  b.grid = (n + b.block - 1) / b.block;
  b.occupied.assign(size_t(b.grid) * size_t(b.grid) * size_t(b.grid), 0);
  const size_t edge = size_t(n);
  for (int z = 0; z < n; ++z) {
    for (int y = 0; y < n; ++y) {
      const uint8_t* row = voxels.data() + (size_t(z) * edge + size_t(y)) * edge;
      uint8_t* flags = &b.occupied[(size_t(z / b.block) * size_t(b.grid) + size_t(y / b.block)) *
                                   size_t(b.grid)];
      for (int i = 0; i < b.grid; ++i) {
        if (flags[i] != 0) continue;
        const int x0 = i * b.block, x1 = std::min(n, x0 + b.block);
        flags[i] = std::any_of(row + x0, row + x1, [](uint8_t v) { return v != 0; }) ? 1 : 0;
      }
    }
  }
  return b;
}

void slice_rects(const VolumeBlocks& blocks, const float volume[16], int m,
                 std::vector<SliceRect>& out) {
  out.assign(size_t(std::max(m, 0)), SliceRect{-0.5f, -0.5f, 0.5f, 0.5f});
  if (m <= 0) return;
  // tc = A u + t for a point u of the slices' frame (the column-major upper 3 x 3 and the last
  // column of the volume matrix), so u = A^-1 (tc - t).
  double a[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[r][c] = volume[c * 4 + r];
  }
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (!(std::fabs(det) > 1e-12) || blocks.n < 1) return;
  double inv[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // The cofactor of a[c][r], over the determinant: the adjugate's element (r, c).
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
    }
  }
  const double t[3] = {volume[12], volume[13], volume[14]};

  for (SliceRect& rect : out) rect = {1e30f, 1e30f, -1e30f, -1e30f};
  const double n = blocks.n;
  const int g = blocks.grid;
  for (int k = 0; k < g; ++k) {
    for (int j = 0; j < g; ++j) {
      for (int i = 0; i < g; ++i) {
        if (blocks.occupied[(size_t(k) * size_t(g) + size_t(j)) * size_t(g) + size_t(i)] == 0) {
          continue;
        }
        // The linear filter at p texels reads texels floor(p - 0.5) and the next one, so texels
        // first to last are read from p = first - 0.5 to last + 1.5; half a texel more on each
        // side keeps the rounding of interpolated coordinates inside.
        const int index[3] = {i, j, k};
        double centre[3], half[3];
        for (int axis = 0; axis < 3; ++axis) {
          const int first = index[axis] * blocks.block;
          const int last = std::min(blocks.n, first + blocks.block) - 1;
          const double lo = (first - 1.0) / n, hi = (last + 2.0) / n;
          centre[axis] = 0.5 * (lo + hi) - t[axis];
          half[axis] = 0.5 * (hi - lo);
        }
        double u[3], reach[3];
        for (int r = 0; r < 3; ++r) {
          u[r] = inv[r][0] * centre[0] + inv[r][1] * centre[1] + inv[r][2] * centre[2];
          reach[r] = std::fabs(inv[r][0]) * half[0] + std::fabs(inv[r][1]) * half[1] +
                     std::fabs(inv[r][2]) * half[2];
        }
        // The slices whose depth z_i = i / (m - 1) - 0.5 lies within the block's depth.
        int first_slice = 0, last_slice = 0;
        if (m > 1) {
          const double scale = m - 1;
          first_slice = int(std::ceil((u[2] - reach[2] + 0.5) * scale - 1e-6));
          last_slice = int(std::floor((u[2] + reach[2] + 0.5) * scale + 1e-6));
          first_slice = std::max(first_slice, 0);
          last_slice = std::min(last_slice, m - 1);
        } else if (std::fabs(u[2]) > reach[2]) {
          continue;
        }
        const auto x0 = float(u[0] - reach[0]), x1 = float(u[0] + reach[0]);
        const auto y0 = float(u[1] - reach[1]), y1 = float(u[1] + reach[1]);
        for (int s = first_slice; s <= last_slice; ++s) {
          SliceRect& rect = out[size_t(s)];
          rect.x0 = std::min(rect.x0, x0);
          rect.y0 = std::min(rect.y0, y0);
          rect.x1 = std::max(rect.x1, x1);
          rect.y1 = std::max(rect.y1, y1);
        }
      }
    }
  }
  for (SliceRect& rect : out) {
    rect.x0 = std::max(rect.x0, -0.5f);
    rect.y0 = std::max(rect.y0, -0.5f);
    rect.x1 = std::min(rect.x1, 0.5f);
    rect.y1 = std::min(rect.y1, 0.5f);
  }
}

}  // namespace zarvo::effects
