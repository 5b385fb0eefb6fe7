// Frame time of the sample's two soft-body scenes at 640x480 on the offscreen driver, each with
// its settings row's post passes, against an empty frame (clear and swap) at the same size; the
// scenes' time advances 1000/60 ms a frame, so each frame runs the simulation steps that 60
// frames a second would.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "app/engine_state.h"
#include "data/archive.h"
#include "effects/binding_table.h"
#include "platform/platform.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "tests/bench/bench_window.h"
#include "tools/sample/sample_demo.h"

namespace zarvo {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kScenes[] = {"Demo/SoftBody.lws", "Demo/SoftSkrzynia.lws"};

struct Setup {
  core::DemoContext ctx;
  app::EngineState engine;
  platform::Window* window = nullptr;

  Setup() {
    window = bench::open_window(ctx, kWidth, kHeight);
    data::archive_load_bytes(data::archive_pack(tools::sample::sample_entries(), false),
                             "bench.dat");
    ctx.scenes.resize(std::size(kScenes));
    ctx.scene_count = int32_t(std::size(kScenes));
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < std::size(kScenes); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], kScenes[i]);
    }
    effects::effects_bind(ctx);
    render::render_passes().objects = render::draw_scene_objects;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void scene_frames(benchmark::State& state, size_t scene) {
  Setup& s = setup();
  s.ctx.current_scene = &s.ctx.scenes[scene];
  s.ctx.current_camera = &s.ctx.scenes[scene].cameras[0];
  for (int i = 0; i < s.ctx.scenes[scene].effect_count; ++i) {
    s.ctx.scenes[scene].effects[i].restart = 1;
  }
  int frame = 0;
  for (auto _ : state) {
    // Six seconds over and over: the bodies fall, bounce and swell as they do in the demo.
    render::render_scene_frame(s.ctx, (frame % 360) * 1000 / 60);
    glFinish();
    platform::swap_buffers(s.window);
    if (++frame % 360 == 0) {
      for (int i = 0; i < s.ctx.scenes[scene].effect_count; ++i) {
        s.ctx.scenes[scene].effects[i].restart = 1;
      }
    }
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SoftRoomFrame(benchmark::State& state) {
  scene_frames(state, 0);
}
BENCHMARK(BM_SoftRoomFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoftBoxFrame(benchmark::State& state) {
  scene_frames(state, 1);
}
BENCHMARK(BM_SoftBoxFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyFrame(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    platform::swap_buffers(s.window);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
