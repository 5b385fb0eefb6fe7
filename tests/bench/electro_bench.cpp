// Processor cost of one frame of each electro geometry routine: the seven surfaces (1600
// vertices, the complex ones a few exponentials each) and the ribbon (190 samples, two envelope
// evaluations each). Reports vertices per second; the time per iteration is the per-frame cost.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/effect_slot.h"
#include "effects/binding_table.h"
#include "effects/electro/electro_geometry.h"

namespace {

namespace electro = zarvo::effects::electro;
using zarvo::content::EffectInstance;

// The slot the binding gives `item`, with a looping path for the ribbon.
EffectInstance bound(const char* item) {
  EffectInstance slot;
  zarvo::effects::binding_row_apply(*zarvo::effects::binding_row_find(item), slot);
  for (int axis = 0; axis < 3; ++axis) {
    zarvo::content::Envelope& e = slot.channels[axis];
    e.key_count = 3;
    e.keys = std::make_shared<zarvo::content::EnvelopeKey[]>(3);
    for (int k = 0; k < 3; ++k) {
      e.keys[k].time = float(k) * 2;
      e.keys[k].value = float((k + axis) % 3) - 1;
      e.keys[k].prev = k > 0 ? &e.keys[k - 1] : nullptr;
      e.keys[k].next = k < 2 ? &e.keys[k + 1] : nullptr;
    }
    e.pre_behavior = e.post_behavior = zarvo::content::BEHAVIOR_REPEAT;
  }
  return slot;
}

void run(benchmark::State& state, const char* item, int vertices) {
  const EffectInstance slot = bound(item);
  const electro::ElectroRoutine routine = electro::electro_routine(slot.variant);
  const float camera[3] = {0, 2, -8};
  int32_t t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(routine(slot, t, camera));
    benchmark::ClobberMemory();
    t += 33;
  }
  state.SetItemsProcessed(state.iterations() * vertices);
}

void BM_GridBlob(benchmark::State& s) {
  run(s, "ElectroBlob", electro::kGridVertices);
}
void BM_GridExp(benchmark::State& s) {
  run(s, "ElectroExp", electro::kGridVertices);
}
void BM_GridCos(benchmark::State& s) {
  run(s, "ElectroSin", electro::kGridVertices);
}
void BM_GridSin(benchmark::State& s) {
  run(s, "ElectroCos", electro::kGridVertices);
}
void BM_GridTan(benchmark::State& s) {
  run(s, "ElectroTan", electro::kGridVertices);
}
void BM_GridCot(benchmark::State& s) {
  run(s, "ElectroCot", electro::kGridVertices);
}
void BM_GridRing(benchmark::State& s) {
  run(s, "ElectroBlobThorus", electro::kGridVertices);
}
void BM_RibbonPath(benchmark::State& s) {
  run(s, "ElectroCurve", electro::kRibbonVertices);
}

BENCHMARK(BM_GridBlob);
BENCHMARK(BM_GridExp);
BENCHMARK(BM_GridCos);
BENCHMARK(BM_GridSin);
BENCHMARK(BM_GridTan);
BENCHMARK(BM_GridCot);
BENCHMARK(BM_GridRing);
BENCHMARK(BM_RibbonPath);

}  // namespace

BENCHMARK_MAIN();
