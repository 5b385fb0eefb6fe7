// The soft-body effects' clock, without GL: whole 20 ms steps of the binding table's rows, the
// pulsing pressure and the turning box, and the state at a time being the same at any frame rate.
#include "effects/softbody/softbody_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/binding_table.h"
#include "tools/sample/segment_softbody.h"

namespace zarvo::effects {
namespace {

namespace lw = tools::lightwave;
using procedural::SoftBody;
using procedural::SoftParticle;

// A straight line through 0 at time 0 and `value` at `seconds`, going on at that rate.
content::Envelope ramp(float value, float seconds) {
  content::Envelope e;
  e.keys = std::shared_ptr<content::EnvelopeKey[]>(new content::EnvelopeKey[2]);
  e.key_count = 2;
  e.keys[0].next = &e.keys[1];
  e.keys[1].prev = &e.keys[0];
  e.keys[1].value = value;
  e.keys[1].time = seconds;
  e.keys[0].shape = e.keys[1].shape = content::SHAPE_LINEAR;
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_LINEAR;
  return e;
}

lw::LwoObjectDesc object_of(const std::string& file) {
  if (file == "Demo/SoftBody.lwo") return tools::sample::softbody_ball();
  if (file == "Demo/Meta.lwo") return tools::sample::softbody_meta();
  return tools::sample::softbody_drop();
}

// One slot of a table row with its body built and restarted, as the effect's setup and first
// frame leave it; the turning rows turn about all three axes.
struct BodyRun {
  content::EffectInstance slot;
  SoftBodyParams params;
  SoftBody body;
  SoftBodyClock clock;

  explicit BodyRun(const char* name) {
    const BindingRow* row = binding_row_find(name);
    EXPECT_NE(row, nullptr) << name;
    if (row == nullptr) return;
    binding_row_apply(*row, slot);
    params = softbody_params(slot);
    const lw::LwoObjectDesc o = object_of(slot.file_name);
    std::vector<float> points;
    std::vector<uint16_t> indices;
    for (const auto& p : o.points) points.insert(points.end(), p.begin(), p.end());
    for (const auto& t : o.triangles) {
      for (uint32_t c : t.corners) indices.push_back(uint16_t(c));
    }
    procedural::softbody_build(body, params.centre, params.gravity, params.scale, params.mass,
                               params.stiffness, params.damping, params.build_pressure, points,
                               indices);
    if (params.pin_first) body.particles[0].inverse_mass = 0;
    slot.channels[3] = ramp(2 * 3.14159f, 8);  // a turn in 8 s
    slot.channels[4] = ramp(3.14159f, 11);
    slot.channels[5] = ramp(-3.14159f, 13);
    softbody_restart(body, clock, params);
  }

