// Cost of the flock simulation on one core: one step of the 600-boid herring school, taken once
// the school has spread out along its path (as it swims on screen).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/demo_random.h"
#include "effects/boids/flock.h"

namespace {

using zarvo::content::Envelope;
using zarvo::content::EnvelopeKey;
using zarvo::effects::FlockState;

// value0 at 0 s to value1 at 100 s, straight.
Envelope line(float value0, float value1) {
  Envelope e;
  e.key_count = 2;
  e.pre_behavior = e.post_behavior = zarvo::content::BEHAVIOR_CONSTANT;
  e.keys = std::make_shared<EnvelopeKey[]>(2);
  e.keys[0].value = value0;
  e.keys[1].value = value1;
  e.keys[1].time = 100;
  e.keys[0].shape = e.keys[1].shape = zarvo::content::SHAPE_LINEAR;
  e.keys[0].next = &e.keys[1];
  e.keys[1].prev = &e.keys[0];
  return e;
}

void BM_HerringStep(benchmark::State& state) {
  const Envelope target[3] = {line(-40, 160), line(0, 30), line(0, -50)};
  FlockState s;
  s.grid_resolution = 10;
  s.boid_count = 600;
  s.view_radius = 1.2f;
  s.view_angle = s.obstacle_view_angle = 1.57f;
  s.separation_distance = 8;
  s.speed_factor = 1.2f;
  s.leash_distance = 7.2f;
  s.length_base = 1.6f;
  s.phase_range = 3.2f;
  s.align_weight = 0.1f;
  s.cohesion_weight = 0.2f;
  s.separation_weight = 0.2f;
  s.target_weight = 0.02f;
  s.avoid_weight = 0.8f;
  zarvo::core::demo_srand(0);
  zarvo::effects::flock_reset(s, 0, 0.01f, target);
  zarvo::effects::flock_advance(s, 3, 0.01f);  // three seconds of swimming
  for (auto _ : state) {
    zarvo::effects::flock_step(s, s.time + 0.01f);
    benchmark::DoNotOptimize(s.boids.data());
  }
  state.counters["boids"] = 600;
}
BENCHMARK(BM_HerringStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
