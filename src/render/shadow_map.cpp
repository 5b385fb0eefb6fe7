// The shadow pass, the shadow camera and the main pass's shadow parameters. Per frame.
#include "render/shadow_map.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "content/envelope.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "programs/post_resources.h"
#include "programs/program_slots.h"
#include "render/gl_state.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"

namespace zarvo::render {

using namespace programs;  // the GPU slots

namespace {

namespace names = core::gl_names;

// The pbuffer entry points hold, on this platform, the framebuffer-object functions that do their
// job (the extension loader's table of equivalents): typed here, where they are called.
template <typename F>
F equivalent(gl::Proc proc) {
  return reinterpret_cast<F>(proc);
}
PFNGLBINDFRAMEBUFFERPROC bind_framebuffer() {
  return equivalent<PFNGLBINDFRAMEBUFFERPROC>(gl::wglGetPbufferDCARB);
}
PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture() {
  return equivalent<PFNGLFRAMEBUFFERTEXTURE2DPROC>(gl::wglBindTexImageARB);
}
PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer() {
  return equivalent<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(gl::wglSetPbufferAttribARB);
}

float evaluate(const content::Envelope& e, int32_t time_ms) {
  return content::envelope_evaluate(e, static_cast<float>(time_ms) * 0.001f);
}

// The hints an off-screen buffer's own context would have had: everything as fast as it goes.
constexpr GLenum kHints[] = {GL_PERSPECTIVE_CORRECTION_HINT, GL_TEXTURE_COMPRESSION_HINT_ARB,
                             GL_GENERATE_MIPMAP_HINT_SGIS};
constexpr int kHintCount = sizeof kHints / sizeof kHints[0];

// The window's state that the shadow pass replaces, given back at its end.
struct WindowState {
  GLint framebuffer = 0;
  GLint viewport[4] = {};
  GLfloat clear_color[4] = {};
  GLint hints[kHintCount] = {};
};

// Makes the shadow buffer when the owner holds none: at the first shadow pass of a run, and again
// after every name was released (a new context, in the tests).
void shadow_buffer_make(core::DemoContext& ctx) {
  if (names::owns(names::FRAMEBUFFER, ctx.shadow_framebuffer) &&
      names::owns(names::RENDERBUFFER, ctx.shadow_depth_buffer)) {
    return;
  }
  if (gl::wglCreatePbufferARB == nullptr || gl::glGenRenderbuffers == nullptr) {
    throw core::DemoError("", "shadows need framebuffer objects, which the graphics driver lacks");
  }
  ctx.shadow_framebuffer = names::framebuffer();
  ctx.shadow_depth_buffer = names::renderbuffer();
  gl::glBindRenderbuffer(GL_RENDERBUFFER, ctx.shadow_depth_buffer);
  gl::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize);
  gl::glBindRenderbuffer(GL_RENDERBUFFER, 0);
  bind_framebuffer()(GL_FRAMEBUFFER, ctx.shadow_framebuffer);
  framebuffer_renderbuffer()(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                             ctx.shadow_depth_buffer);
}

// Steps 1 and 3 of the pass: the shadow buffer current with the depth texture as its colour
// buffer, its viewport and hints.
void shadow_buffer_begin(core::DemoContext& ctx, WindowState& window) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window.framebuffer);
  glGetIntegerv(GL_VIEWPORT, window.viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, window.clear_color);
  for (int i = 0; i < kHintCount; ++i) glGetIntegerv(kHints[i], &window.hints[i]);

  shadow_buffer_make(ctx);
  bind_framebuffer()(GL_FRAMEBUFFER, ctx.shadow_framebuffer);
  // The depth texture may have been made again since the last pass (a new scene's resources).
  framebuffer_texture()(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                        ctx.post->depth_texture, 0);
  if (gl::glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    bind_framebuffer()(GL_FRAMEBUFFER, static_cast<GLuint>(window.framebuffer));
    throw core::DemoError("", "the graphics driver cannot draw the shadow map into its texture");
  }
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  for (GLenum hint : kHints) glHint(hint, GL_FASTEST);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
}

