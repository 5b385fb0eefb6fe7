// The wave-deformed objects: the model and its programs at set-up, the placed and rippled model
// per frame.
#include "effects/waves/waves.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "content/scene.h"
#include "core/demo_random.h"
#include "core/gl_ext.h"
#include "effects/deform/deformed_model.h"
#include "programs/program_slots.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

struct WaveObject {
  content::SceneItem model;  // the private copy, with its wave programs
};

void wave_setup(content::Scene& scene, content::EffectInstance& slot) {
  core::demo_srand(0);
  WaveObject& wave = effect_state_create<WaveObject>(slot);
  deformed_model_load(scene, slot.file_name, wave_kind(slot.param[0].as_int()), wave.model);
}

void wave_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  const WaveObject& wave = effect_state<WaveObject>(slot);
  slot.restart = 0;  // nothing of it keeps time
  const float t = static_cast<float>(time_ms) * 0.001f;
  const float phase = wave_phase(slot, time_ms);
  float c[9];
  for (int i = 0; i < 9; ++i) c[i] = content::envelope_evaluate(slot.channels[i], t);
  render::texture_units_reset(ctx);

  // The null item's place: the world frame's half turn folded into the position, then heading,
  // pitch and bank, then the scale as it stands (0 collapses the model).
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(-c[0], c[1], -c[2]);
  glRotatef(c[3] * kDegreesPerRadian, 0, 1, 0);
  glRotatef(c[4] * kDegreesPerRadian, 1, 0, 0);
  glRotatef(c[5] * kDegreesPerRadian, 0, 0, 1);
  glScalef(c[6], c[7], c[8]);

  const float phase4[4] = {-phase, -phase, -phase, -phase};
  const content::LoadedObject& object = *wave.model.object;
  for (const content::SurfaceBinding& binding : wave.model.surfaces) {
    deformed_surface_begin(ctx, object, binding, time_ms);
    gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kWaveLocalSine,
                                      programs::kWaveSineTaylor);
    gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kWaveLocalCosine,
                                      programs::kWaveCosineTaylor);
    gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kWaveLocalPhase, phase4);
    deformed_surface_draw(*binding.mesh);
    deformed_surface_end(ctx, object, *binding.mesh);
  }
  render::texture_units_reset(ctx);
  glPopMatrix();
}

}  // namespace

const EffectFamily kWaveFamily = {content::EFFECT_IN_OBJECT_PASS, wave_setup, wave_frame};

programs::Deformation wave_kind(int32_t param0) {
  return param0 == 4 ? programs::Deformation::wave_fast : programs::Deformation::wave_slow;
}

const content::SceneItem& wave_model(content::EffectInstance& slot) {
  return effect_state<WaveObject>(slot).model;
}

float wave_phase(const content::EffectInstance& slot, int32_t time_ms) {
  return static_cast<float>(time_ms) * 0.001f * slot.param[16].as_float();
}

}  // namespace zarvo::effects
