// Runs a fragment program for real: one quad over a small floating-point framebuffer, read back
// without the rounding of an 8-bit buffer. Uses the shared GL test context.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>

#include "core/gl_ext.h"
#include "support/gl_context.h"

namespace zarvo::programs::test {

using Rgba = std::array<float, 4>;
using zarvo::test::gl_entry;

// A 4 x 4 texture of one colour, exact in every channel.
inline GLuint uniform_texture(const Rgba& colour) {
  float texels[16 * 4];
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 4; ++c) texels[i * 4 + c] = colour[static_cast<size_t>(c)];
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 4, 0, GL_RGBA, GL_FLOAT, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// Draws with `program` bound to `target`, texture coordinate set 0 = `coordinate` at every
// corner, and returns the pixel in the middle.
inline Rgba run_fragment_program(GLenum target, GLuint program, const Rgba& coordinate) {
  auto gen_fb = gl_entry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
  auto bind_fb = gl_entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  auto attach = gl_entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  auto delete_fb = gl_entry<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");

  // The caller's textures stay bound.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint colour = 0, fb = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 4, 0, GL_RGBA, GL_FLOAT, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  gen_fb(1, &fb);
  bind_fb(GL_FRAMEBUFFER, fb);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);

  glViewport(0, 0, 4, 4);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  gl::glBindProgramARB(target, program);
  glEnable(target);
  glBegin(GL_QUADS);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    glTexCoord4f(coordinate[0], coordinate[1], coordinate[2], coordinate[3]);
    glVertex2f(c[0], c[1]);
  }
  glEnd();
  glDisable(target);

  Rgba pixel{};
  glReadPixels(2, 2, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
  bind_fb(GL_FRAMEBUFFER, 0);
  delete_fb(1, &fb);
  glDeleteTextures(1, &colour);
  return pixel;
}

}  // namespace zarvo::programs::test
