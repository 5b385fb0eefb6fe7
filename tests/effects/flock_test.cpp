// The flock simulation: vision, the cell hash, reset, the forces of one step, fixed steps from a
// start time and the spine rule.
#include "effects/boids/flock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/demo_random.h"
#include "core/error.h"

namespace zarvo::effects {
namespace {

using content::Envelope;
using content::EnvelopeKey;

// value0 at t = 0 to value1 at t = 10 s, straight.
Envelope line(float value0, float value1) {
  Envelope e;
  e.key_count = 2;
  // Before 0 s and after 10 s the end values hold. Key 0's time is not set here and relies on the
  // new array starting out at zero.
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_CONSTANT;
  e.keys = std::make_shared<EnvelopeKey[]>(2);
  e.keys[0].value = value0;
  e.keys[1].value = value1;
  e.keys[1].time = 10;
  e.keys[0].shape = e.keys[1].shape = content::SHAPE_LINEAR;
  // The links point into the shared array, which stays where it is when e is returned, so they
  // remain valid for the caller.
  e.keys[0].next = &e.keys[1];
  e.keys[1].prev = &e.keys[0];
  return e;
}

// The spine and phase are left as a new Boid has them. The length must not be zero, because the
// spine rule divides the speed by a share of it.
Boid boid_at(float x, float y, float z, float vx, float vy, float vz) {
  Boid b;
  b.position[0] = x, b.position[1] = y, b.position[2] = z;
  b.velocity[0] = vx, b.velocity[1] = vy, b.velocity[2] = vz;
  b.length = 1;
  return b;
}

bool same_boids(const FlockState& a, const FlockState& b) {
  // The sizes are compared first so that memcmp stays inside both arrays. The match is bit for
  // bit, stricter than a float comparison, and leaves out the flock time, which callers check
  // themselves.
  return a.boids.size() == b.boids.size() &&
         std::memcmp(a.boids.data(), b.boids.data(), a.boids.size() * sizeof(Boid)) == 0;
}

TEST(BoidSees, RadiusAndAngleLimits) {
  const Boid ahead = boid_at(0, 0, 0, 1, 0, 0);
  const Boid still = boid_at(0, 0, 0, 0, 0, 0);
  struct Case {
    const char* what;
    // A reference, so the boids named in the table must outlive it.
    const Boid& boid;
    float point[3];
    float half_angle;
    bool seen;
  } cases[] = {
      {"exactly at the radius", ahead, {2, 0, 0}, 1.57f, true},
      {"just beyond the radius", ahead, {2.0001f, 0, 0}, 1.57f, false},
      {"straight behind", ahead, {-1, 0, 0}, 1.57f, false},
      {"at a right angle (cos 1.57 is just above 0)", ahead, {0, 1, 0}, 1.57f, false},
      {"slightly ahead of the right angle", ahead, {0.01f, 1, 0}, 1.57f, true},
      {"behind, with a cone all round", ahead, {-1, 0, 0}, 3.1416f, true},
      {"at the boid's own position", ahead, {0, 0, 0}, 1.57f, true},
      {"from a boid that stands still", still, {0, -1, 0}, 1.57f, true},
      {"from a boid that stands still, beyond the radius", still, {0, -3, 0}, 1.57f, false},
  };
  // The view radius is 2 throughout. The angle is half the cone, measured from the velocity: cos
  // 1.57 is about 0.0008, so the point (0.01, 1, 0), with a cosine of about 0.01, is inside, while
  // (0, 1, 0), with 0, is outside.
  for (const Case& c : cases) {
    EXPECT_EQ(boid_sees(c.boid, c.point, 2, c.half_angle), c.seen) << c.what;
  }
}

TEST(CellHash, OneCrowdedCellKeepsInsertionOrderAndCollidingKeysStayApart) {
  EXPECT_EQ(cell_hash_size(3), kCellHashSize);
  EXPECT_EQ(cell_hash_size(1800), kCellHashSize);
  CellHash h;
  // The pool has room for 16 entries, more than the six inserted below, so no insert here can fail
  // for lack of space.
  cell_hash_init(h, kCellHashSize, 16);
  // 5 and 5 + 4001 start at the same bucket; the second moves on by (key mod 97) + 1.
  const int32_t key = 5, twin = 5 + kCellHashSize;
  for (int32_t boid : {3, 1, 4, 0}) ASSERT_TRUE(cell_hash_insert(h, key, boid));
  ASSERT_TRUE(cell_hash_insert(h, twin, 9));
  // Added after the twin, this boid takes pool entry 5 but must still join the end of the first
  // key's chain; the head stays at entry 0.
  ASSERT_TRUE(cell_hash_insert(h, key, 7));
  EXPECT_EQ(h.heads[5], 0);
  // With the table size 4001 the twin is 4006, and 4006 mod 97 is 29, so it lands in bucket 5 + 29
  // + 1 = 35. Its entry is number 4, after the four boids of the first key.
  EXPECT_EQ(h.heads[(5 + twin % 97 + 1) % kCellHashSize], 4);

  std::vector<int32_t> chain;
  for (int32_t e = cell_hash_find(h, key); e != kNoEntry; e = h.entries[size_t(e)].next) {
    chain.push_back(h.entries[size_t(e)].boid);
  }
  EXPECT_EQ(chain, (std::vector<int32_t>{3, 1, 4, 0, 7}));
  const int32_t t = cell_hash_find(h, twin);
  ASSERT_NE(t, kNoEntry);
  EXPECT_EQ(h.entries[size_t(t)].boid, 9);
  EXPECT_EQ(h.entries[size_t(t)].next, kNoEntry);
  // Key 6 was not inserted, so the search must end with no entry instead of returning a
  // neighbouring bucket's chain.
  EXPECT_EQ(cell_hash_find(h, 6), kNoEntry);

  cell_hash_clear(h);
  EXPECT_EQ(cell_hash_find(h, key), kNoEntry);
  EXPECT_EQ(cell_hash_find(h, twin), kNoEntry);
  ASSERT_TRUE(cell_hash_insert(h, twin, 2));  // now first in its own start bucket
  // Entry 0 again: clearing must give back the pool entries as well as empty the buckets.
  EXPECT_EQ(h.heads[5], 0);
}

TEST(CellHash, FullPoolAndNegativeKeysStayInside) {
  CellHash h;
  // Room for two entries only, so the third insert has to report failure and leave the first two
  // findable. The keys are negative because in C++ the remainder of a negative number is negative
  // or zero, and used directly as a bucket index it could fall before the array.
  cell_hash_init(h, kCellHashSize, 2);
  EXPECT_TRUE(cell_hash_insert(h, -12, 0));
  EXPECT_TRUE(cell_hash_insert(h, -110, 1));
  EXPECT_FALSE(cell_hash_insert(h, 3, 2));
  EXPECT_NE(cell_hash_find(h, -12), kNoEntry);
  EXPECT_NE(cell_hash_find(h, -110), kNoEntry);
}

// A flock of the given boids in one grid cell (d = 1) whose target runs along x at 100 units per
// second, so the speed limit of a one-second step is 100 x speed factor.
struct OneStep {
  Envelope target[3] = {line(0, 1000), line(0, 0), line(0, 0)};
  FlockState s;

