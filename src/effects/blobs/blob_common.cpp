// Placement, programs and material of the blob effects.
#include "effects/blobs/blob_common.h"

#include "content/envelope.h"
#include "programs/program_text.h"

namespace zarvo::effects {

namespace {
// Helpers the blob effects call while loading and drawing: one loads the model-view matrix from
// nine animated channels, the others upload a program, list light types and set the material. They
// keep no state of their own between calls.
constexpr float kDegreesPerRadian = 57.295776f;
}

void blob_place(const content::EffectInstance& slot, int32_t time_ms) {
  const float t = static_cast<float>(time_ms) * 0.001f;
  float v[9];
  for (int i = 0; i < 9; ++i) v[i] = content::envelope_evaluate(slot.channels[i], t);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // OpenGL multiplies on the right, so a vertex is scaled first, then banked, pitched, turned and
  // last moved; reordering these calls changes the placement.
  glTranslatef(-v[0], v[1], -v[2]);
  glRotatef(v[3] * kDegreesPerRadian, 0, 1, 0);
  glRotatef(v[4] * kDegreesPerRadian, 1, 0, 0);
  glRotatef(v[5] * kDegreesPerRadian, 0, 0, 1);
  glScalef(v[6], v[7], v[8]);
}

void blob_program(GLuint* name, GLenum target, const std::string& text) {
  programs::program_begin(name, target);
  programs::program_append(text.c_str());
  // Reads *name by value, so it has to come after program_begin, which gets the pointer.
  programs::program_finish(*name, target);
}

SceneLightTypes scene_light_types(const content::Scene& scene) {
  SceneLightTypes out;
  out.count = scene.light_count;
  for (int i = 0; i < scene.light_count; ++i) out.types[i] = scene.lights[i].type;
  return out;
}

void blob_material(const float diffuse[4], const float specular[4], float shininess) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

}  // namespace zarvo::effects
