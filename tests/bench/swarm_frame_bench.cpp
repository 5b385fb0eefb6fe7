// Frame time of the sample's fish scenes at 640x480 at 60 frames a second of scene time: the
// shoal of six hundred herrings (the densest), the reef's five schools and the whales' scene,
// each as the sample builds it (settings row, floor, rocks, fog, glow, colour operations), and
// each again without its effects, against an empty frame (clear and swap) at the same size.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "data/archive.h"
#include "effects/binding_table.h"
#include "platform/platform.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "tests/bench/bench_window.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/segments.h"

namespace zarvo {
namespace {

namespace sample = tools::sample;

constexpr int kWidth = 640, kHeight = 480;
const char* const kScenes[] = {"FishShoal", "FishReef", "FishWhales"};

struct Setup {
  core::DemoContext ctx;
  app::EngineState engine;
  platform::Window* window = nullptr;
  std::vector<std::string> names;

  Setup() {
    window = bench::open_window(ctx, kWidth, kHeight);
    std::vector<data::PackEntry> entries;
    std::vector<std::string> paths;
    for (const sample::Segment& seg : sample::effect_segments()) {
      for (const sample::SceneDef& def : seg.scenes) {
        for (const char* wanted : kScenes) {
          if (def.name != wanted) continue;
          const std::string text = tools::lightwave::scene_text(def.make());
          entries.push_back({def.path, {text.begin(), text.end()}});
          paths.push_back(def.path);
          names.push_back(def.name);
        }
      }
      for (const data::PackEntry& file : seg.files) entries.push_back(file);
    }
    if (paths.size() != std::size(kScenes)) std::abort();
    data::archive_load_bytes(data::archive_pack(entries, false), "bench.dat");
    ctx.scenes.resize(paths.size());
    ctx.scene_count = int32_t(paths.size());
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < paths.size(); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], paths[i].c_str());
    }
    effects::effects_bind(ctx);
    render::render_passes().objects = render::draw_scene_objects;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Processor time of the whole process, the rasteriser's threads included, in ms: on a machine
// shared with other work the wall-clock time of a frame depends on what else runs, the work a
// frame takes does not.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void count_cpu(benchmark::State& state, double start_ms) {
  state.counters["cpu_ms_per_frame"] =
      (process_cpu_ms() - start_ms) / static_cast<double>(state.iterations());
}

// range(0): the scene; range(1): 1 with its effects, 0 with every slot's kind set to never.
void BM_FishSceneFrame(benchmark::State& state) {
  Setup& s = setup();
  const size_t v = size_t(state.range(0));
  content::Scene& scene = s.ctx.scenes[v];
  std::vector<int32_t> kinds;
  for (int i = 0; i < scene.effect_count; ++i) {
    kinds.push_back(scene.effects[i].kind);
    if (state.range(1) == 0) scene.effects[i].kind = content::EFFECT_NEVER;
    if (getenv("ONLY") && atoi(getenv("ONLY")) != i) scene.effects[i].kind = content::EFFECT_NEVER;
    scene.effects[i].restart = 1;
  }
  s.ctx.current_scene = &scene;
  s.ctx.current_camera = &scene.cameras[0];
  // From three seconds in, as a cut of the sample shows them: the schools have spread.
  int32_t t = 3000;
  render::render_scene_frame(s.ctx, t);
  const double cpu = process_cpu_ms();
  for (auto _ : state) {
    t += 16;
    render::render_scene_frame(s.ctx, t);
    glFinish();
    platform::swap_buffers(s.window);
  }
  count_cpu(state, cpu);
  for (int i = 0; i < scene.effect_count; ++i) scene.effects[i].kind = kinds[size_t(i)];
  state.SetLabel(s.names[v] + (state.range(1) ? "" : " without effects"));
}
BENCHMARK(BM_FishSceneFrame)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_EmptyFrame(benchmark::State& state) {
  Setup& s = setup();
  const double cpu = process_cpu_ms();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    platform::swap_buffers(s.window);
  }
  count_cpu(state, cpu);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
