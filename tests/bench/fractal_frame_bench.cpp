// Frame time of the fractal volumes drawn as the sample frames them (the slice quad 30 % of a
// 640x480 picture high), each alone in a scene, against the same scene without the volume (its
// clear and screen passes) and an empty frame (clear and swap) at the same size; the difference
// to the scene without the volume is what the effect costs.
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

namespace zarvo {
namespace {

namespace lw = tools::lightwave;

constexpr int kWidth = 640, kHeight = 480;
const char* const kVolumes[] = {"4DFractal", "Small_4DFractal_1", "Small_4DFractal_2", "3DBrain"};

// The volume at 9 units in front of the camera, scaled by 1.7, turning.
std::string volume_scene(const char* name) {
  lw::ItemBlock item = lw::null_item(name);
  item.motion[2] = lw::constant_envelope(9);
  for (int axis = 6; axis < 9; ++axis) item.motion[size_t(axis)] = lw::constant_envelope(1.7f);
  lw::EnvelopeBlock heading;
  heading.keys = {{0, 0, 3, {}}, {6.28f, 8, 3, {}}};
  heading.pre = heading.post = 4;
  item.motion[3] = heading;
  return lw::scene_text(lw::scene_of({item}));
}

struct Setup {
  core::DemoContext ctx;
  app::EngineState engine;
  platform::Window* window = nullptr;

  Setup() {
    window = bench::open_window(ctx, kWidth, kHeight);
    std::vector<data::PackEntry> entries;
    for (const char* name : kVolumes) {
      const std::string text = volume_scene(name);
      entries.push_back({std::string("Demo/") + name + ".lws", {text.begin(), text.end()}});
    }
    data::archive_load_bytes(data::archive_pack(entries, false), "bench.dat");
    ctx.scenes.resize(std::size(kVolumes));
    ctx.scene_count = int32_t(std::size(kVolumes));
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < std::size(kVolumes); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], entries[i].path.c_str());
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

// range(0): the volume; range(1): 1 with it, 0 with its slot's kind set to never (the scene's
// own passes, which the volume's cost is the difference to).
void BM_VolumeFrame(benchmark::State& state) {
  Setup& s = setup();
  const size_t v = size_t(state.range(0));
  content::Scene& scene = s.ctx.scenes[v];
  std::vector<int32_t> kinds;
  for (int i = 0; i < scene.effect_count; ++i) {
    kinds.push_back(scene.effects[i].kind);
    if (state.range(1) == 0) scene.effects[i].kind = content::EFFECT_NEVER;
  }
  s.ctx.current_scene = &scene;
  s.ctx.current_camera = &scene.cameras[0];
  int32_t t = 0;
  const double cpu = process_cpu_ms();
  for (auto _ : state) {
    render::render_scene_frame(s.ctx, t);
    glFinish();
    platform::swap_buffers(s.window);
    t += 33;
  }
  count_cpu(state, cpu);
  for (int i = 0; i < scene.effect_count; ++i) scene.effects[i].kind = kinds[size_t(i)];
  state.SetLabel(std::string(kVolumes[v]) + (state.range(1) ? "" : " without the volume"));
}
BENCHMARK(BM_VolumeFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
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