// Step 7: the window's buffer and state again.
void shadow_buffer_end(const WindowState& window) {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  for (int i = 0; i < kHintCount; ++i) glHint(kHints[i], static_cast<GLenum>(window.hints[i]));
  glClearColor(window.clear_color[0], window.clear_color[1], window.clear_color[2],
               window.clear_color[3]);
  glViewport(window.viewport[0], window.viewport[1], window.viewport[2], window.viewport[3]);
  bind_framebuffer()(GL_FRAMEBUFFER, static_cast<GLuint>(window.framebuffer));
}

}  // namespace

ShadowArea shadow_area(const content::SceneRenderSettings& s, int32_t time_ms) {
  return {evaluate(s.shadow_x, time_ms), evaluate(s.shadow_y, time_ms),
          evaluate(s.shadow_z, time_ms), evaluate(s.shadow_size, time_ms)};
}

ShadowParameters shadow_parameters(const content::SceneRenderSettings& s, const ShadowArea& a) {
  const float k = s.shadow_depth_scale;
  const float span = 2 * a.size;
  const float divisor = span * s.caustics_scale;
  const float v = divisor != 0 ? 1 / divisor : 0;
  ShadowParameters p{
      {k, k, k, k},
      {a.x, a.y, a.z, a.size},
      {span != 0 ? a.x / span + 0.5f : 0.5f, span != 0 ? a.z / span + 0.5f : 0.5f, 0, 0},
      {v, v, 0, 1},
      {s.shadow_softness, s.shadow_floor, 0, 1}};
  return p;
}

ShadowCoordinate shadow_map_coordinate(const ShadowParameters& p, float caustics_scale, float x,
                                       float z) {
  // Eye space negates x and z; the vertex program scales both by the caustics scale.
  return {-x * caustics_scale * p.scale[0] + p.offset[0],
          -z * caustics_scale * p.scale[1] + p.offset[1]};
}

void shadow_camera_setup(core::DemoContext& ctx, int32_t time_ms) {
  const ShadowArea a = shadow_area(ctx.current_scene->render, time_ms);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Near 1000, far -1000, in that order: the depth grows downwards, so the topmost surface wins.
  // An area of size 0 has no picture (GL refuses an empty box); the map stays cleared, all lit.
  if (a.size != 0) glOrtho(-a.size, a.size, -a.size, a.size, 1000, -1000);
  glRotatef(-90, 1, 0, 0);
  glTranslatef(a.x, -a.y, a.z);
}

void shadow_pass(core::DemoContext& ctx, int32_t time_ms) {
  if (ctx.post == nullptr || ctx.post->depth_texture == 0) return;  // no scene was prepared
  WindowState window;
  shadow_buffer_begin(ctx, window);
  // A cleared texel is white: the deepest value there is, so nothing there is in shadow.
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  camera_pass_setup(ctx, time_ms, 1);
  // Blending off, culling on, clockwise fronts: the clean state.
  gl_state(GLS_CLEAN);
  if (shadow_area(ctx.current_scene->render, time_ms).size != 0) {
    draw_depth_objects(ctx, time_ms, 1);
  }
  shadow_buffer_end(window);
}

void shadow_main_parameters(core::DemoContext& ctx, int32_t time_ms) {
  const content::SceneRenderSettings& s = ctx.current_scene->render;
  const ShadowParameters p = shadow_parameters(s, shadow_area(s, time_ms));
  gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvDepthScale, p.depth_scale[0],
                                 p.depth_scale[1], p.depth_scale[2], p.depth_scale[3]);
  gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvShadowArea, p.area[0], p.area[1],
                                 p.area[2], p.area[3]);
  gl::glProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, kFragmentEnvShadowOffset, p.offset[0],
                                 p.offset[1], p.offset[2], p.offset[3]);
  gl::glProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, kFragmentEnvShadowScale, p.scale[0],
                                 p.scale[1], p.scale[2], p.scale[3]);
  gl::glProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, kFragmentEnvShadowShape, p.shape[0],
                                 p.shape[1], p.shape[2], p.shape[3]);
}

void shadow_bind(const core::DemoContext& ctx) {
  // The framebuffer object drew straight into this texture: binding it is all the binding of a
  // buffer to a texture amounts to here, and there is nothing to release after the pass.
  glBindTexture(GL_TEXTURE_2D, ctx.post != nullptr ? ctx.post->depth_texture : 0);
}

}  // namespace zarvo::render