  explicit OneStep(std::vector<Boid> boids) {
    s.boid_count = uint32_t(boids.size());
    s.grid_resolution = 1;
    s.view_radius = 2;
    s.view_angle = s.obstacle_view_angle = 1.57f;
    s.speed_factor = 1;
    // The reset comes before the boids are replaced, since it scatters a flock of its own and
    // computes the box from it. The box is then widened by hand so that the placed boids lie
    // inside it.
    flock_reset(s, 0, 1, target);
    s.boids = boids;
    for (int a = 0; a < 3; ++a) s.bounds_min[a] = -50, s.bounds_max[a] = 50;
  }
};

TEST(FlockStep, EachForceMovesAsItsFormulaSays) {
  struct Case {
    const char* what;
    std::vector<Boid> boids;
    // Runs after the reset and switches on just the force under test; the expected values hold
    // only if the weights left alone contribute nothing.
    void (*weights)(FlockState&);
    // Cohesion: the distances 0 (the boid itself), 1 and 1.5 average 2.5 / 3 = 0.833, so x gains
    // (1 - 0.833) / 3 = 0.056 and y gains (1.5 - 0.833) / 3 = 0.222. Target: at 1 s it is 100
    // away, so the pull is (100 - 10) x 0.5 = 45, added to the speed 1. Limit: 1 + 90 = 91 is cut
    // to 100 x 0.5 = 50.
    float velocity[3][3];  // expected velocities after the step, boid by boid
  } cases[] = {
      {"separation pushes the boid that sees its neighbour too close; the one ahead sees nothing",
       {boid_at(0, 0, 0, 1, 0, 0), boid_at(1, 0, 0, 1, 0, 0)},
       [](FlockState& s) { s.separation_weight = 1, s.separation_distance = 2; },
       {{0.5f, 0, 0}, {1, 0, 0}}},
      {"alignment takes the mean velocity of itself and what it sees",
       {boid_at(0, 0, 0, 1, 0, 0), boid_at(1, 0, 0, 0, 1, 0)},
       [](FlockState& s) { s.align_weight = 1; },
       {{0.5f, 0.5f, 0}, {0, 1, 0}}},
      {"cohesion draws towards neighbours beyond the mean distance, away from nearer ones",
       {boid_at(0, 0, 0, 1, 1, 0), boid_at(1, 0, 0, 0, 0, 1), boid_at(0, 1.5f, 0, 0, 0, 1)},
       [](FlockState& s) { s.cohesion_weight = 1; },
       {{1 + (1 - 2.5f / 3) / 3, 1 + 1.5f * (1.5f - 2.5f / 3) / 1.5f / 3, 0},
        {0, 0, 1},
        {0, 0, 1}}},
      {"the target pulls by (distance - leash) x weight beyond the leash",
       {boid_at(0, 0, 0, 1, 0, 0)},
       [](FlockState& s) { s.target_weight = 0.5f, s.leash_distance = 10; },
       {{46, 0, 0}}},
      {"the speed limit is the target's displacement x speed factor",
       {boid_at(0, 0, 0, 1, 0, 0)},
       [](FlockState& s) { s.target_weight = 1, s.leash_distance = 10, s.speed_factor = 0.5f; },
       {{50, 0, 0}}},
      {"an obstacle ahead turns a boid that goes straight to the right (-y)",
       {boid_at(0, 0, 0, 1, 0, 0)},
       [](FlockState& s) {
         s.avoid_weight = 0.8f;
         // The sideways 0.4 agrees with 0.8 x (2.5 - (3 - 1)): weight times how far the boid has
         // come inside the margin around the obstacle.
         s.obstacles = {{{3, 0, 0}, 1, 2.5f}};
       },
       {{1, -0.4f, 0}}},
      {"an obstacle ahead turns a boid already going left further left (+y)",
       {boid_at(0, 0, 0, 1, 0.1f, 0)},
       [](FlockState& s) {
         s.avoid_weight = 0.8f;
         // The same push of 0.4 is added to the 0.1 the boid already has, giving 0.5.
         s.obstacles = {{{3, 0, 0}, 1, 2.5f}};
       },
       {{1, 0.5f, 0}}},
      {"an obstacle beyond its margin is not avoided",
       {boid_at(0, 0, 0, 1, 0, 0)},
       [](FlockState& s) {
         s.avoid_weight = 0.8f;
         // Here 4 - 1 = 3 exceeds the margin 2.5, so the velocity must come out unchanged.
         s.obstacles = {{{4, 0, 0}, 1, 2.5f}};
       },
       {{1, 0, 0}}},
  };
  for (const Case& c : cases) {
    OneStep f(c.boids);
    c.weights(f.s);
    // The second argument is the time to step to, not a duration; the flock starts at 0, so this
    // is a one-second step.
    flock_step(f.s, 1);
    EXPECT_EQ(f.s.time, 1);
    for (size_t i = 0; i < c.boids.size(); ++i) {
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(f.s.boids[i].velocity[a], c.velocity[i][a], 1e-5f)
            << c.what << ", boid " << i << ", axis " << a;
        // The velocity is added whole, without a factor for the step length: it is a displacement
        // per step.
        EXPECT_FLOAT_EQ(f.s.boids[i].position[a], c.boids[i].position[a] + c.velocity[i][a])
            << c.what << ", boid " << i << ", axis " << a;
      }
    }
  }
}

// Alignment alone, worked out over all pairs: every boid takes the mean velocity of those it
// sees, boids before it already changed.
std::vector<Boid> aligned_by_brute_force(std::vector<Boid> boids, float r, float angle) {
  for (size_t i = 0; i < boids.size(); ++i) {
    // The sum starts with the boid's own velocity, so the divisor n + 1 is at least 1 even when it
    // sees nobody.
    float sum[3] = {boids[i].velocity[0], boids[i].velocity[1], boids[i].velocity[2]};
    int n = 0;
    for (size_t j = 0; j < boids.size(); ++j) {
      if (j == i || !boid_sees(boids[i], boids[j].position, r, angle)) continue;
      for (int a = 0; a < 3; ++a) sum[a] += boids[j].velocity[a];
      ++n;
    }
    // Written back at once, so later boids average the new value. The order of the boids therefore
    // matters and must match the order in flock_step.
    for (int a = 0; a < 3; ++a) boids[i].velocity[a] = sum[a] / float(n + 1);
  }
  return boids;
}

TEST(FlockStep, OneCrowdedCellFindsEveryVisibleNeighbour) {
  core::demo_srand(0);
  Envelope target[3] = {line(0, 1000), line(0, 0), line(0, 0)};
  FlockState s;
  s.boid_count = 40;
  s.grid_resolution = 1;  // one cell: every boid in one chain
  s.view_radius = 1.5f;
  s.view_angle = 1.57f;
  // In 0.01 s the target moves 1 unit, so the speed limit is 1000, far above these speeds of about
  // 1, and cannot disturb the alignment.
  s.speed_factor = 1000;
  s.align_weight = 1;
  flock_reset(s, 0, 0.01f, target);
  // Directions all round, so that each boid sees some and misses others.
  // Packed closer than the reset spreads them, so that each sees several.
  for (size_t i = 0; i < s.boids.size(); ++i) {
    const float a = float(i) * 2.4f;
    s.boids[i].position[0] = 0.9f * std::sin(float(i) * 1.7f);
    s.boids[i].position[1] = 0.9f * std::cos(float(i) * 2.3f);
    s.boids[i].position[2] = 0.9f * std::sin(float(i) * 0.7f);
    s.boids[i].velocity[0] = std::cos(a);
    s.boids[i].velocity[1] = std::sin(a);
    s.boids[i].velocity[2] = 0.3f * std::sin(3 * a);
  }
  // Worked out before the step, which overwrites the velocities it starts from.
  const std::vector<Boid> expected = aligned_by_brute_force(s.boids, 1.5f, 1.57f);
  int seen_pairs = 0;
  for (const Boid& b : s.boids) {
    for (const Boid& o : s.boids) seen_pairs += &b != &o && boid_sees(b, o.position, 1.5f, 1.57f);
  }
  // Guards against an empty test: enough ordered pairs must see each other, yet fewer than all 40
  // x 39, so that both hits and misses are exercised.
  ASSERT_GT(seen_pairs, 100);
  ASSERT_LT(seen_pairs, 40 * 39);

  flock_step(s, 0.01f);
  for (size_t i = 0; i < s.boids.size(); ++i) {
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(s.boids[i].velocity[a], expected[i].velocity[a], 1e-5f) << i << " " << a;
    }
  }
}

