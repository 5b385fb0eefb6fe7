// The clip overlay pass and its resources.
#include "render/clip_overlay.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "content/envelope.h"
#include "content/texture.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "procedural/noise.h"
#include "procedural/noise_volume.h"
#include "programs/clip_programs.h"
#include "programs/program_slots.h"
#include "render/gl_state.h"
#include "render/screen_pass.h"

namespace zarvo::render {

namespace {

using programs::kClipSetBolt;
using programs::kClipSetNoise;
using programs::kClipUnitMask;
using programs::kClipUnitNoise;
using programs::kClipUnitPicture;

// A clip may lack any envelope; `none` then stands in as the neutral value: 0 for offsets, 1 for
// alpha and scale.
float evaluate(const content::Envelope* envelope, float seconds, float none) {
  return envelope != nullptr ? content::envelope_evaluate(*envelope, seconds) : none;
}

GLenum unit(int u) {
  return static_cast<GLenum>(GL_TEXTURE0_ARB + u);
}

// Leaves unit u active. The callers bind the picture's unit 0 last, so unit 0 is the active one
// when they are done.
void bind(int u, GLenum target, GLuint texture) {
  gl::glActiveTextureARB(unit(u));
  glBindTexture(target, texture);
}

// The parameter goes to the fragment program bound at the time, so this must follow
// glBindProgramARB.
void set_alpha(float alpha) {
  const float local[4] = {alpha, 0, 0, 0};
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, programs::kClipLocalAlpha, local);
}

// State of the pass, set when the first clip is drawn.
void pass_begin(const core::DemoContext& ctx) {
  const ScreenRect r = screen_rect(ctx);
  glViewport(r.x, r.y, r.width, r.height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Maps the unit square onto the screen rectangle with y pointing up, so clip placements are
  // fractions of that rectangle: (0, 0) is its lower left corner and (1, 1) its upper right.
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, 1);
}

// Pops the two matrices pushed by pass_begin, so it may run only after it. The modelview stack is
// left as the current matrix mode.
void pass_end() {
  for (int u : {kClipUnitNoise, kClipUnitMask, kClipUnitPicture}) {
    bind(u, u == kClipUnitNoise ? GL_TEXTURE_3D : GL_TEXTURE_2D, 0);
  }
  gl_state(GLS_CLEAN);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// Common to both ways of drawing; draw_electro adds the 3D texture of the noise unit.
constexpr uint32_t kPassState = GLS_BLEND_ALPHA | GLS_DEPTH_TEST_OFF | GLS_CULL_OFF |
                                GLS_FRAGMENT_PROGRAM | gls_texture(kClipUnitPicture, GLS_TEX_2D) |
                                gls_texture(kClipUnitMask, GLS_TEX_2D);

// Corners lower left, upper left, upper right, lower right.
void draw_plain(const core::DemoContext& ctx, const core::Clip& clip, const ClipPlacement& at) {
  const bool masked = clip.mask_texture != nullptr && !clip.mask_texture->textures.empty();
  gl_state(kPassState);
  if (masked) bind(kClipUnitMask, GL_TEXTURE_2D, clip.mask_texture->textures[0]);
  bind(kClipUnitPicture, GL_TEXTURE_2D, clip.texture->textures[0]);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, masked ? ctx.clip_mask_program : ctx.clip_program);
  set_alpha(at.alpha);
  // The uv array holds left, top, right, bottom, so the lower corners take its last value.
  const float u0 = clip.uv[0], vt = clip.uv[1], u1 = clip.uv[2], vb = clip.uv[3];
  glBegin(GL_QUADS);
  glTexCoord2f(u0, vb);
  glVertex2f(at.left, at.bottom);
  glTexCoord2f(u0, vt);
  glVertex2f(at.left, at.top);
  glTexCoord2f(u1, vt);
  glVertex2f(at.right, at.top);
  glTexCoord2f(u1, vb);
  glVertex2f(at.right, at.bottom);
  glEnd();
}

// One corner of an electro quad: the picture's coordinates, the noise coordinates drifting with
// the time (p) and the bolt's coordinates.
struct ElectroCorner {
  float x, y;
  float u, v;
  float nx, ny;  // noise set: (nx, ny, p)
  float across, along;
};

void draw_electro(const core::DemoContext& ctx, const core::Clip& clip, const ClipPlacement& at) {
  gl_state(kPassState | gls_texture(kClipUnitNoise, GLS_TEX_3D));
  bind(kClipUnitNoise, GL_TEXTURE_3D, ctx.electro_noise_texture);
  bind(kClipUnitMask, GL_TEXTURE_2D, clip.mask_texture->textures[0]);
  bind(kClipUnitPicture, GL_TEXTURE_2D, clip.texture->textures[0]);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, ctx.clip_electro_program);
  set_alpha(at.alpha);
  // Both noise offsets fall with the clip's own time, q faster than p. Two seconds in, p is -1.6
  // and q is -2.912, which puts the noise y at -2.912 on the outer edges and -3.912 on the centre
  // line.
  const float p = -0.8f * at.seconds;
  const float q = 1.82f * p;
  const float u0 = clip.uv[0], vt = clip.uv[1], u1 = clip.uv[2], vb = clip.uv[3];
  // The picture is split at the centre line, so both halves need the v halfway between top and
  // bottom there. Two quads are needed because the across coordinate jumps at that line: it runs
  // from 0 at the top edge to -1 at the centre, then from 1 at the centre to 0 at the bottom edge.
  const float vm = (vt + vb) * 0.5f;
  const float l = at.left, r = at.right, cy = at.centre_y;
  // The upper half, then the lower half: the bolt runs along the centre line.
  const ElectroCorner corners[8] = {
      {l, cy, u0, vm, -1, q - 1, -1, -0.4f},   {l, at.top, u0, vt, -1, q, 0, -0.4f},
      {r, at.top, u1, vt, 1, q, 0, 0.4f},      {r, cy, u1, vm, 1, q - 1, -1, 0.4f},
      {l, at.bottom, u0, vb, -1, q, 0, -0.4f}, {l, cy, u0, vm, -1, q - 1, 1, -0.4f},
      {r, cy, u1, vm, 1, q - 1, 1, 0.4f},      {r, at.bottom, u1, vb, 1, q, 0, 0.4f},
  };
  glBegin(GL_QUADS);
  for (const ElectroCorner& c : corners) {
    gl::glMultiTexCoord2fARB(unit(kClipUnitPicture), c.u, c.v);
    // Here unit() selects a coordinate set, not a texture: set 1 carries the noise coordinates
    // although unit 1 holds the mask. The noise texture itself sits on unit 2.
    gl::glMultiTexCoord3fARB(unit(kClipSetNoise), c.nx, c.ny, p);
    gl::glMultiTexCoord2fARB(unit(kClipSetBolt), c.across, c.along);
    // The vertex call comes last because it takes the texture coordinates current at that moment.
    glVertex2f(c.x, c.y);
  }
  glEnd();
}

}  // namespace

