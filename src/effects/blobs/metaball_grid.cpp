// The metaball field on its grid.
#include "effects/blobs/metaball_grid.h"

#include <algorithm>
#include <cmath>

namespace zarvo::effects {

// Places the balls for a time, finds the box of grid points each can reach, and sums their
// contributions there. The balls stay in the plane z = 0; at t = 0 they sit at (2, -2), (2, 3) and
// (-5, 0). The field is rebuilt from zero on each call, so no state carries over between times.
std::array<MetaBall, kMetaBallCount> metaballs_at(float t) {
  const float c = 2 * std::cos(0.0016666667f * t);
  return {{
      {4 * std::cos(0.0014285714f * t) - c, 4 * std::sin(0.0016666667f * t) - c, 0, 2},
      {c + 5 * std::sin(0.0025f * t), 5 * std::cos(0.0025f * t) - c, 0, 3},
      {-5 * std::cos(0.0025f * t) - 2 * std::sin(0.0016666667f * t),
       5 * std::sin(0.002f * t) - 2 * std::sin(0.0025f * t), 0, 1},
  }};
}

GridWindow metaball_window(float coordinate, float strength) {
  // Far off the grid (or not a number) the window is empty; the clamp keeps the conversions to
  // int defined.
  const float cell = std::clamp(std::floor(2.05f * (coordinate + 10)), -1000.0f, 1000.0f);
  // A strength too small to give one whole point, zero or negative leaves a reach of 0 and so an
  // empty window.
  const int reach = static_cast<int>(std::clamp(strength * 10.25f, 0.0f, 1000.0f));
  GridWindow w;
  w.start = static_cast<int>(cell) - 1 - reach;
  // Taken from the unclamped start, so clipping at 0 doesn't shift the far end: strength 2 at 0
  // gives -1 and 39, then [0, 39).
  w.end = std::min(w.start + 2 * reach, kGridSide);
  w.start = std::max(w.start, 0);
  return w;
}

void metaball_field(MetaballGrid& grid, std::span<const MetaBall> balls) {
  grid.value.fill(0.0f);
  for (std::array<float, kGridPoints>& g : grid.gradient) g.fill(0.0f);
  for (const MetaBall& ball : balls) {
    const GridWindow wx = metaball_window(ball.x, ball.strength);
    const GridWindow wy = metaball_window(ball.y, ball.strength);
    const GridWindow wz = metaball_window(ball.z, ball.strength);
    const float s = ball.strength;
    for (int x = wx.start; x < wx.end; ++x) {
      const float dx = grid_coordinate(x) - ball.x;
      for (int y = wy.start; y < wy.end; ++y) {
        const float dy = grid_coordinate(y) - ball.y;
        const float dxy = dx * dx + dy * dy;
        // The row starts at z = 0, so z indexes all four arrays directly.
        const size_t row = static_cast<size_t>(grid_index(x, y, 0));
        float* __restrict value = grid.value.data() + row;
        float* __restrict gx = grid.gradient[0].data() + row;
        float* __restrict gy = grid.gradient[1].data() + row;
        float* __restrict gz = grid.gradient[2].data() + row;
        for (int z = wz.start; z < wz.end; ++z) {
          const float dz = grid_coordinate(z) - ball.z;
          const float d2 = dxy + dz * dz;
          // A ball exactly on a point would otherwise divide by zero; strength 2 gives 20000
          // there, with a zero gradient.
          const float q = d2 > 0.0001f ? d2 : 0.0001f;  // a select, so the run vectorises
          const float inverse = 1 / q;
          const float f = s * inverse;  // s / q, and d s / q^2 = d f / q
          const float g = f * inverse;
          value[z] += f;
          gx[z] += dx * g;
          gy[z] += dy * g;
          gz[z] += dz * g;
        }
      }
    }
  }
}

}  // namespace zarvo::effects
