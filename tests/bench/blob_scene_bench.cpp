// Frame time of the sample's blob shot (three light blobs and the metaballs under glow, fog and
// colour grading) at 640x480, with its effects and without them, each effect's frame alone with
// its drawing, and an empty frame at the same size.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/engine_state.h"
#include "data/archive.h"
#include "effects/binding_table.h"
#include "platform/platform.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "tests/bench/bench_window.h"

namespace zarvo {
namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Setup {
  core::DemoContext ctx;
  app::EngineState engine;
  platform::Window* window = nullptr;

  Setup() {
    window = bench::open_window(ctx, kWidth, kHeight);
    data::archive_load(std::string(ZARVO_SAMPLE_DIR) + "/demo.dat");
    ctx.scenes.resize(1);
    app::gl_state_init(ctx, engine);
    app::engine_load_scene(ctx, engine, ctx.scenes[0], "Demo/Scena_ze_statkiem.lws");
    effects::effects_bind(ctx);
    ctx.current_scene = &ctx.scenes[0];
    for (content::SceneCamera& c : ctx.scenes[0].cameras) {
      if (std::strcmp(c.name, "Drift") == 0) ctx.current_camera = &c;
    }
    if (ctx.current_camera == nullptr) std::abort();
    render::render_passes().objects = render::draw_scene_objects;
    // The driver compiles its shader variants at their first use: not part of a frame's cost.
    for (int32_t warm = 0; warm < 8000; warm += 250) render::render_scene_frame(ctx, warm);
    glFinish();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Argument 1: with the effects; 0: their slots switched off (the scene around them).
void BM_BlobShot(benchmark::State& state) {
  Setup& s = setup();
  content::Scene& scene = s.ctx.scenes[0];
  int32_t kinds[content::kMaxEffectSlots];
  for (int i = 0; i < scene.effect_count; ++i) {
    kinds[i] = scene.effects[i].kind;
    if (state.range(0) == 0) scene.effects[i].kind = content::EFFECT_NEVER;
  }
  int32_t t = 0;
  for (auto _ : state) {
    render::render_scene_frame(s.ctx, t);
    glFinish();
    platform::swap_buffers(s.window);
    t = (t + 33) % 8000;
  }
  for (int i = 0; i < scene.effect_count; ++i) scene.effects[i].kind = kinds[i];
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlobShot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One effect's frames alone, drawn into the cleared view: argument 0 the light blobs (all three),
// 1 the metaballs.
void BM_BlobEffectFrames(benchmark::State& state) {
  Setup& s = setup();
  content::Scene& scene = s.ctx.scenes[0];
  const bool metaballs = state.range(0) == 1;
  int32_t t = 0;
  for (auto _ : state) {
    render::scene_animate(s.ctx, t);
    render::scene_view_begin(s.ctx, t);
    for (int i = 0; i < scene.effect_count; ++i) {
      content::EffectInstance& slot = scene.effects[i];
      const bool is_metaballs = slot.param[38].as_int() == 3;  // only the metaball row sets it
      if (slot.frame != nullptr && is_metaballs == metaballs) slot.frame(s.ctx, slot, t);
    }
    glFinish();
    t = (t + 33) % 8000;
  }
}
BENCHMARK(BM_BlobEffectFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyFrame(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    platform::swap_buffers(s.window);
  }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
