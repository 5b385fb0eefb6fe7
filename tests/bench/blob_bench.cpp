// Per-frame processor cost of the blob effects' own work, without the driver: the metaball field
// and its polygonisation, and the light blob's path evaluation and surface. Compare with
// render_bench's BM_EmptyFrame (clear and swap at 640x480).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "content/envelope.h"
#include "data/archive.h"
#include "effects/blobs/blob_path.h"
#include "effects/blobs/blob_surface.h"
#include "effects/blobs/marching_cubes.h"
#include "effects/blobs/metaball_grid.h"
#include "procedural/noise.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/segment_blobs.h"

namespace zarvo::effects {
namespace {

constexpr int kBatchTriangles = 4096;  // as the metaball effect draws

struct Metaballs {
  MetaballGrid grid;
  std::array<MeshVertex, 3 * kBatchTriangles> batch;
  int triangles = 0;
};

Metaballs& metaballs() {
  static const auto m = std::make_unique<Metaballs>();
  return *m;
}

void field_at(Metaballs& m, int32_t t) {
  const auto balls = metaballs_at(static_cast<float>(t));
  metaball_field(m.grid, balls);
}

int polygonise(Metaballs& m) {
  TriangleBatch batch;
  batch.vertices = m.batch.data();
  batch.capacity = kBatchTriangles;
  batch.flush = [](void*, const MeshVertex*, int) {};
  return marching_cubes(m.grid, 0.5f, batch);
}

// Frames 16 ms apart, as at 60 frames a second.
void BM_MetaballField(benchmark::State& state) {
  Metaballs& m = metaballs();
  int32_t t = 0;
  for (auto _ : state) {
    field_at(m, t += 16);
    benchmark::DoNotOptimize(m.grid.value.data());
  }
}
BENCHMARK(BM_MetaballField)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MetaballMarchingCubes(benchmark::State& state) {
  Metaballs& m = metaballs();
  int32_t t = 0;
  long triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field_at(m, t += 16);
    state.ResumeTiming();
    triangles += polygonise(m);
  }
  state.counters["triangles"] =
      static_cast<double>(triangles) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MetaballMarchingCubes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole processor part of a metaball frame: field, then polygonisation.
void BM_MetaballsFrameCpu(benchmark::State& state) {
  Metaballs& m = metaballs();
  int32_t t = 0;
  for (auto _ : state) {
    field_at(m, t += 16);
    benchmark::DoNotOptimize(polygonise(m));
  }
}
BENCHMARK(BM_MetaballsFrameCpu)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct Blob {
  BlobPath path;
  float values[kBlobPathNulls] = {};
  BlobNoise noise{};
  BlobVertices vertices{};
  BlobPhase phase;
};

// The sample's first blob: its path scene as the sample writes it, read as the effect reads it.
Blob& blob() {
  static const std::unique_ptr<Blob> b = [] {
    auto out = std::make_unique<Blob>();
    const std::string scene = tools::lightwave::scene_text(tools::sample::blob_path_scene(
        [](float lon, float lat, float t) { return 0.6f + 0.1f * std::sin(3 * lon + t) * lat; },
        [](float t) { return 0.1f + 0.04f * std::sin(t); }));
    data::archive_load_bytes(
        data::archive_pack({{"Demo/Path.lws", {scene.begin(), scene.end()}}}, false), "bench.dat");
    blob_path_read("Demo/Path.lws", out->path);
    data::archive_close();
    procedural::noise_init();
    blob_noise_bytes([](float x, float y) { return procedural::turbulence2(x, y, 8, 8, 4); },
                     out->noise);
    return out;
  }();
  return *b;
}

// The processor part of a light blob frame: 210 path values, then 5000 vertices and normals.
void BM_LightBlobFrameCpu(benchmark::State& state) {
  Blob& b = blob();
  int32_t t = 0;
  for (auto _ : state) {
    t += 16;
    const float seconds = static_cast<float>(t) * 0.001f;
    for (int i = 0; i < kBlobPathNulls; ++i) {
      b.values[i] = content::envelope_evaluate(b.path[static_cast<size_t>(i)], seconds);
    }
    blob_surface(b.values, b.noise, b.phase.advance(), b.vertices);
    benchmark::DoNotOptimize(b.vertices.data());
  }
}
BENCHMARK(BM_LightBlobFrameCpu)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace zarvo::effects

BENCHMARK_MAIN();
