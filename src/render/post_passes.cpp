#include "render/post_passes.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "content/envelope.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "programs/post_resources.h"
#include "programs/program_slots.h"
#include "render/color_matrix.h"
#include "render/gl_state.h"
#include "render/glow_mask.h"

namespace zarvo::render {

using namespace programs;  // the GPU slots

namespace {

// Every screen pass draws with the depth test off over a quad whose winding nothing checks.
constexpr uint32_t kScreenState =
    GLS_DEPTH_TEST_OFF | GLS_CULL_OFF | gls_texture(kDofUnitFrame, GLS_TEX_2D);

bool nv_dialect(const core::DemoContext& ctx) {
  return ctx.caps->found(core::CAP_NV_FRAGMENT_PROGRAM);
}

uint32_t fragment_program_state(const core::DemoContext& ctx) {
  return nv_dialect(ctx) ? GLS_FRAGMENT_PROGRAM_NV : GLS_FRAGMENT_PROGRAM;
}

// Binds a post program of the run's dialect.
void bind_program(const core::DemoContext& ctx, GLuint program) {
  if (nv_dialect(ctx)) {
    gl::glBindProgramNV(GL_FRAGMENT_PROGRAM_NV, program);
  } else {
    gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
  }
}
// Sets parameter `local` (ARB) or `name` (NV) of the bound post program.
void set_parameter(const core::DemoContext& ctx, GLuint program, int local, const char* name,
                   const float value[4]) {
  if (nv_dialect(ctx)) {
    gl::glProgramNamedParameter4fvNV(program, static_cast<GLsizei>(std::strlen(name)),
                                     reinterpret_cast<const GLubyte*>(name), value);
  } else {
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(local), value);
  }
}

// The shared post textures, large enough for the picture as it is now; none when no scene that
// needs them was prepared (a pass then draws nothing).
PostResources* post(core::DemoContext& ctx) {
  PostResources* r = ctx.post.get();
  if (r == nullptr || r->screen_texture == 0) return nullptr;
  post_textures_fit(*r, ctx.width, ctx.height);
  frame_textures_fit(*r, ctx.width, ctx.height);
  return r;
}

// Copies the lower-left `width` x `height` pixels of the picture rectangle into the 2D texture
// bound to the active unit, at its corner.
void copy_picture(const ScreenRect& rect, int32_t width, int32_t height) {
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.x, rect.y, width, height);
}

// The filter of the 2D texture bound to the active unit. The screen copies are sampled with
// GL_LINEAR, as made, where a lookup falls between texels (the shrinking and enlarging of the
// glow mask and its small blur); the passes whose lookups sit on texel centres (the colour
// matrix) or a blur's taps whose exact placement between texels does not show (the
// depth-of-field blur and the glow's full-size blur) take GL_NEAREST, which a software rasteriser
// samples several times faster, and set GL_LINEAR back for the next user of the texture.
void filter(GLint mode) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
}

float evaluate(const content::Envelope& e, int32_t time_ms) {
  return content::envelope_evaluate(e, static_cast<float>(time_ms) * 0.001f);
}

// The tap spacing of the glow's full-size vertical blur, in texture coordinates.
constexpr float kGlowDownSpacing = 0.04f;

// Tap offsets of the depth-of-field blur for a picture 640 pixels wide; they scale with the
// width. The taps spread around the centre on two rings.
constexpr float kDofTaps[kDofTapCount][2] = {{-0.000084f, -0.000005f}, {-0.000048f, -0.000069f},
                                             {0.000023f, 0.000081f},   {0.000078f, 0.000033f},
                                             {0.000073f, -0.000073f},  {0.000014f, -0.000014f},
                                             {-0.000056f, 0.000056f},  {0, 0.000036f},
                                             {-0.000036f, -0.00001f},  {0.000036f, -0.00001f}};

