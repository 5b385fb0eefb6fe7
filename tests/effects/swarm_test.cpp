// The boid swarms without GL: the fourteen rows and their species, the start times, and the
// spine's side vectors and locals.
#include "effects/swarm/swarm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "core/demo_random.h"
#include "effects/binding_table.h"

namespace zarvo::effects {
namespace {

using content::Envelope;
using content::EnvelopeKey;

// value0 at 0 s to value1 at 20 s, straight.
Envelope line(float value0, float value1) {
  Envelope e;
  e.key_count = 2;
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_CONSTANT;
  e.keys = std::make_shared<EnvelopeKey[]>(2);
  e.keys[0].value = value0;
  e.keys[1].value = value1;
  e.keys[1].time = 20;
  e.keys[0].shape = e.keys[1].shape = content::SHAPE_LINEAR;
  e.keys[0].next = &e.keys[1];
  e.keys[1].prev = &e.keys[0];
  return e;
}

// A slot bound to the row of `name`, swimming along x.
content::EffectInstance bound_slot(const char* name) {
  content::EffectInstance slot;
  const BindingRow* row = binding_row_find(name);
  EXPECT_NE(row, nullptr) << name;
  if (row != nullptr) binding_row_apply(*row, slot);
  slot.channels[0] = line(0, 40);
  slot.channels[1] = line(1, 3);
  slot.channels[2] = line(-2, -2);
  return slot;
}

FlockState species_flock(content::EffectInstance& slot) {
  FlockState f;
  core::demo_srand(0);
  effect_variant_of<SwarmSpecies>(slot)(slot, f);
  return f;
}

TEST(SwarmRows, EachNameHasItsModelTimingAndSpecies) {
  struct Row {
    const char* name;
    const char* file;
    float step, start;
    uint32_t boids;
    int32_t grid;
    float radius;
    size_t obstacles;
  } rows[] = {
      {"MechanicalBoids", "Demo/Mechanical_Boid.lwo", 0.02f, 0, 55, 15, 4, 0},
      {"Lots_of_Herrings", "Demo/slec3.lwo", 0.01f, 0, 600, 10, 1.2f, 0},
      {"BoidsSmall", "Demo/Ryba_test3.lwo", 0.01f, 8.5f, 100, 15, 1.5f, 3},
      {"BoidsMedium", "Demo/Ryba_test4.lwo", 0.01f, 13.5f, 70, 15, 1.5f, 1},
      {"BoidsMedium2", "Demo/Ryba_test4.lwo", 0.01f, 0, 70, 15, 1.5f, 1},
      {"Green_Boids_2", "Demo/Ryba_ziel.lwo", 0.02f, 4, 55, 15, 4, 0},
      {"Green_Boids_3", "Demo/Ryba_ziel.lwo", 0.02f, 0, 35, 10, 4, 0},
      {"Herring_Boids", "Demo/slec.lwo", 0.015f, 0, 170, 10, 3, 3},
      {"Herring_Boids_2", "Demo/ryba_cz.lwo", 0.02f, 0, 80, 10, 30, 0},
      {"Herring_Boids_3", "Demo/slec2.lwo", 0.01f, 0, 60, 10, 0.2f, 3},
      {"Yellow_Boids", "Demo/Ryba_Zolta.lwo", 0.02f, 0, 135, 15, 1.5f, 1},
      {"Yellow_Boids_2", "Demo/Ryba_Zolta.lwo", 0.02f, 0, 35, 10, 1.9f, 0},
      {"Blue_Boids", "Demo/Ryba_zn.lwo", 0.01f, 0, 20, 10, 30, 0},
      {"Blue_Boids_2", "Demo/Ryba_zn2.lwo", 0.01f, 0, 15, 10, 3, 0},
  };
  std::set<content::EffectVariant> routines;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    content::EffectInstance slot = bound_slot(r.name);
    EXPECT_EQ(slot.kind, content::EFFECT_IN_OBJECT_PASS);
    EXPECT_STREQ(slot.file_name, r.file);
    EXPECT_EQ(slot.param[16].as_float(), r.step);
    EXPECT_EQ(slot.param[17].as_float(), r.start);
    const bool mechanical = std::strcmp(r.name, "MechanicalBoids") == 0;
    EXPECT_EQ(slot.param[40].as_float(), mechanical ? 0.918f : 0.0f);
    EXPECT_EQ(slot.param[47].as_float(), mechanical ? 0.99f : 0.0f);
    routines.insert(slot.variant);
    const FlockState f = species_flock(slot);
    EXPECT_EQ(f.boid_count, r.boids);
    EXPECT_EQ(f.boids.size(), r.boids);
    EXPECT_EQ(f.grid_resolution, r.grid);
    EXPECT_EQ(f.view_radius, r.radius);
    EXPECT_EQ(f.view_angle, 1.57f);
    EXPECT_EQ(f.obstacles.size(), r.obstacles);
    EXPECT_EQ(f.target, slot.channels);
    EXPECT_EQ(f.time, r.start);
  }
  // Twelve routines: "MechanicalBoids" and "Green_Boids_2" share one, the two medium schools one.
  EXPECT_EQ(routines.size(), 12u);
  EXPECT_EQ(bound_slot("MechanicalBoids").variant, bound_slot("Green_Boids_2").variant);
  EXPECT_EQ(bound_slot("BoidsMedium").variant, bound_slot("BoidsMedium2").variant);
}

bool same_positions(const FlockState& a, const FlockState& b) {
  for (size_t i = 0; i < a.boids.size(); ++i) {
    if (std::memcmp(a.boids[i].position, b.boids[i].position, sizeof a.boids[i].position) != 0) {
      return false;
    }
  }
  return true;
}

TEST(SwarmRows, SchoolsWithAStartTimeHangStillUntilThen) {
  struct Case {
    const char* name;
    float start;
  } cases[] = {{"BoidsSmall", 8.5f}, {"BoidsMedium", 13.5f}, {"Green_Boids_2", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content::EffectInstance slot = bound_slot(c.name);
    FlockState f = species_flock(slot);
    const FlockState reset = f;
    const float step = slot.param[16].as_float();
    for (float t : {0.0f, 1.0f, c.start - 0.5f, c.start}) {
      flock_advance(f, t, step);
      EXPECT_TRUE(same_positions(f, reset)) << t;
    }
    flock_advance(f, c.start + 0.2f, step);
    EXPECT_FALSE(same_positions(f, reset));
  }
  // The mechanical school runs the second green school's simulation, from 0 s.
  content::EffectInstance mechanical = bound_slot("MechanicalBoids");
  content::EffectInstance green = bound_slot("Green_Boids_2");
  FlockState m = species_flock(mechanical), g = species_flock(green);
  EXPECT_EQ(m.boid_count, g.boid_count);
  EXPECT_EQ(m.separation_distance, g.separation_distance);
  EXPECT_EQ(m.leash_distance, g.leash_distance);
  EXPECT_EQ(m.cohesion_weight, g.cohesion_weight);
  const FlockState m0 = m;
  flock_advance(m, 1, 0.02f);
  EXPECT_FALSE(same_positions(m, m0));
}

// A school on a curved path bends: its boids' spines are no straight copies of one another.
TEST(SwarmSpine, SpinesBendAsTheSchoolSwims) {
  content::EffectInstance slot = bound_slot("Herring_Boids");
  // Round a circle of radius 6 in the x-z plane, once in 14 seconds.
  Envelope x, z;
  x.key_count = z.key_count = 41;
  x.keys = std::make_shared<EnvelopeKey[]>(41);
  z.keys = std::make_shared<EnvelopeKey[]>(41);
  for (int i = 0; i < 41; ++i) {
    const float t = float(i) * 0.5f;
    x.keys[size_t(i)] = {nullptr, nullptr, 6 * std::sin(0.45f * t), t, content::SHAPE_TCB};
    z.keys[size_t(i)] = {nullptr, nullptr, -6 * std::cos(0.45f * t), t, content::SHAPE_TCB};
  }
  for (Envelope* e : {&x, &z}) {
    for (int i = 0; i < 41; ++i) {
      e->keys[size_t(i)].prev = i > 0 ? &e->keys[size_t(i - 1)] : nullptr;
      e->keys[size_t(i)].next = i < 40 ? &e->keys[size_t(i + 1)] : nullptr;
    }
  }
  slot.channels[0] = x;
  slot.channels[2] = z;
  FlockState f = species_flock(slot);
  flock_advance(f, 3, slot.param[16].as_float());
  int bent = 0;
  for (const Boid& b : f.boids) {
    float d1[3], d3[3];
    for (int a = 0; a < 3; ++a) {
      d1[a] = b.spine[1][a] - b.spine[0][a];
      d3[a] = b.spine[3][a] - b.spine[2][a];
    }
    const float c = (d1[0] * d3[0] + d1[1] * d3[1] + d1[2] * d3[2]) /
                    std::sqrt((d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]) *
                              (d3[0] * d3[0] + d3[1] * d3[1] + d3[2] * d3[2]));
    bent += c < std::cos(0.1f);  // more than about 6 degrees between head and tail
  }
  EXPECT_GT(bent, int(f.boids.size()) / 5);
}

TEST(SwarmSpine, SideVectorsTurnTheZAxisWithTheSegment) {
  struct Case {
    float d[3];
    std::array<float, 3> side;
  } cases[] = {
      {{-1, 0, 0}, {0, 0, -1}},               // the 180-degree turn
      {{-0.99999f, 0, 0.0044f}, {0, 0, -1}},  // within 0.0001 of it
      {{1, 0, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}},   // a quarter turn about z leaves z
      {{0, 0, 1}, {-1, 0, 0}},  // a quarter turn about -y takes z to -x
      {{0, 0, -1}, {1, 0, 0}},
      {{NAN, NAN, NAN}, {0, 0, 1}},  // a segment of no length
  };
  for (const Case& c : cases) {
    const auto u = spine_side(c.d);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(u[size_t(a)], c.side[size_t(a)], 1e-5f) << a;
  }
  // Any other direction: a unit vector square to it.
  for (int i = 0; i < 50; ++i) {
    float d[3] = {std::cos(float(i)), std::sin(float(i) * 1.3f), std::sin(float(i) * 0.7f)};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& c : d) c /= l;
    const auto u = spine_side(d);
    EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1, 1e-4f) << i;
    EXPECT_NEAR(u[0] * d[0] + u[1] * d[1] + u[2] * d[2], 0, 1e-4f) << i;
  }
}

