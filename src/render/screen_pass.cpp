// The common frame of the screen-space passes and effects.
#include "render/screen_pass.h"

#include <GL/gl.h>

#include <algorithm>

#include "programs/post_resources.h"
#include "render/gl_state.h"

namespace zarvo::render {

ScreenRect screen_rect(const core::DemoContext& ctx) {
  return {(ctx.client_width - ctx.width) / 2, (ctx.client_height - ctx.height) / 2, ctx.width,
          ctx.height};
}

ScreenCoords screen_coords(const core::DemoContext& ctx) {
  const content::SceneRenderSettings& r = ctx.current_scene->render;
  ScreenCoords c;
  if (r.post_width > 0) c.u = static_cast<float>(ctx.width) / static_cast<float>(r.post_width);
  if (r.post_height > 0) c.v = static_cast<float>(ctx.height) / static_cast<float>(r.post_height);
  return c;
}

void screen_frame_begin(bool push) {
  // The quads take the current colour: lit, they would take the material's instead, and the
  // loading bar leaves lighting on for the first frame after loading.
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  if (push) glPushMatrix();
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  if (push) glPushMatrix();
  glLoadIdentity();
}

void screen_frame_end() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void screen_pass_begin(const core::DemoContext& ctx, uint32_t extra) {
  screen_frame_begin(true);
  // The quad is drawn whatever its winding: culling plays no part in a full-screen copy.
  gl_state(GLS_DEPTH_TEST_OFF | GLS_CULL_OFF | gls_texture(0, GLS_TEX_2D) | extra);
  glBindTexture(GL_TEXTURE_2D, ctx.post->screen_texture);
}

void screen_copy(const core::DemoContext& ctx) {
  const ScreenRect r = screen_rect(ctx);
  // A window larger than the screen the texture was sized for copies what fits.
  const int32_t w = std::min(r.width, ctx.post->screen_width);
  const int32_t h = std::min(r.height, ctx.post->screen_height);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.x, r.y, w, h);
}

void screen_quad(float x1, float y1, float s1, float t1) {
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(s1, 0);
  glVertex2f(x1, -1);
  glTexCoord2f(s1, t1);
  glVertex2f(x1, y1);
  glTexCoord2f(0, t1);
  glVertex2f(-1, y1);
  glEnd();
}

void screen_pass_end() {
  glBindTexture(GL_TEXTURE_2D, 0);
  gl_state(GLS_CLEAN);
  screen_frame_end();
}

}  // namespace zarvo::render