// The last step of the small-size glow, with the blurred mask in the alpha of the lower-left
// (small_s, small_t) of the texture bound to unit 0: one pass that enlarges it by a lookup and
// blends its light onto the frame. The same smooth mask as blurring at every pixel of the
// enlargement (all are linear filters of the small mask, the blurs many texels wide), for 1/ds^2
// of the twelve-tap work, which dominates a software rasteriser's frame.
void glow_light(const core::DemoContext& ctx, const PostResources& res,
                const content::SceneRenderSettings& r, float small_s, float small_t) {
  gl_state(kScreenState | GLS_DEPTH_WRITE_OFF | fragment_program_state(ctx) |
           (r.glow_mode == 2 ? GLS_BLEND_ONE_SRC_ALPHA : GLS_BLEND_ONE));
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, res.glow_light_program);
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, kGlowLocalColor, r.glow_color);
  screen_quad(1, 1, small_s, small_t);
}

// Clears the window rectangle (x0, y0) to (x1, y1), exclusive, when it is not empty. The
// scissor test is on.
void clear_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x1 <= x0 || y1 <= y0) return;
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glClear(GL_COLOR_BUFFER_BIT);
}

// glow_light limited to the glow's area of the picture `rect`: where the enlarged mask is 0 the
// light adds nothing (mode 1) or leaves black (mode 2, cleared here), so only the area is drawn.
// The picture's colours are in the window's colour buffer, which is bound.
void glow_light_in(const core::DemoContext& ctx, const PostResources& res,
                   const content::SceneRenderSettings& r, const ScreenRect& rect,
                   const GlowArea& area, float small_s, float small_t) {
  glEnable(GL_SCISSOR_TEST);
  if (r.glow_mode == 2) {
    glClearColor(0, 0, 0, 0);
    // Black beneath, above, left and right of the area; all of the picture when it is empty.
    const int32_t x0 = rect.x + area.x, y0 = rect.y + area.y;
    const int32_t x1 = x0 + area.width, y1 = area.width > 0 ? y0 + area.height : y0;
    const int32_t right = rect.x + rect.width, top = rect.y + rect.height;
    clear_rect(rect.x, rect.y, right, area.width > 0 ? y0 : top);
    clear_rect(rect.x, y1, right, area.width > 0 ? top : y1);
    clear_rect(rect.x, y0, x0, y1);
    clear_rect(x1, y0, right, y1);
  }
  if (area.width > 0) {
    glScissor(rect.x + area.x, rect.y + area.y, area.width, area.height);
    glow_light(ctx, res, r, small_s, small_t);
  }
  glDisable(GL_SCISSOR_TEST);
}

PFNGLBINDFRAMEBUFFERPROC bind_framebuffer() {
  return reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(gl::wglGetPbufferDCARB);
}

// The small-size glow: the picture read back, its alpha shrunk ds times and blurred across and
// down on the processor, and the light of the blurred mask, uploaded into the screen texture,
// blended onto the frame.
void glow_small(const core::DemoContext& ctx, const PostResources& res,
                const content::SceneRenderSettings& r, const ScreenRect& rect, int32_t ds) {
  const float s = static_cast<float>(rect.width) / static_cast<float>(res.screen_width);
  const float t = static_cast<float>(rect.height) / static_cast<float>(res.screen_height);
  const float small_s = s / static_cast<float>(ds), small_t = t / static_cast<float>(ds);
  const int32_t small_w = std::max(rect.width / ds, 1), small_h = std::max(rect.height / ds, 1);
  static std::vector<uint8_t> picture;
  static GlowMask mask, across, down;
  picture.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
  // The whole picture as RGBA, the frame texture's own layout: where the frame is drawn into
  // it, the read is a plain copy.
  glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
  glow_mask_shrink(picture.data(), rect.width, rect.height, ds, small_w, small_h, mask);
  // The programs' spacings in texels: 0.01 across and 0.04 / ds down, in texture coordinates,
  // per tenth of their tap offsets.
  glow_mask_blur(mask, false, 0.001f * static_cast<float>(res.screen_width), across);
  glow_mask_blur(
      across, true,
      kGlowDownSpacing * 0.1f / static_cast<float>(ds) * static_cast<float>(res.screen_height),
      down);

  // With a border of 0 past the far edges, which the enlarging lookups reach into.
  static std::vector<uint8_t> upload;
  const int32_t upload_w = std::min(small_w + 2, res.screen_width);
  const int32_t upload_h = std::min(small_h + 2, res.screen_height);
  upload.assign(static_cast<size_t>(upload_w) * static_cast<size_t>(upload_h), 0);
  for (int32_t y = 0; y < small_h && y < upload_h; ++y) {
    std::memcpy(&upload[static_cast<size_t>(y) * static_cast<size_t>(upload_w)],
                &down.texels[static_cast<size_t>(y) * static_cast<size_t>(small_w)],
                static_cast<size_t>(std::min(small_w, upload_w)));
  }
  const GlowArea area =
      glow_area(upload.data(), upload_w, upload_h, upload_w, ds, rect.width, rect.height);
  glBindTexture(GL_TEXTURE_2D, res.screen_texture);
  // Only the light reads the mask, and it is drawn only over the glow's area.
  if (area.width > 0) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Alpha alone: the light takes only the mask's alpha.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, upload_w, upload_h, GL_ALPHA, GL_UNSIGNED_BYTE,
                    upload.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  glow_light_in(ctx, res, r, rect, area, small_s, small_t);
}

}  // namespace