// The "Lots_of_Herrings" school on a straight path: its reset and its steps.
struct School {
  Envelope target[3] = {line(0, 20), line(2, 4), line(-1, -1)};
  FlockState s;

  School() {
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
  }
  void reset(float begin) {
    // The random generator is shared, so it is reseeded before each reset; otherwise two schools
    // would draw different numbers and could not be compared.
    core::demo_srand(0);
    flock_reset(s, begin, 0.01f, target);
  }
};

TEST(FlockReset, SpreadsAroundTheTargetWithStraightSpinesInsideTheBox) {
  School f;
  f.reset(0);
  const FlockState& s = f.s;
  ASSERT_EQ(s.boids.size(), 600u);
  EXPECT_EQ(s.time, 0);
  const float start[3] = {0, 2, -1};
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const Boid& b : s.boids) {
    float speed = 0;
    for (int a = 0; a < 3; ++a) {
      // 3.6 is half the leash distance of 7.2.
      EXPECT_LE(std::fabs(b.position[a] - start[a]), 3.6f + 1e-5f);
      lo[a] = std::min(lo[a], b.position[a]);
      hi[a] = std::max(hi[a], b.position[a]);
      speed += b.velocity[a] * b.velocity[a];
    }
    speed = std::sqrt(speed);
    EXPECT_GE(b.length, 1.6f * 0.9f - 1e-5f);
    EXPECT_LE(b.length, 1.6f * 1.1f + 1e-5f);
    EXPECT_GE(b.phase, 0);
    EXPECT_LE(b.phase, 3.2f);
    const float back[4] = {0, 0.33f, 0.66f, 1};
    for (int k = 0; k < 4; ++k) {
      for (int a = 0; a < 3; ++a) {
        // The spine points lie behind the head, against the velocity, at these shares of the
        // length. Dividing by the speed means that a boid reset with no velocity would fail here.
        EXPECT_NEAR(b.spine[k][a], b.position[a] - b.velocity[a] / speed * b.length * back[k],
                    1e-5f);
      }
    }
  }
  for (int a = 0; a < 3; ++a) {
    // The box leaves a margin of 2.4 around the outermost boids, twice the view radius of 1.2.
    EXPECT_FLOAT_EQ(s.bounds_min[a], lo[a] - 2.4f);
    EXPECT_FLOAT_EQ(s.bounds_max[a], hi[a] + 2.4f);
  }
  // The same seed gives the same school.
  School again;
  again.reset(0);
  EXPECT_TRUE(same_boids(f.s, again.s));
}

