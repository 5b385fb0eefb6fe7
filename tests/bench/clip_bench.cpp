// Frame time of the sample's screens shot with every clip of the sample's clip script on screen
// at once (the plain band, the masked title, emblem and credits, the electro banner), against the
// same frame without clips and an empty frame at the same size. The ratio clips / no clips is
// what the overlay pass costs.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/engine_state.h"
#include "data/archive.h"
#include "data/clip_script.h"
#include "effects/binding_table.h"
#include "platform/platform.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "tests/bench/bench_window.h"

namespace zarvo {
namespace {

constexpr int kWidth = 640, kHeight = 480;
// Every clip's window opens a second before the frame: all their envelopes are well inside.
constexpr uint32_t kOpened = 1000;

struct Setup {
  core::DemoContext ctx;
  app::EngineState engine;
  platform::Window* window = nullptr;
  int32_t clip_count = 0;

  Setup() {
    window = bench::open_window(ctx, kWidth, kHeight);
    data::archive_load(std::string(ZARVO_SAMPLE_DIR) + "/demo.dat");
    ctx.scenes.resize(1);
    app::gl_state_init(ctx, engine);
    app::gl_hooks_install(ctx);
    app::engine_load_scene(ctx, engine, ctx.scenes[0], "Demo/Napisy.lws");
    data::clip_script_read(data::kClipScriptPath, ctx);
    effects::effects_bind(ctx);
    ctx.current_scene = &ctx.scenes[0];
    ctx.current_camera = &ctx.scenes[0].cameras[0];
    clip_count = ctx.clip_count;
    if (clip_count == 0) std::abort();
    for (int i = 0; i < clip_count; ++i) {
      ctx.clips[i].start_ms = 0;
      ctx.clips[i].end_ms = UINT32_MAX;
    }
    ctx.scenes[0].global_time = kOpened;
    render::render_passes().objects = render::draw_scene_objects;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Argument: 1 with every clip on screen, 0 without clips.
void BM_ScreensWithClips(benchmark::State& state) {
  Setup& s = setup();
  s.ctx.clip_count = state.range(0) != 0 ? s.clip_count : 0;
  int32_t t = 0;
  for (auto _ : state) {
    render::render_scene_frame(s.ctx, t);
    glFinish();
    platform::swap_buffers(s.window);
    t = (t + 33) % 4000;
  }
  s.ctx.clip_count = s.clip_count;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScreensWithClips)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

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
