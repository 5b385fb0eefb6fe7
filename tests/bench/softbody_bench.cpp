// One step of the largest body of the sample (the ball: 642 particles, 1920 springs, 1280 faces)
// with the "SoftBody" row's parameters: the forces, then the Heun step with its second force
// evaluation and the plane test, as the effect runs it every 20 ms of demo time.
#include <benchmark/benchmark.h>

#include <vector>

#include "procedural/softbody.h"
#include "tools/sample/segment_softbody.h"

namespace zarvo {
namespace {

void BM_SoftBodyStep(benchmark::State& state) {
  const tools::lightwave::LwoObjectDesc ball = tools::sample::softbody_ball();
  std::vector<float> points;
  std::vector<uint16_t> indices;
  for (const auto& p : ball.points) points.insert(points.end(), p.begin(), p.end());
  for (const auto& t : ball.triangles) {
    for (uint32_t c : t.corners) indices.push_back(uint16_t(c));
  }
  const float centre[3] = {0, 1, 0}, gravity[3] = {5, -9.81f, 0};
  procedural::SoftBody body;
  procedural::softbody_build(body, centre, gravity, 2.2f, 4, 35100, 60, 586320, points, indices);
  procedural::softbody_reset(body, gravity, 586320);
  for (auto _ : state) {
    procedural::softbody_forces(body);
    procedural::softbody_step(body, procedural::SOFT_STEP_HEUN, 0.0045f);
    procedural::softbody_set_pressure(body, 700000);
    benchmark::DoNotOptimize(body.particles.data());
  }
  state.counters["particles"] = body.particle_count;
}
BENCHMARK(BM_SoftBodyStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