GlowRegion glow_region(int32_t width, int32_t height, int32_t downsample) {
  const int32_t ds = std::max(downsample, 1);
  return {std::min(width, width / ds + 64), std::min(height, height / ds + 64)};
}

GlowArea glow_area(const uint8_t* alpha, int32_t mask_width, int32_t mask_height, int32_t stride,
                   int32_t downsample, int32_t width, int32_t height) {
  int32_t bx0 = mask_width, by0 = mask_height, bx1 = -1, by1 = -1;  // texels not 0, inclusive
  for (int32_t y = 0; y < mask_height; ++y) {
    const uint8_t* row = alpha + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < mask_width; ++x) {
      if (row[x] == 0) continue;
      bx0 = std::min(bx0, x);
      bx1 = std::max(bx1, x);
      by0 = std::min(by0, y);
      by1 = std::max(by1, y);
    }
  }
  if (bx1 < 0) return {};
  // Pixel p looks up texel coordinate (p + 0.5) / ds - 0.5 and blends texels floor of it and the
  // next: it touches texel b from p = ds (b - 0.5) - 0.5 up to ds (b + 1.5) - 0.5, exclusive.
  const float ds = static_cast<float>(std::max(downsample, 1));
  const auto first = [ds](int32_t b) {
    return static_cast<int32_t>(std::floor(ds * (static_cast<float>(b) - 0.5f) - 0.5f)) - 1;
  };
  const auto end = [ds](int32_t b) {
    return static_cast<int32_t>(std::ceil(ds * (static_cast<float>(b) + 1.5f) - 0.5f)) + 1;
  };
  const int32_t x0 = std::clamp(first(bx0), 0, width), x1 = std::clamp(end(bx1), 0, width);
  const int32_t y0 = std::clamp(first(by0), 0, height), y1 = std::clamp(end(by1), 0, height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

void glow_pass(core::DemoContext& ctx, content::Scene& scene) {
  const content::SceneRenderSettings& r = scene.render;
  PostResources* resources = r.glow_mode != 0 ? post(ctx) : nullptr;
  if (resources == nullptr || resources->glow_blur_h_program == 0) return;
  const PostResources& res = *resources;
  const ScreenRect rect = screen_rect(ctx);
  const int32_t ds = std::max<int32_t>(r.glow_downsample, 1);
  const float s = static_cast<float>(rect.width) / static_cast<float>(res.screen_width);
  const float t = static_cast<float>(rect.height) / static_cast<float>(res.screen_height);
  const float shrink = 2.0f / static_cast<float>(ds) - 1;
  const GlowRegion region = glow_region(rect.width, rect.height, ds);
  const float small_s = s / static_cast<float>(ds), small_t = t / static_cast<float>(ds);

  screen_frame_begin(true);
  gl_state(kScreenState | GLS_DEPTH_WRITE_OFF);
  if (ds > 1 && res.glow_light_program != 0) {
    glow_small(ctx, res, r, rect, ds);
  } else {
    glBindTexture(GL_TEXTURE_2D, res.screen_texture);
    copy_picture(rect, rect.width, rect.height);
    // The mask alone, shrunk into the lower-left corner over a cleared alpha: the colours stay.
    // Only the region that is copied back needs the clear; every later pass writes the rest.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, region.width, region.height);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    screen_quad(shrink, shrink, s, t);
    copy_picture(rect, region.width, region.height);

    // Horizontal blur of the small mask, enlarged over the whole picture; then the vertical
    // blur over the whole picture, and the mask applied to the frame.
    gl_state(kScreenState | GLS_DEPTH_WRITE_OFF | fragment_program_state(ctx));
    bind_program(ctx, res.glow_blur_h_program);
    screen_quad(1, 1, small_s, small_t);
    copy_picture(rect, rect.width, rect.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    filter(GL_NEAREST);
    const float m = r.glow_mode == 2 ? 1.0f : 0.0f;
    const float mult[4] = {m, m, m, m};
    bind_program(ctx, res.glow_blur_v_program);
    set_parameter(ctx, res.glow_blur_v_program, kGlowLocalMult, "mult", mult);
    set_parameter(ctx, res.glow_blur_v_program, kGlowLocalColor, "glow_color", r.glow_color);
    screen_quad(1, 1, s, t);
    filter(GL_LINEAR);
  }

  gl_state(GLS_CLEAN);
  screen_frame_end();
}

namespace {

// The window's framebuffer while the depth image is drawn into its own; -1 when it is drawn in
// the window.
GLint g_dof_window = -1;

PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture() {
  return reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(gl::wglBindTexImageARB);
}
PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer() {
  return reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(gl::wglSetPbufferAttribARB);
}

// Binds `framebuffer` (made when it is 0 or not live) with `colour` and the shared depth buffer,
// both the picture's size, as its buffers. False, with `window` bound again, when the driver
// has no framebuffer objects or cannot draw into them.
bool framebuffer_ready(PostResources& res, GLuint& framebuffer, GLuint colour, GLint window) {
  if (gl::wglCreatePbufferARB == nullptr || gl::wglSetPbufferAttribARB == nullptr ||
      gl::glGenRenderbuffers == nullptr || gl::glCheckFramebufferStatus == nullptr || colour == 0) {
    return false;
  }
  namespace names = core::gl_names;
  if (!names::owns(names::RENDERBUFFER, res.dof_depth_buffer)) {
    res.dof_depth_buffer = names::renderbuffer();
    res.dof_depth_width = res.dof_depth_height = 0;
  }
  if (res.dof_depth_width != res.frame_width || res.dof_depth_height != res.frame_height) {
    // New, or the picture changed size.
    gl::glBindRenderbuffer(GL_RENDERBUFFER, res.dof_depth_buffer);
    gl::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, res.frame_width,
                              res.frame_height);
    gl::glBindRenderbuffer(GL_RENDERBUFFER, 0);
    res.dof_depth_width = res.frame_width;
    res.dof_depth_height = res.frame_height;
  }
  if (!names::owns(names::FRAMEBUFFER, framebuffer)) framebuffer = names::framebuffer();
  bind_framebuffer()(GL_FRAMEBUFFER, framebuffer);
  // Attached every time: a texture may have been made again since the last frame (a new scene's
  // resources).
  framebuffer_renderbuffer()(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                             res.dof_depth_buffer);
  framebuffer_texture()(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  if (gl::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  bind_framebuffer()(GL_FRAMEBUFFER, static_cast<GLuint>(window));
  return false;
}

// The window's framebuffer while the frame is drawn into the frame texture; -1 when the frame is
// drawn in the window.
GLint g_frame_window = -1;

// The frame's source for the last pass, bound to the active unit, and the texture coordinates of
// the picture's far corner in it: where the frame was drawn into the frame texture, the window is
// bound again for the pass to draw into (with the backdrop outside the picture, which the main
// pass's clear gave it) and that texture is the source. Otherwise the picture is copied: into the
// frame texture when `beside_depth` (the depth-of-field blur reads it with the coordinates of its
// depth image, which has the same size), else into the screen texture.
ScreenCoords frame_source(const core::DemoContext& ctx, PostResources& res, const ScreenRect& rect,
                          bool beside_depth) {
  if (g_frame_window < 0) {
    if (beside_depth) programs::frame_texture_require(res);
    glBindTexture(GL_TEXTURE_2D, beside_depth ? res.frame_texture : res.screen_texture);
    copy_picture(rect, rect.width, rect.height);
    if (beside_depth) return {};
    return {static_cast<float>(rect.width) / static_cast<float>(res.screen_width),
            static_cast<float>(rect.height) / static_cast<float>(res.screen_height)};
  }
  glDisable(GL_SCISSOR_TEST);
  bind_framebuffer()(GL_FRAMEBUFFER, static_cast<GLuint>(g_frame_window));
  g_frame_window = -1;
  if (ctx.client_width > rect.width || ctx.client_height > rect.height) {
    const float* b = ctx.current_scene->backdrop_color;
    glClearColor(b[0], b[1], b[2], 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.width, 0, std::max(ctx.client_width - rect.width, 0), ctx.client_height);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, rect.height, ctx.client_width, std::max(ctx.client_height - rect.height, 0));
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  glBindTexture(GL_TEXTURE_2D, res.frame_texture);
  return {};
}

}  // namespace

void frame_image_begin(core::DemoContext& ctx, bool dof) {
  g_frame_window = -1;
  const content::SceneRenderSettings& r = ctx.current_scene->render;
  const bool graded =
      !r.color_ops.empty() && r.color_program != 0 && (ctx.post_passes & core::POST_COLOR_MATRIX);
  PostResources* res = post(ctx);
  if (res == nullptr || !(dof ? res->dof_texture != 0 : graded)) return;
  const ScreenRect rect = screen_rect(ctx);
  if (rect.x != 0 || rect.y != 0) return;
  GLint window = 0, sample_buffers = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
  if (sample_buffers != 0) return;
  programs::frame_texture_require(*res);
  if (!framebuffer_ready(*res, res->frame_framebuffer, res->frame_texture, window)) return;
  g_frame_window = window;
}

void frame_image_end(core::DemoContext& ctx) {
  if (g_frame_window < 0) return;
  PostResources& res = *ctx.post;
  const ScreenRect rect = screen_rect(ctx);
  const GLuint frame = res.frame_framebuffer;
  frame_source(ctx, res, rect, false);  // the window bound again
  bind_framebuffer()(GL_READ_FRAMEBUFFER, frame);
  gl::glBlitFramebuffer(0, 0, rect.width, rect.height, 0, 0, rect.width, rect.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
  GLint window = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  bind_framebuffer()(GL_FRAMEBUFFER, static_cast<GLuint>(window));
}

void dof_image_begin(core::DemoContext& ctx) {
  g_dof_window = -1;
  PostResources* res = post(ctx);
  if (res == nullptr || res->dof_texture == 0) return;
  GLint window = 0, sample_buffers = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
  // A multisampled window smooths the image's edges; drawn elsewhere it would differ.
  if (sample_buffers != 0 ||
      !framebuffer_ready(*res, res->dof_framebuffer, res->dof_texture, window)) {
    return;
  }
  g_dof_window = window;
  glViewport(0, 0, ctx.width, ctx.height);  // the texture is the picture
}

void dof_capture(core::DemoContext& ctx) {
  const ScreenRect rect = screen_rect(ctx);
  if (g_dof_window >= 0) {
    glDisable(GL_SCISSOR_TEST);
    bind_framebuffer()(GL_FRAMEBUFFER, static_cast<GLuint>(g_dof_window));
    glViewport(rect.x, rect.y, rect.width, rect.height);
    g_dof_window = -1;
    return;
  }
  const PostResources* resources = post(ctx);
  if (resources == nullptr || resources->dof_texture == 0) return;
  const PostResources& res = *resources;
  gl_state(gls_texture(kDofUnitFrame, GLS_TEX_2D));
  glBindTexture(GL_TEXTURE_2D, res.dof_texture);
  copy_picture(rect, rect.width, rect.height);
  gl_state(GLS_CLEAN);
}

bool dof_blur_pass(core::DemoContext& ctx, content::Scene& scene, int32_t time_ms) {
  const content::SceneCamera& camera = *ctx.current_camera;
  PostResources* resources = post(ctx);
  if (resources == nullptr || resources->dof_texture == 0) return false;
  PostResources& res = *resources;
  const ScreenRect rect = screen_rect(ctx);
  // The colour matrix reads the blurred frame: applied to the blur's result in the same pass, it
  // saves a copy of the frame and a full-screen pass.
  const bool graded = !scene.render.color_ops.empty() && res.dof_color_program != 0 &&
                      (ctx.post_passes & core::POST_COLOR_MATRIX);
  screen_frame_begin(!graded);
  gl_state(kScreenState | gls_texture(kDofUnitDepth, GLS_TEX_2D) | GLS_FRAGMENT_PROGRAM);
  const ScreenCoords corner = frame_source(ctx, res, rect, true);
  filter(GL_NEAREST);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + kDofUnitDepth);
  glBindTexture(GL_TEXTURE_2D, res.dof_texture);
  filter(GL_NEAREST);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + kDofUnitFrame);

  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB,
                       graded ? res.dof_color_program : res.dof_blur_program);
  if (graded) {
    const core::Matrix4 m = color_matrix_build(scene.render.color_ops, time_ms);
    for (int row = 0; row < 3; ++row) {
      gl::glProgramLocalParameter4fvARB(
          GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(kDofLocalColorRows + row), &m.m[4 * row]);
    }
  }
  // The offsets are in the coordinates of the screen texture, which is larger than the picture:
  // in those of the picture-sized textures the taps land on the same texels.
  const float e = static_cast<float>(rect.width) * 0.0015625f;
  const float ex = e * static_cast<float>(res.screen_width) / static_cast<float>(res.frame_width);
  const float ey = e * static_cast<float>(res.screen_height) / static_cast<float>(res.frame_height);
  for (int i = 0; i < kDofTapCount; ++i) {
    const float tap[4] = {kDofTaps[i][0] * ex, kDofTaps[i][1] * ey, 0, 0};
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB,
                                      static_cast<GLuint>(kDofLocalTaps + i), tap);
  }
  const float coc = scene.render.dof_coc;
  const float coc4[4] = {coc, coc, coc, coc};
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, kDofLocalCoc, coc4);
  const float fstop = camera.lens_fstop_envelope ? evaluate(*camera.lens_fstop_envelope, time_ms)
                                                 : camera.lens_fstop;
  const float fstop4[4] = {fstop, fstop, fstop, fstop};
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, kDofLocalFstop, fstop4);
  screen_quad(corner);
  filter(GL_LINEAR);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + kDofUnitDepth);
  filter(GL_LINEAR);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + kDofUnitFrame);

  gl_state(GLS_CLEAN);
  if (!graded) screen_frame_end();
  return graded;
}

void color_matrix_pass(core::DemoContext& ctx, content::Scene& scene, int32_t time_ms) {
  const content::SceneRenderSettings& r = scene.render;
  PostResources* resources = r.color_ops.empty() ? nullptr : post(ctx);
  if (resources == nullptr || r.color_program == 0) return;
  PostResources& res = *resources;
  const ScreenRect rect = screen_rect(ctx);
  screen_frame_begin(false);
  gl_state(kScreenState | fragment_program_state(ctx));
  const ScreenCoords corner = frame_source(ctx, res, rect, false);

  const core::Matrix4 m = color_matrix_build(r.color_ops, time_ms);
  bind_program(ctx, r.color_program);
  static constexpr const char* kRowNames[3] = {"m1", "m2", "m3"};
  for (int row = 0; row < 3; ++row) {
    set_parameter(ctx, r.color_program, kColorLocalRows + row, kRowNames[row], &m.m[4 * row]);
  }
  filter(GL_NEAREST);
  screen_quad(corner);
  filter(GL_LINEAR);
  gl_state(GLS_CLEAN);
}

}  // namespace zarvo::render
