// Frame time of the sample's shot that runs every screen pass (the serpent followed by its camera
// with depth of field, under glow and colour grading), with the passes and without them, against
// an empty frame at the same size. The ratio passes / no passes is what the passes cost; each pass
// is also timed alone over a finished frame. Beside the wall time, "all_cpu_ms" is the processor
// time of every thread per frame.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/engine_state.h"
#include "data/archive.h"
#include "effects/binding_table.h"
#include "platform/platform.h"
#include "render/object_pass.h"
#include "render/post_passes.h"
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

// Processor time of the whole process, the driver's drawing threads included, in ms. On a machine
// that other work shares, the wall time of a frame swings with the load; the work the frame asks
// of the processors moves much less.
double process_cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// The counter "all_cpu_ms": processor time of every thread per iteration since `start`.
void set_cpu_counter(benchmark::State& state, double start) {
  state.counters["all_cpu_ms"] =
      (process_cpu_ms() - start) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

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
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    render::render_scene_frame(s.ctx, t);
    glFinish();
    platform::swap_buffers(s.window);
    t = (t + 33) % 4000;
  }
  set_cpu_counter(state, cpu0);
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

// One screen pass alone, over the frame at 1 s drawn with every pass, against the same frame:
// what each pass costs by itself. 0 the glow, 1 the depth-of-field blur (with the scene's colour
// matrix in it), 2 the colour matrix alone.
void BM_Pass(benchmark::State& state) {
  Setup& s = setup();
  content::Scene& scene = *s.ctx.current_scene;
  for (int32_t warm = 0; warm < 4000; warm += 500) render::render_scene_frame(s.ctx, warm);
  render::render_scene_frame(s.ctx, 1000);
  glFinish();
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        render::glow_pass(s.ctx, scene);
        break;
      case 1:
        render::dof_blur_pass(s.ctx, scene, 1000);
        break;
      default:
        render::color_matrix_pass(s.ctx, scene, 1000);
        break;
    }
    glFinish();
  }
  set_cpu_counter(state, cpu0);
}
BENCHMARK(BM_Pass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyFrame(benchmark::State& state) {
  Setup& s = setup();
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    platform::swap_buffers(s.window);
  }
  set_cpu_counter(state, cpu0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
