// Time of the fractal effects' volumes, the most expensive step of loading: each routine's volume
// on every processor the process may use and on one, and the largest (256^3 texels, up to 300
// iterations) reported with its texels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/parallel.h"
#include "effects/fractal/fractal.h"
#include "effects/fractal/julia_volume.h"

namespace {

using namespace zarvo::effects;

struct Routine {
  const char* name;
  VolumeRoutine* routine;
  int edge;
};
constexpr Routine kRoutines[] = {{"4DFractal", volume_fractal, 256},
                                 {"Small_4DFractal_1", volume_small_1, 64},
                                 {"Small_4DFractal_2", volume_small_2, 64},
                                 {"3DBrain", volume_brain, 256}};

// range(0): the routine; range(1): worker threads, 0 for every processor.
void BM_JuliaVolume(benchmark::State& state) {
  const Routine& r = kRoutines[state.range(0)];
  const VolumeRecipe recipe = volume_recipe(r.routine);
  const int threads = static_cast<int>(state.range(1));
  const size_t edge = static_cast<size_t>(r.edge);
  std::vector<uint8_t> voxels(edge * edge * edge);
  for (auto _ : state) {
    julia_volume(voxels, recipe.iterations, recipe.constant, r.edge, threads);
    benchmark::DoNotOptimize(voxels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(r.name) +
                 (threads == 0 ? ", every processor (" + std::to_string(zarvo::core::worker_count()) + ")"
                               : ", one processor"));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(voxels.size()));
}
BENCHMARK(BM_JuliaVolume)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