TEST(SwarmSpine, LocalsAreTheSpineAndItsOffsetCurve) {
  Boid b;
  // Head at the origin, then along -x, then a bend towards +z, then straight up.
  const float spine[4][3] = {{0, 0, 0}, {-1, 0, 0}, {-1, 0, 1}, {-1, 1, 1}};
  std::memcpy(b.spine, spine, sizeof spine);
  const SpineLocals l = spine_locals(b);
  const float side1[3] = {0, 0, -1};  // segment 1 along -x
  const float side2[3] = {-1, 0, 0};  // segment 2 along +z
  const float side3[3] = {0, 0, 1};   // segment 3 along +y
  const float* offset_side[4] = {side1, side2, side2, side3};
  for (int p = 0; p < 4; ++p) {
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(l[size_t(p)][size_t(a)], spine[p][a]);
      EXPECT_NEAR(l[size_t(4 + p)][size_t(a)], spine[p][a] + offset_side[p][a], 1e-6f)
          << p << " " << a;
    }
    EXPECT_EQ(l[size_t(p)][3], 0);
    EXPECT_EQ(l[size_t(4 + p)][3], 0);
  }
}

// The view test that spares the draws of fish out of sight: a boid is out only when its whole
// spine, grown by the model's reach, lies beyond one plane of the view.
TEST(SwarmView, FishWhollyOutsideTheViewAreLeftOut) {
  // A perspective view down -z (near 1, far 100, 90 degrees wide and high), the world seen from
  // 10 units along +z.
  const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99,
                                0};
  const float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
  const ViewVolume view = view_volume_of(projection, modelview);
  auto spine_at = [](float x, float y, float z) {
    Boid b;
    for (int k = 0; k < 4; ++k) {
      b.spine[k][0] = x + 0.3f * float(k);
      b.spine[k][1] = y;
      b.spine[k][2] = z;
    }
    return b;
  };
  struct Case {
    const char* what;
    Boid boid;
    float reach;
    bool shows;
  } cases[] = {
      {"in the middle", spine_at(0, 0, 0), 0.1f, true},
      {"beside the view at its depth", spine_at(13, 0, 0), 0.1f, false},
      {"its tail across the right edge (x = 10 at this depth)", spine_at(9.5f, 0, 0), 0.1f, true},
      {"just beyond the edge, within reach", spine_at(10.6f, 0, 0), 0.6f, true},
      {"just beyond the edge, out of reach", spine_at(11.2f, 0, 0), 0.1f, false},
      {"above the view", spine_at(0, 12, 0), 0.1f, false},
      {"behind the camera", spine_at(0, 0, 12), 0.1f, false},
      {"beyond the far plane", spine_at(0, 0, -95), 0.1f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(spine_may_show(view, c.boid, c.reach), c.shows) << c.what;
}

}  // namespace
}  // namespace zarvo::effects
