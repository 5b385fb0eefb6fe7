// The soft-body effects' clock. Per frame.
#include "effects/softbody/softbody_run.h"

#include <cmath>

namespace zarvo::effects {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kBoxHalfSize = 4.0f;

float seconds(int32_t ms) {
  return static_cast<float>(ms) * 0.001f;
}

}  // namespace

// Each word is read with the accessor for its type, so moving a field to another index means
// checking the type too. The two switches test differently: any nonzero param[6] turns the box on,
// while param[7] pins only when it is exactly 1.
SoftBodyParams softbody_params(const content::EffectInstance& slot) {
  const content::EffectParam* p = slot.param;
  SoftBodyParams out;
  out.rotating_box = p[6].as_int() != 0;
  out.pin_first = p[7].as_int() == 1;
  for (int k = 0; k < 3; ++k) {
    out.centre[k] = p[16 + k].as_float();
    out.gravity[k] = p[25 + k].as_float();
  }
  out.scale = p[19].as_float();
  out.mass = p[20].as_float();
  out.stiffness = p[21].as_float();
  out.damping = p[22].as_float();
  out.build_pressure = p[23].as_float();
  out.run_pressure = p[24].as_float();
  out.dt = p[28].as_float();
  return out;
}

// The sine puts the factor at 0.7 for t = 0 and between 0.4 and 1.0 later, so the pressure keeps
// its sign; one pulse lasts 2 pi, about 6.28 s.
float softbody_run_pressure(const SoftBodyParams& params, float t) {
  if (!params.rotating_box) return params.run_pressure;
  return params.run_pressure * (0.3f * std::sin(t) + 0.7f);
}

core::Matrix4 softbody_rotation(float heading, float pitch, float bank) {
  core::Matrix4 h, p, b, out;
  core::matrix_rotation(h, 0, 1, 0, heading);
  core::matrix_rotation(p, 1, 0, 0, pitch);
  core::matrix_rotation(b, 0, 0, 1, bank);
  core::matrix_multiply(out, h, p);
  // The result is also an operand here, so this relies on matrix_multiply accepting an output that
  // aliases an input.
  core::matrix_multiply(out, out, b);
  return out;
}

void softbody_box_planes(const core::Matrix4& rotation, float planes[procedural::kSoftPlanes][4]) {
  for (int i = 0; i < procedural::kSoftPlanes; ++i) {
    const float sign = i < 3 ? 1.0f : -1.0f;
    const int axis = i % 3;
    // The turned axis is the rotation's column.
    for (int k = 0; k < 3; ++k) planes[i][k] = sign * rotation.m[4 * k + axis];
    // The normals face inward, so all six offsets are +4: unturned, plane 0 is x + 4 = 0, the face
    // at x = -4.
    planes[i][3] = kBoxHalfSize;
  }
}

void softbody_restart(procedural::SoftBody& body, SoftBodyClock& clock,
                      const SoftBodyParams& params) {
  procedural::softbody_reset(body, params.gravity, params.build_pressure);
  // The faces' normals of the rest shape, which the drawing shows until the first step.
  procedural::softbody_forces(body);
  clock.steps_done = 0;
}

int32_t softbody_advance(procedural::SoftBody& body, SoftBodyClock& clock,
                         const SoftBodyParams& params, const content::Envelope channels[9],
                         int32_t time_ms) {
  // Whole steps only: 59 ms asks for 2 steps, and the third waits until 60 ms.
  clock.steps_wanted = time_ms / kSoftStepMs;
  int32_t ran = 0;
  while (clock.steps_done < clock.steps_wanted) {
    // The end of this step, not the frame's time: with 4 steps done it is 100 ms, even if the
    // frame is at 500 ms.
    const int32_t end_ms = (clock.steps_done + 1) * kSoftStepMs;
    if (params.rotating_box) {
      const float t = seconds(end_ms);
      float planes[procedural::kSoftPlanes][4];
      softbody_box_planes(
          softbody_rotation(content::envelope_evaluate(channels[3], t) * kDegreesPerRadian,
                            content::envelope_evaluate(channels[4], t) * kDegreesPerRadian,
                            content::envelope_evaluate(channels[5], t) * kDegreesPerRadian),
          planes);
      for (int i = 0; i < procedural::kSoftPlanes; ++i) {
        procedural::softbody_set_plane(body, i, planes[i]);
      }
      // The turned faces carry what they swept over: a particle left behind a face, and pushed
      // further out by the pressure, would otherwise never come back.
      procedural::softbody_push_inside(body);
    }
    procedural::softbody_forces(body);
    procedural::softbody_step(body, procedural::SOFT_STEP_HEUN, params.dt);
    // Set after the step, so each step's forces use the pressure left by the step before, and the
    // first step after a restart still runs under the build pressure.
    procedural::softbody_set_pressure(body, softbody_run_pressure(params, seconds(end_ms)));
    ++clock.steps_done;
    ++ran;
  }
  // Changes the count only when time went back: with 10 steps done and 100 ms asked, the count
  // drops to 5 while the body keeps its shape.
  clock.steps_done = clock.steps_wanted;
  return ran;
}

}  // namespace zarvo::effects
