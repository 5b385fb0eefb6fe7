// Processor cost of one frame of each electro geometry routine: the seven surfaces (1600
// vertices, the complex ones a few exponentials each) and the ribbon (190 samples, two envelope
// evaluations each). Reports vertices per second; the time per iteration is the per-frame cost.
// Then the whole frame routine of a surface and of a ribbon on the offscreen driver at 640x480
// (geometry, upload and the glow drawn over a cleared frame), against an empty frame (clear and
// swap) at the same size.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/effect_slot.h"
#include "content/image_writer.h"
#include "data/archive.h"
#include "effects/binding_table.h"
#include "effects/effect_family.h"
#include "effects/electro/electro_geometry.h"
#include "platform/platform.h"
#include "render/clip_overlay.h"
#include "render/scene_frame.h"
#include "tests/bench/bench_window.h"
#include "tools/lightwave/scene_writer.h"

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
  const electro::ElectroRoutine routine =
      zarvo::effects::effect_variant_of<std::remove_pointer_t<electro::ElectroRoutine>>(slot);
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

BENCHMARK(BM_GridBlob)->UseRealTime();
BENCHMARK(BM_GridExp)->UseRealTime();
BENCHMARK(BM_GridCos)->UseRealTime();
BENCHMARK(BM_GridSin)->UseRealTime();
BENCHMARK(BM_GridTan)->UseRealTime();
BENCHMARK(BM_GridCot)->UseRealTime();
BENCHMARK(BM_GridRing)->UseRealTime();
BENCHMARK(BM_RibbonPath)->UseRealTime();

// ---- the frame routines on the driver ----

namespace lw = zarvo::tools::lightwave;

constexpr int kWidth = 640, kHeight = 480;

std::vector<uint8_t> colour_map() {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 32 * 32; ++i) {
    rgb.insert(rgb.end(), {200, uint8_t(150 + i % 32 * 3), 250});
  }
  return zarvo::content::png_encode(rgb.data(), 32, 32, 3);
}

// A surface (the blob) and a ribbon on a loop, before a camera 4 units back: both fill about
// the middle third of the picture.
std::string electro_scene() {
  lw::ItemBlock blob = lw::null_item("ElectroBlob");
  lw::ItemBlock ribbon = lw::null_item("ElectroCurve");
  for (int axis : {0, 1}) {
    lw::EnvelopeBlock e;
    for (int k = 0; k <= 8; ++k) {
      const float a = float(k) * 0.785398f + float(axis) * 1.570796f;
      e.keys.push_back({1.2f * std::sin(a), float(k), 0, {}});
    }
    e.pre = e.post = 2;  // repeat
    ribbon.motion[size_t(axis)] = e;
  }
  lw::SceneFile s = lw::scene_of({blob, ribbon});
  s.cameras[0].motion[2] = lw::constant_envelope(-4);
  return lw::scene_text(s);
}

struct Setup {
  zarvo::core::DemoContext ctx;
  zarvo::app::EngineState engine;
  zarvo::platform::Window* window = nullptr;

  Setup() {
    window = zarvo::bench::open_window(ctx, kWidth, kHeight);
    const std::string scene = electro_scene();
    zarvo::data::archive_load_bytes(
        zarvo::data::archive_pack({{"Demo/Electro.lws", {scene.begin(), scene.end()}},
                                   {"Demo/Kolorki.JPG", colour_map()},
                                   {"Demo/Kolorki2.JPG", colour_map()}},
                                  false),
        "bench.dat");
    ctx.scenes.resize(1);
    ctx.scene_count = 1;
    zarvo::app::gl_state_init(ctx, engine);
    zarvo::render::clip_overlay_resources_build(ctx);
    zarvo::app::engine_load_scene(ctx, engine, ctx.scenes[0], "Demo/Electro.lws");
    zarvo::effects::effects_bind(ctx);
    ctx.current_scene = &ctx.scenes[0];
    ctx.current_camera = &ctx.scenes[0].cameras[0];
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Slot `index`'s frame over the cleared view of the scene, finished and swapped.
void frame(benchmark::State& state, int index) {
  Setup& s = setup();
  zarvo::content::EffectInstance& slot = s.ctx.scenes[0].effects[index];
  int32_t t = 0;
  for (auto _ : state) {
    zarvo::render::scene_view_begin(s.ctx, t);
    slot.frame(s.ctx, slot, t);
    glFinish();
    zarvo::platform::swap_buffers(s.window);
    t += 33;
  }
}

void BM_SurfaceFrame(benchmark::State& s) {
  frame(s, 0);
}
void BM_RibbonFrame(benchmark::State& s) {
  frame(s, 1);
}

void BM_EmptyFrame(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    zarvo::platform::swap_buffers(s.window);
  }
}

BENCHMARK(BM_SurfaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RibbonFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
