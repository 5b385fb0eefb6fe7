// The metaball field: three moving point charges summed on a 41 x 41 x 41 grid of points half a
// unit apart, with the field's (scaled, negated) gradient at every point, for marching cubes to
// polygonise. Pure: no GL, no allocation. Per frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zarvo::effects {

constexpr int kGridSide = 41;  // points per axis
constexpr int kGridCellsPerSide = kGridSide - 1;
constexpr int kGridPoints = kGridSide * kGridSide * kGridSide;  // 68921
constexpr int kGridStrideZ = 1;
constexpr int kGridStrideY = kGridSide;              // 41
constexpr int kGridStrideX = kGridSide * kGridSide;  // 1681
constexpr float kGridOrigin = -10.0f;                // position of point 0 on every axis
constexpr float kGridStep = 0.5f;

// Point (x, y, z), each 0 to 40, is at index x * 1681 + y * 41 + z.
constexpr int grid_index(int x, int y, int z) {
  return x * kGridStrideX + y * kGridStrideY + z * kGridStrideZ;
}
// Position of point i on one axis: -10 + 0.5 i.
constexpr float grid_coordinate(int i) {
  return kGridOrigin + kGridStep * static_cast<float>(i);
}

struct MetaBall {
  float x = 0, y = 0, z = 0;
  float strength = 0;
};
constexpr int kMetaBallCount = 3;

// Field value and gradient at every grid point (about 1.1 MB: make one per effect, at set-up).
// The gradient is the sum of d s / q^2 (d = point - ball, q = |d|^2), minus half the true
// gradient of s / q: it points away from the balls, the way the surface faces.
// One array per component, so that the runs along z vectorise.
struct MetaballGrid {
  std::array<float, kGridPoints> value;
  std::array<float, kGridPoints> gradient[3];  // x, y, z
};

// The three balls at `time_ms`: with c = 2 cos(t / 600),
//   ball 0 = (4 cos(t / 700) - c, 4 sin(t / 600) - c, 0), strength 2;
//   ball 1 = (c + 5 sin(t / 400), 5 cos(t / 400) - c, 0), strength 3;
//   ball 2 = (-5 cos(t / 400) - 2 sin(t / 600), 5 sin(t / 500) - 2 sin(t / 400), 0), strength 1.
std::array<MetaBall, kMetaBallCount> metaballs_at(float time_ms);

// The grid points a ball of `strength` at `coordinate` reaches on one axis: [start, end).
// With L = trunc(10.25 strength): start = floor(2.05 (coordinate + 10)) - 1 - L, end = start + 2L
// but at most 41; then a start below 0 becomes 0. Empty (start >= end) off the grid.
struct GridWindow {
  int start = 0;
  int end = 0;
};
GridWindow metaball_window(float coordinate, float strength);

// Clears the grid, then adds every ball over its window: value += s / q, gradient += d s / q^2,
// with q = |point - ball|^2 but at least 0.0001. Points outside every window stay 0.
void metaball_field(MetaballGrid& grid, std::span<const MetaBall> balls);

}  // namespace zarvo::effects