TEST(FlockAdvance, WholeStepsFromTheStartTimeAndNothingBackwards) {
  School f, twin;
  f.reset(8.5f);
  twin.reset(8.5f);
  const FlockState reset = f.s;
  for (float t : {0.0f, 4.0f, 8.0f, 8.499f, 8.5f}) {
    flock_advance(f.s, t, 0.01f);
    EXPECT_TRUE(same_boids(f.s, reset)) << "frame at " << t;
    EXPECT_EQ(f.s.time, 8.5f);
  }
  // Several step lengths beyond the flock time: that many whole steps in one frame.
  flock_advance(f.s, 8.5f + 0.035f, 0.01f);
  // 0.035 s holds three whole steps of 0.01 s; the remaining 0.005 s is not simulated. The twin
  // adds up its time step by step in the same way, so times and boids can be compared exactly.
  for (int i = 0; i < 3; ++i) flock_step(twin.s, twin.s.time + 0.01f);
  EXPECT_TRUE(same_boids(f.s, twin.s));
  EXPECT_EQ(f.s.time, twin.s.time);
  EXPECT_FALSE(same_boids(f.s, reset));

  const FlockState moved = f.s;
  // The flock now stands at about 8.53 s, so both requests lie in its past and must neither step
  // nor rewind it.
  flock_advance(f.s, 8.52f, 0.01f);
  flock_advance(f.s, 2, 0.01f);
  EXPECT_TRUE(same_boids(f.s, moved));
  EXPECT_EQ(f.s.time, moved.time);
}

