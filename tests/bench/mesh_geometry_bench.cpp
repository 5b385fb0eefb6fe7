// Speed of reading an object and of mesh building's processor half (sorting, smoothing, tangents,
// welding, layout) on a large object: a wavy grid of tens of thousands of triangles, read from
// the bytes of its file. Reports triangles per second, wall time.
#include <benchmark/benchmark.h>

#include <cmath>

#include "content/mesh_geometry.h"
#include "tools/lightwave/lwo_writer.h"

namespace {

namespace lw = zarvo::tools::lightwave;
using zarvo::content::LwoObject;

constexpr uint32_t kGrid = 100;  // quads per side: 20000 triangles, 10201 points

// The file of the grid on one surface with a colour and a bump layer on one UV map, two weight
// maps, and the smoothing angle given (0: hard edges).
std::vector<uint8_t> grid_file(float smoothing_angle) {
  lw::LwoObjectDesc desc;
  lw::LwoUvMapDesc uv{"UV", {}};
  lw::LwoWeightMapDesc left{"Left", {}}, right{"Right", {}};
  for (uint32_t y = 0; y <= kGrid; ++y) {
    for (uint32_t x = 0; x <= kGrid; ++x) {
      const float u = float(x) / kGrid, v = float(y) / kGrid;
      const uint32_t p = uint32_t(desc.points.size());
      desc.points.push_back({u, v, 0.1f * std::sin(20 * u) * std::cos(15 * v)});
      uv.entries.push_back({p, u, v});
      left.entries.push_back({p, 1 - u});
      right.entries.push_back({p, u});
    }
  }
  for (uint32_t y = 0; y < kGrid; ++y) {
    for (uint32_t x = 0; x < kGrid; ++x) {
      const uint32_t a = y * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 2, d = a + kGrid + 1;
      desc.triangles.push_back({{a, b, c}, 0});
      desc.triangles.push_back({{a, c, d}, 0});
    }
  }
  desc.uv_maps = {uv};
  desc.weight_maps = {left, right};
  lw::LwoSurfaceDesc surface;
  if (smoothing_angle > 0) surface.smoothing_angle = smoothing_angle;
  lw::LwoLayerDesc color, bump;
  color.uv_map = bump.uv_map = "UV";
  bump.channel = "BUMP";
  surface.layers = {color, bump};
  desc.surfaces = {surface};
  return lw::lwo_object_bytes(desc);
}

float radians(int64_t degrees) {
  return float(degrees) * 3.14159265f / 180;
}

void object_geometry_grid(benchmark::State& state) {
  std::unique_ptr<LwoObject> object =
      zarvo::content::lwo_read_bytes(grid_file(radians(state.range(0))), "grid.lwo");
  int32_t vertices = 0;
  for (auto _ : state) {
    zarvo::content::ObjectGeometry g = zarvo::content::object_geometry(*object, "grid.lwo");
    vertices = g.surfaces[0].vertex_count();
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * object->triangle_count);
  state.counters["triangles"] = double(object->triangle_count);
  state.counters["vertices"] = double(vertices);
}
// Smoothing angle in degrees: hard edges, and smoothing across the grid's gentle folds.
BENCHMARK(object_geometry_grid)
    ->ArgName("smoothing_degrees")
    ->Arg(0)
    ->Arg(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Reading alone, and reading with mesh building: what loading an object costs before its uploads.
void object_read_grid(benchmark::State& state) {
  const std::vector<uint8_t> file = grid_file(0);
  int32_t triangles = 0;
  for (auto _ : state) {
    std::unique_ptr<LwoObject> object = zarvo::content::lwo_read_bytes(file, "grid.lwo");
    triangles = object->triangle_count;
    benchmark::DoNotOptimize(object.get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * triangles);
}
BENCHMARK(object_read_grid)->UseRealTime()->Unit(benchmark::kMillisecond);

void object_read_and_geometry_grid(benchmark::State& state) {
  const std::vector<uint8_t> file = grid_file(radians(state.range(0)));
  int32_t triangles = 0;
  for (auto _ : state) {
    std::unique_ptr<LwoObject> object = zarvo::content::lwo_read_bytes(file, "grid.lwo");
    zarvo::content::ObjectGeometry g = zarvo::content::object_geometry(*object, "grid.lwo");
    triangles = object->triangle_count;
    benchmark::DoNotOptimize(g.surfaces.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * triangles);
}
BENCHMARK(object_read_and_geometry_grid)
    ->ArgName("smoothing_degrees")
    ->Arg(0)
    ->Arg(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