  int32_t to(int32_t time_ms) {
    return softbody_advance(body, clock, params, slot.channels, time_ms);
  }
};

const char* const kRowNames[] = {"SoftBody", "SoftSkrzynia", "SoftBody2", "SoftBody3", "SoftBody4"};

TEST(SoftBodyRun, ParametersOfTheTableRows) {
  struct Case {
    const char* name;
    bool box, pin;
    float centre_y, scale, stiffness, run_pressure, gravity_x, dt;
  };
  const Case cases[] = {
      {"SoftBody", false, false, 1, 2.2f, 35100, 700000, 5, 0.0045f},
      {"SoftSkrzynia", true, false, 2, 1.2f, 65100, 3600000, 0, 0.0024f},
      {"SoftBody3", false, true, 4, 2.2f, 30100, 26000, -3, 0.0045f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BodyRun run(c.name);
    EXPECT_EQ(run.params.rotating_box, c.box);
    EXPECT_EQ(run.params.pin_first, c.pin);
    EXPECT_EQ(run.params.centre[1], c.centre_y);
    EXPECT_EQ(run.params.centre[2], 0);
    EXPECT_EQ(run.params.scale, c.scale);
    EXPECT_EQ(run.params.stiffness, c.stiffness);
    EXPECT_EQ(run.params.run_pressure, c.run_pressure);
    EXPECT_EQ(run.params.gravity[0], c.gravity_x);
    EXPECT_EQ(run.params.gravity[1], c.box ? -0.81f : -9.81f);
    EXPECT_EQ(run.params.dt, c.dt);
  }
}

TEST(SoftBodyRun, WholeStepsOfTwentyMilliseconds) {
  struct Frame {
    int32_t time_ms, steps_run, steps_done;
  };
  const Frame frames[] = {
      {0, 0, 0},       {19, 0, 0},    {20, 1, 1},    {59, 1, 2},    {1000, 48, 50},
      {2000, 50, 100}, {1000, 0, 50}, {1040, 2, 52}, {1040, 0, 52},
  };
  BodyRun run("SoftBody");
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.time_ms);
    EXPECT_EQ(run.to(f.time_ms), f.steps_run);
    EXPECT_EQ(run.clock.steps_done, f.steps_done);
    EXPECT_EQ(run.clock.steps_wanted, f.time_ms / 20);
  }
  BodyRun fresh("SoftBody");
  EXPECT_EQ(fresh.to(59), 2);
}

TEST(SoftBodyRun, TheFirstStepHasTheBuildPressureTheRestTheRunPressure) {
  for (const char* name : {"SoftBody", "SoftSkrzynia"}) {
    SCOPED_TRACE(name);
    BodyRun run(name);
    EXPECT_EQ(run.body.pressure, run.params.build_pressure);
    run.to(20);
    EXPECT_EQ(run.body.pressure, softbody_run_pressure(run.params, 0.02f));
    run.to(1000);
    EXPECT_EQ(run.body.pressure, softbody_run_pressure(run.params, 1.0f));
  }
  SoftBodyParams params = BodyRun("SoftSkrzynia").params;
  EXPECT_FLOAT_EQ(softbody_run_pressure(params, 0), 0.7f * 3600000);
  EXPECT_FLOAT_EQ(softbody_run_pressure(params, 3.1415927f / 2), 3600000);
  params.rotating_box = false;
  EXPECT_EQ(softbody_run_pressure(params, 3.1415927f / 2), 3600000);
  EXPECT_EQ(softbody_run_pressure(params, 0), 3600000);
}

TEST(SoftBodyRun, TheBoxIsACubeOfHalfSizeFourTurnedWithTheItem) {
  struct Case {
    float heading, pitch, bank;
  };
  const Case cases[] = {{0, 0, 0}, {90, 0, 0}, {30, 45, -60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    const core::Matrix4 r = softbody_rotation(c.heading, c.pitch, c.bank);
    float planes[6][4];
    softbody_box_planes(r, planes);
    // Points of the turned cube: just inside and just outside each face's centre.
    for (int face = 0; face < 6; ++face) {
      const float axis[3] = {face % 3 == 0 ? 1.0f : 0, face % 3 == 1 ? 1.0f : 0,
                             face % 3 == 2 ? 1.0f : 0};
      const float sign = face < 3 ? -1.0f : 1.0f;  // plane 0 (+x inward) bounds x >= -4
      for (const float depth : {3.9f, 4.1f}) {
        float local[3], p[3];
        for (int k = 0; k < 3; ++k) local[k] = sign * depth * axis[k];
        core::matrix_transform_point(r, local, p);
        bool inside = true;
        for (const auto& plane : planes) {
          inside = inside && plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] >= 0;
        }
        EXPECT_EQ(inside, depth < 4) << "face " << face;
      }
    }
  }
  // Heading 90 turns +x to -z, as the renderer's R_y does.
  float planes[6][4];
  softbody_box_planes(softbody_rotation(90, 0, 0), planes);
  EXPECT_NEAR(planes[0][2], -1, 1e-6);
  EXPECT_EQ(planes[0][3], 4);
}

TEST(SoftBodyRun, TheStateAtATimeDoesNotDependOnTheFrameRate) {
  constexpr int32_t kEnd = 10000;
  for (const char* name : kRowNames) {
    SCOPED_TRACE(name);
    BodyRun slow(name), fast(name), once(name);
    for (int frame = 0; frame * 1000 / 30 < kEnd; ++frame) slow.to(frame * 1000 / 30);
    for (int frame = 0; frame * 1000 / 60 < kEnd; ++frame) fast.to(frame * 1000 / 60);
    slow.to(kEnd);
    fast.to(kEnd);
    once.to(kEnd);
    for (const BodyRun* run : {&fast, &once}) {
      ASSERT_EQ(run->clock.steps_done, slow.clock.steps_done);
      for (size_t i = 0; i < slow.body.particles.size(); ++i) {
        const SoftParticle& a = slow.body.particles[i];
        const SoftParticle& b = run->body.particles[i];
        ASSERT_EQ(std::memcmp(a.position, b.position, sizeof a.position), 0) << i;
        ASSERT_EQ(std::memcmp(a.velocity, b.velocity, sizeof a.velocity), 0) << i;
      }
      EXPECT_EQ(run->body.pressure, slow.body.pressure);
    }
    // The body did move: the comparison is of real motion.
    float moved = 0;
    for (const SoftParticle& p : slow.body.particles) {
      moved = std::max(moved, std::fabs(p.position[1] - p.rest_position[1]));
    }
    EXPECT_GT(moved, 0.1f);
  }
}

// A minute of the turning box: the body stays in the cube as it turns (a face moving inwards may
// pass over a particle for a step, by no more than the face moves in one), stays finite and of
// bounded volume.
TEST(SoftBodyRun, TheTurningBoxHoldsTheBody) {
  BodyRun run("SoftSkrzynia");
  run.to(0);
  procedural::softbody_forces(run.body);
  const float rest_volume = run.body.volume_term;
  float outside = 0, smallest = 1e30f, largest = 0;
  bool finite = true;
  for (int32_t t = 0; t <= 60000; t += 100) {
    run.to(t);
    for (const SoftParticle& p : run.body.particles) {
      for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(p.position[k]);
      for (const auto& plane : run.body.planes) {
        outside = std::max(outside, -(plane[0] * p.position[0] + plane[1] * p.position[1] +
                                      plane[2] * p.position[2] + plane[3]));
      }
    }
    smallest = std::min(smallest, run.body.volume_term / rest_volume);
    largest = std::max(largest, run.body.volume_term / rest_volume);
  }
  EXPECT_TRUE(finite);
  // The fastest a point of the cube moves in one step: the three turn rates at the corner.
  const float turn = 2 * 3.14159f / 8 + 3.14159f / 11 + 3.14159f / 13;
  EXPECT_LT(outside, turn * 4 * std::sqrt(3.0f) * 0.02f);
  EXPECT_GT(smallest, 0.75f);
  // The pressure swells it many times over, never past the cube's 0.333 x 6 x 8^3.
  EXPECT_GT(largest, 4);
  EXPECT_LT(largest, 0.333f * 6 * 512 / rest_volume);
}

}  // namespace
}  // namespace zarvo::effects
