// Frame time (wall clock: the driver draws on threads of its own) of a lit scene of 64 items at
// 640x480 on the offscreen driver, against an empty frame (clear and swap) at the same size; the
// ratio is what the scene costs.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "app/engine_state.h"
#include "data/archive.h"
#include "platform/platform.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "tests/bench/bench_window.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/meshes.h"

namespace zarvo {
namespace {

namespace lw = tools::lightwave;

// Builds a LightWave scene in memory, packs it with its one object into an archive and loads it
// through the engine, then times two loops on the same window. Both loops share one Setup, made by
// whichever benchmark runs first and before its timed loop, so loading stays out of the figures.
// Each frame ends in glFinish and a swap, so the loops differ only in what they draw.
constexpr int kWidth = 640, kHeight = 480;

lw::LwoObjectDesc cube() {
  lw::LwoObjectDesc o = tools::sample::cube(0.8f);
  o.surfaces[0].specularity = 0.6f;
  o.surfaces[0].glossiness = 0.5f;
  return o;
}

std::string grid_scene() {
  lw::SceneFile s;
  for (int i = 0; i < 64; ++i) {
    lw::ItemBlock item;
    item.name = "Demo/cube.lwo";
    // Eight columns by eight rows, centred on zero: item 10 gets 2 - 3.5 = -1.5 here and 1 - 3.5 =
    // -2.5 in the next channel.
    item.motion[0] = lw::constant_envelope(static_cast<float>(i % 8) - 3.5f);
    item.motion[1] = lw::constant_envelope(static_cast<float>(i / 8) - 3.5f);
    lw::EnvelopeBlock heading;  // a turn every four seconds, repeated
    heading.keys = {{0, 0, 3, {}}, {6.28f, 4, 3, {}}};
    // Behaviour 4 adds the gain of each finished period, so six seconds in the value is 6.28 +
    // 3.14 = 9.42 and not 3.14 again.
    heading.pre = heading.post = 4;
    item.motion[3] = heading;
    s.items.push_back(item);
  }
  for (int type : {0, 1, 2}) {
    lw::LightBlock light;
    light.type = type;
    light.motion[2] = lw::constant_envelope(-6);
    s.lights.push_back(light);
  }
  lw::CameraBlock camera;
  camera.motion[2] = lw::constant_envelope(-12);
  s.cameras = {camera};
  s.fog_type = 1;
  return lw::scene_text(s);
}

struct Setup {
  core::DemoContext ctx;
  app::EngineState engine;
  platform::Window* window = nullptr;

  Setup() {
    window = bench::open_window(ctx, kWidth, kHeight);
    const std::string scene = grid_scene();
    const std::vector<uint8_t> archive =
        data::archive_pack({{"Demo/Scena_z_boidami.lws", {scene.begin(), scene.end()}},
                            {"Demo/cube.lwo", lw::lwo_object_bytes(cube())}},
                           false);
    data::archive_load_bytes(archive, "bench.dat");
    ctx.scenes.resize(1);
    app::gl_state_init(ctx, engine);
    app::engine_load_scene(ctx, engine, ctx.scenes[0], "Demo/Scena_z_boidami.lws");
    // Both pointers reach into ctx.scenes, so they are taken after the resize and the load;
    // resizing the scenes later would leave them dangling.
    ctx.current_scene = &ctx.scenes[0];
    ctx.current_camera = &ctx.scenes[0].cameras[0];
    render::render_passes().objects = render::draw_scene_objects;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_SceneFrame(benchmark::State& state) {
  Setup& s = setup();
  int32_t t = 0;
  for (auto _ : state) {
    render::render_scene_frame(s.ctx, t);
    // Waits until the drawing is done, so that its cost falls inside the iteration that asked for
    // it.
    glFinish();
    platform::swap_buffers(s.window);
    // Scene time moves by a fixed step, not by the clock, so a slow machine draws the same series
    // of frames as a fast one.
    t += 33;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
