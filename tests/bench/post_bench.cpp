// Frame time of the sample's shot that runs every screen pass (the serpent followed by its camera
// with depth of field, under glow and colour grading), with the passes and without them, against
// an empty frame at the same size. The ratio passes / no passes is what the passes cost.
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
    app::engine_load_scene(ctx, engine, ctx.scenes[0], "Demo/Zblizenie_ryba.lws");
    effects::effects_bind(ctx);
    ctx.current_scene = &ctx.scenes[0];
    for (content::SceneCamera& c : ctx.scenes[0].cameras) {
      if (std::strcmp(c.name, "Follow") == 0) ctx.current_camera = &c;
    }
    if (ctx.current_camera == nullptr) std::abort();
    render::render_passes().objects = render::draw_scene_objects;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Argument: the screen passes drawn (core::PostPass bits): all, none, and each alone.
void BM_SerpentFollow(benchmark::State& state) {
  Setup& s = setup();
  s.ctx.post_passes = static_cast<uint32_t>(state.range(0));
  // The driver compiles its shader variants at their first use: not part of a frame's cost.
  for (int32_t warm = 0; warm < 4000; warm += 500) render::render_scene_frame(s.ctx, warm);
  glFinish();
  int32_t t = 0;
  for (auto _ : state) {
    render::render_scene_frame(s.ctx, t);
    glFinish();
    platform::swap_buffers(s.window);
    t = (t + 33) % 4000;
  }
  s.ctx.post_passes = core::POST_ALL;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SerpentFollow)
    ->Arg(core::POST_ALL)
    ->Arg(0)
    ->Arg(core::POST_GLOW)
    ->Arg(core::POST_DEPTH_OF_FIELD)
    ->Arg(core::POST_COLOR_MATRIX)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
