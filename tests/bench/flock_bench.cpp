// Cost of the flock simulation on one core: one step of the 600-boid herring school, taken once
// the school has spread out along its path (as it swims on screen); and per frame of 60 Hz, the
// flocks of the sample's densest fish scenes (the shoal of 600, the reef's five schools of 375).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/demo_random.h"
#include "effects/binding_table.h"
#include "effects/boids/flock.h"
#include "effects/swarm/swarm.h"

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
BENCHMARK(BM_HerringStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A loop of `radius` round (cx, cz) at `speed` rad/s as x and z envelopes, keyed every 0.5 s.
void circle(zarvo::content::EffectInstance& slot, float cx, float cz, float radius, float speed) {
  constexpr int kKeys = 241;
  for (int axis : {0, 2}) {
    Envelope& e = slot.channels[axis];
    e = Envelope{};
    e.key_count = kKeys;
    e.keys = std::make_shared<EnvelopeKey[]>(kKeys);
    for (int i = 0; i < kKeys; ++i) {
      const float t = float(i) * 0.5f;
      EnvelopeKey& k = e.keys[size_t(i)];
      k.time = t;
      k.value = axis == 0 ? cx + radius * std::sin(speed * t) : cz - radius * std::cos(speed * t);
      k.prev = i > 0 ? &e.keys[size_t(i - 1)] : nullptr;
      k.next = i + 1 < kKeys ? &e.keys[size_t(i + 1)] : nullptr;
    }
  }
  slot.channels[1] = line(2, 2);
}

void BM_SceneFlocksPerFrame(benchmark::State& state) {
  struct School {
    const char* name;
    float cx, cz, radius, speed;
  };
  const std::vector<School> shoal = {{"Lots_of_Herrings", 0, 13, 10, 0.3f}};
  const std::vector<School> reef = {{"Herring_Boids", 2.8f, 22.5f, 6, 0.45f},
                                    {"Yellow_Boids", -1.41f, 7.14f, 3.2f, -0.6f},
                                    {"Yellow_Boids_2", 0, 11, 8, 0.2f},
                                    {"Blue_Boids", 0, 45, 30, 0.15f},
                                    {"Blue_Boids_2", 1.5f, 5, 2, 0.8f}};
  const std::vector<School>& set = state.range(0) == 0 ? shoal : reef;
  std::vector<zarvo::content::EffectInstance> slots(set.size());
  std::vector<FlockState> flocks(set.size());
  int boids = 0;
  for (size_t i = 0; i < set.size(); ++i) {
    zarvo::effects::binding_row_apply(*zarvo::effects::binding_row_find(set[i].name), slots[i]);
    circle(slots[i], set[i].cx, set[i].cz, set[i].radius, set[i].speed);
    zarvo::core::demo_srand(0);
    zarvo::effects::effect_variant_of<zarvo::effects::SwarmSpecies>(slots[i])(slots[i], flocks[i]);
    zarvo::effects::flock_advance(flocks[i], 2, slots[i].param[16].as_float());
    boids += int(flocks[i].boid_count);
  }
  float t = 2;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (size_t i = 0; i < set.size(); ++i) {
      zarvo::effects::flock_advance(flocks[i], t, slots[i].param[16].as_float());
    }
    benchmark::DoNotOptimize(flocks.data());
  }
  state.counters["boids"] = boids;
  state.SetLabel(state.range(0) == 0 ? "shoal" : "reef");
}
BENCHMARK(BM_SceneFlocksPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
