// The full-screen picture effect.
#include "effects/picture/picture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "content/scene.h"
#include "content/texture.h"
#include "render/gl_state.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

struct PictureState {
  content::TextureEntry image;  // one still image: the slot's file
};

void picture_setup(content::Scene& scene, content::EffectInstance& slot) {
  const core::DemoContext& ctx = *scene.settings;
  PictureState& state = effect_state_create<PictureState>(slot);
  static_assert(sizeof state.image.prefix >= sizeof slot.file_name);
  std::memcpy(state.image.prefix, slot.file_name, sizeof slot.file_name);
  content::texture_load(state.image, ctx.texture_settings);
  glBindTexture(GL_TEXTURE_2D, state.image.textures[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (ctx.texture_settings.anisotropy != 0) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    static_cast<float>(ctx.texture_settings.anisotropy));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The top three quarters of the picture over the whole viewport; the camera's projection stays.
void picture_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t) {
  const PictureState& state = effect_state<PictureState>(slot);
  slot.restart = 0;  // nothing of this effect moves
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  render::gl_state(render::gls_texture(0, render::GLS_TEX_2D));
  glBindTexture(GL_TEXTURE_2D, state.image.textures[0]);
  glColor4f(1, 1, 1, 1);
  // The loading bar leaves fixed-function lighting on for the first frame of playback, which would
  // light this quad instead of showing the picture as it is; nothing else draws with it.
  glDisable(GL_LIGHTING);
  // Top-left, top-right, bottom-right, bottom-left: clockwise, a front face.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(1, 0.25f);
  glVertex2f(1, -1);
  glTexCoord2f(0, 0.25f);
  glVertex2f(-1, -1);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  render::texture_units_reset(ctx);
  render::gl_state(render::GLS_CLEAN);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

const EffectFamily kPictureFamily = {content::EFFECT_IN_OBJECT_PASS, picture_setup, picture_frame};

}  // namespace zarvo::effects
