// The soft-body effects' clock: their slot's parameter words, and how the demo time turns into
// whole simulation steps, one per 20 ms of scene time, with the pressure and, in rotating-box
// mode, the box planes that each step sees. Everything a step depends on comes from the step's
// own time, so the state at a time is the same whatever frames led there. Per frame; no GL.
#pragma once

#include <cstdint>

#include "content/effect_slot.h"
#include "core/matrix4.h"
#include "procedural/softbody.h"

namespace zarvo::effects {

// The slot's words: 6 and 7 are integers, 16 to 28 floats.
struct SoftBodyParams {
  bool rotating_box = false;  // param[6] nonzero: the box turns with the item; pressure pulses
  bool pin_first = false;     // param[7] == 1: the first particle never moves by itself
  float centre[3] = {};       // param[16..18], at build and reset
  float scale = 0;            // param[19], of the object's points
  float mass = 0;             // param[20]
  float stiffness = 0;        // param[21]
  float damping = 0;          // param[22]
  float build_pressure = 0;   // param[23], at build and reset
  float run_pressure = 0;     // param[24], after the first step
  float gravity[3] = {};      // param[25..27]
  float dt = 0;               // param[28], seconds simulated by one step
};
SoftBodyParams softbody_params(const content::EffectInstance& slot);

// Scene time that one step stands for.
constexpr int32_t kSoftStepMs = 20;

struct SoftBodyClock {
  int32_t steps_done = 0;    // since the last restart
  int32_t steps_wanted = 0;  // what the last frame's time asked for
};

// The pressure during the run at `t` seconds: pulsing between 0.4 and 1.0 of the run pressure
// in rotating-box mode, else the run pressure.
float softbody_run_pressure(const SoftBodyParams& params, float t);

// R_y(heading) x R_x(pitch) x R_z(bank), in degrees: an item's rotation as the renderer builds it.
core::Matrix4 softbody_rotation(float heading, float pitch, float bank);

// The six planes of the rotating box: a cube of half-size 4 about the body's origin, turned by
// `rotation`: plane i faces inward along +x, +y, +z, -x, -y, -z turned.
void softbody_box_planes(const core::Matrix4& rotation, float planes[procedural::kSoftPlanes][4]);

// Back to rest (reset planes, build pressure) with the forces and face normals of the rest
// shape, and no steps done.
void softbody_restart(procedural::SoftBody& body, SoftBodyClock& clock,
                      const SoftBodyParams& params);

// Runs the steps up to `time_ms` (time_ms / 20 in all), each with its forces, the Heun step and
// then the run pressure at the end of the step; in rotating-box mode each step first takes its
// planes from `channels` (heading, pitch, bank at the end of the step). A time before the last
// frame's runs nothing and counts from there. Returns the steps run.
int32_t softbody_advance(procedural::SoftBody& body, SoftBodyClock& clock,
                         const SoftBodyParams& params, const content::Envelope channels[9],
                         int32_t time_ms);

}  // namespace zarvo::effects