TEST(FlockStep, SpineFollowsTheHeadAfterEveryStep) {
  School f;
  f.reset(0);
  for (int step = 0; step < 30; ++step) {
    const FlockState before = f.s;
    flock_step(f.s, f.s.time + 0.01f);
    for (size_t i = 0; i < f.s.boids.size(); ++i) {
      const Boid& b = f.s.boids[i];
      const Boid& old = before.boids[i];
      // The share of the gap that each spine point closes in one step: the distance moved by the
      // head over a third or so of the body length.
      const float f_move = std::sqrt(b.velocity[0] * b.velocity[0] + b.velocity[1] * b.velocity[1] +
                                     b.velocity[2] * b.velocity[2]) /
                           (b.length * 0.33f);
      for (int a = 0; a < 3; ++a) {
        ASSERT_EQ(b.spine[0][a], b.position[a]);
        ASSERT_FLOAT_EQ(b.position[a], old.position[a] + b.velocity[a]);
        for (int p = 1; p < 4; ++p) {
          // Points are updated from head to tail: each moves from its old place towards the
          // already updated point ahead of it. Using the old point ahead would give a different
          // curve.
          ASSERT_NEAR(b.spine[p][a],
                      old.spine[p][a] + (b.spine[p - 1][a] - old.spine[p][a]) * f_move, 1e-4f)
              << "step " << step << " boid " << i << " point " << p;
        }
      }
    }
  }
  // The school followed its target from (0, 2, -1) towards (0.6, 2.06, -1) and stayed whole.
  float centre[3] = {};
  for (const Boid& b : f.s.boids) {
    for (int a = 0; a < 3; ++a) centre[a] += b.position[a] / 600;
  }
  EXPECT_TRUE(std::isfinite(centre[0]) && std::isfinite(centre[1]) && std::isfinite(centre[2]));
  EXPECT_NEAR(centre[1], 2, 1.5f);
  EXPECT_NEAR(centre[2], -1, 1.5f);
}

TEST(FlockReset, RefusesFlocksOutsideItsLimits) {
  Envelope target[3];
  FlockState s;
  s.view_radius = 1;
  s.grid_resolution = 10;
  // Each case breaks one limit and keeps the others valid, so the throw can only come from the
  // value under test; that is why the count and the grid are restored before the next one.
  s.boid_count = 0;
  EXPECT_THROW(flock_reset(s, 0, 0.01f, target), core::DemoError);
  s.boid_count = kMaxFlockBoids + 1;
  EXPECT_THROW(flock_reset(s, 0, 0.01f, target), core::DemoError);
  s.boid_count = 10;
  s.grid_resolution = 0;
  EXPECT_THROW(flock_reset(s, 0, 0.01f, target), core::DemoError);
  s.grid_resolution = 10;
  s.view_radius = 0;
  EXPECT_THROW(flock_reset(s, 0, 0.01f, target), core::DemoError);
}

}  // namespace
}  // namespace zarvo::effects