std::optional<ClipPlacement> clip_placement(const core::Clip& clip, int64_t demo_time_ms) {
  // Both ends are inclusive: a clip from 1000 to 3000 ms is still placed at 3000, with seconds =
  // 2, and gone at 3001.
  if (demo_time_ms < int64_t(clip.start_ms) || demo_time_ms > int64_t(clip.end_ms)) {
    return std::nullopt;
  }
  ClipPlacement at;
  at.seconds = static_cast<float>(demo_time_ms - int64_t(clip.start_ms)) * 0.001f;
  const float ex = evaluate(clip.offset_x_envelope, at.seconds, 0);
  const float ey = evaluate(clip.offset_y_envelope, at.seconds, 0);
  at.alpha = evaluate(clip.alpha_envelope, at.seconds, 1);
  const float k = evaluate(clip.scale_envelope, at.seconds, 1);
  const float x = clip.rect[0], y = clip.rect[1], w = clip.rect[2], h = clip.rect[3];
  // Scaling works about the shifted centre, so a clip grows and shrinks in place. With x 0.2, w
  // 0.4, an offset of 0.1 and k 0.5, the centre is 0.5 and the edges are 0.4 and 0.6.
  const float cx = x + w / 2 + ex;
  at.centre_y = y + h / 2 + ey;
  at.left = cx - k * w / 2;
  at.right = cx + k * w / 2;
  at.bottom = at.centre_y - k * h / 2;
  at.top = at.centre_y + k * h / 2;
  return at;
}

void clip_overlay_resources_build(core::DemoContext& ctx) {
  // The old names are released before the build below overwrites them, so the function can be
  // called again to rebuild.
  for (uint32_t* name : {&ctx.clip_mask_program, &ctx.clip_electro_program, &ctx.clip_program}) {
    core::gl_names::release(core::gl_names::PROGRAM, *name);
  }
  core::gl_names::release(core::gl_names::TEXTURE, ctx.electro_noise_texture);
  programs::clip_programs_build(&ctx.clip_mask_program, &ctx.clip_electro_program,
                                &ctx.clip_program);
  procedural::noise_init();
  const std::vector<uint8_t> volume = procedural::electro_noise_volume();
  ctx.electro_noise_texture = content::volume_texture_create(
      volume.data(), procedural::kElectroNoiseWidth, procedural::kElectroNoiseHeight,
      procedural::kElectroNoiseDepth, ctx.texture_settings.anisotropy);
}

void clip_overlay_pass(core::DemoContext& ctx, int64_t demo_time_ms) {
  bool begun = false;
  GLboolean lighting = GL_FALSE;
  // Clips are drawn in array order, so a later one blends over those before it.
  for (int i = 0; i < ctx.clip_count; ++i) {
    const core::Clip& clip = ctx.clips[i];
    if (clip.texture == nullptr || clip.texture->textures.empty()) continue;
    const std::optional<ClipPlacement> at = clip_placement(clip, demo_time_ms);
    if (!at) continue;
    if (!begun) {
      // Must be read before pass_begin, which switches lighting off. Waiting for the first visible
      // clip leaves the GL state untouched in frames that show none.
      lighting = glIsEnabled(GL_LIGHTING);
      pass_begin(ctx);
      begun = true;
    }
    const bool masked = clip.mask_texture != nullptr && !clip.mask_texture->textures.empty();
    if (clip.electro == 1 && masked) {
      // An electro clip without a usable mask falls through to the plain drawing, and an electro
      // value above 1 draws nothing here.
      draw_electro(ctx, clip, *at);
    } else if (clip.electro <= 1) {
      draw_plain(ctx, clip, *at);
    }
  }
  // Without a visible clip nothing was pushed, so pass_end must not pop.
  if (!begun) return;
  pass_end();
  if (lighting) glEnable(GL_LIGHTING);
}

}  // namespace zarvo::render
