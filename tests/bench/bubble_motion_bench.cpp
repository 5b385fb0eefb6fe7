// Processor cost of moving bubbles: one frame's motion routine for one stream of each row (the
// positions written and the bubbles integrated, as the frame does before its upload), and all
// sixteen streams of the sample's seabed together, reported in bubbles per second; and the
// normal texture that loading makes once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/effect_slot.h"
#include "data/archive.h"
#include "effects/binding_table.h"
#include "effects/bubbles/bubble_stream.h"
#include "tools/lightwave/envelope_writer.h"

namespace {

namespace lw = zarvo::tools::lightwave;
using zarvo::content::EffectInstance;
using namespace zarvo::effects;

const char* const kRows[] = {
    "Bubbles",
    "Bubbles_dluzsze",
    "Bubbles_Whale",
    "Bubbles_Whale2",
    "Bubbles_Whale3",
    "Bubbles_Whale4",
    "Bubbles_Whale5",
    "Bubbles_Dziad",
    "Bubbles_Dziad_Spada",
    "Bubbles_Dziad_Spada_Bok",
    "Bubbles_Nurek",
    "Bubbles_Nos1",
    "Bubbles_Nos2",
    "Bubbles_Ucho1",
    "Bubbles_Ucho2",
    "Bubbles_Usta",
};

// The path rows' envelope files as the sample writes them: a wavering climb keyed at every unit
// of the rise.
void load_archive() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  std::vector<zarvo::data::PackEntry> entries;
  for (const char* stem : {"nurek", "z_nosa", "z_nosa2", "z_ucha", "z_ucha2", "z_ust"}) {
    for (const char* axis : {"X", "Y", "Z"}) {
      lw::EnvelopeBlock e;
      for (int k = 0; k <= 50; ++k) {
        const float r = float(k);
        e.keys.push_back({0.3f * r + 0.1f * float(k % 7), r, 0, {}});
      }
      const std::string text = lw::envelope_file_text(e);
      entries.push_back({std::string("Demo/bable_") + stem + "_" + axis + ".env",
                         std::vector<uint8_t>(text.begin(), text.end())});
    }
  }
  zarvo::data::archive_load_bytes(zarvo::data::archive_pack(entries, false), "bench.dat");
}

EffectInstance stream(const char* name) {
  load_archive();
  EffectInstance slot;
  binding_row_apply(*binding_row_find(name), slot);
  slot.restart = 1;
  bubble_stream_init(slot);
  bubble_routine(slot)(slot, 20000);  // drawn and started, after every delayed start
  return slot;
}

// One stream, one frame of 33 ms after another.
void BM_StreamFrame(benchmark::State& state) {
  EffectInstance slot = stream(kRows[state.range(0)]);
  const BubbleRoutine routine = bubble_routine(slot);
  int32_t t = 20000;
  for (auto _ : state) {
    routine(slot, t += 33);
    benchmark::DoNotOptimize(effect_state<BubbleState>(slot).positions.data());
  }
  const int64_t n = slot.param[BUBBLE_COUNT].as_int();
  state.SetLabel(std::string(kRows[state.range(0)]) + ", " + std::to_string(n) + " bubbles");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StreamFrame)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every stream of the seabed scene, as one frame moves them.
void BM_SeabedFrame(benchmark::State& state) {
  std::vector<EffectInstance> slots;
  int64_t n = 0;
  for (const char* name : kRows) {
    slots.push_back(stream(name));
    n += slots.back().param[BUBBLE_COUNT].as_int();
  }
  int32_t t = 20000;
  for (auto _ : state) {
    t += 33;
    for (EffectInstance& slot : slots) bubble_routine(slot)(slot, t);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(n) + " bubbles");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SeabedFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The normal texture, made once per run while loading.
void BM_NormalTexture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bubble_texture_bytes().data());
}
BENCHMARK(BM_NormalTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
