// The GL side of the data modules' hooks, on the real offscreen context: what a frame that shows
// nothing looks like, and that release points really delete the names they are handed.
#include "app/engine_state.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>

#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "platform/platform.h"
#include "support/gl_context.h"

namespace zarvo::app {
namespace {

class GlHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)test::gl_demo_context();
    gl_hooks_install(ctx_);
  }

  core::DemoContext ctx_;
};

TEST_F(GlHooksTest, ClearFrameLeavesTransparentBlack) {
  glClearColor(1, 0.5f, 0.25f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ctx_.hooks.clear_frame();
  GLubyte pixel[4] = {9, 9, 9, 9};
  glReadPixels(test::kGlWindowSize / 2, test::kGlWindowSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
               pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);
  GLint alpha_bits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
  if (alpha_bits > 0) {
    EXPECT_EQ(pixel[3], 0);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlHooksTest, ReleasesDeleteTheNamesTheyAreGiven) {
  // Only the tests ask whether a name is still a program, so the loader does not fetch this one.
  const auto glIsProgramARB =
      reinterpret_cast<PFNGLISPROGRAMARBPROC>(platform::gl_proc_address("glIsProgramARB"));
  ASSERT_NE(glIsProgramARB, nullptr);

  // Texture entry 1: a sequence of two frames, of which only the first name goes.
  ctx_.textures.count = 2;
  std::vector<GLuint>& frames = ctx_.textures.entries[1].textures;
  frames.resize(2);
  for (GLuint& t : frames) t = core::gl_names::texture();
  for (GLuint t : frames) glBindTexture(GL_TEXTURE_2D, t);
  const GLuint first_frame = frames[0], second_frame = frames[1];
  // Object 0: one surface with both buffers.
  auto object = std::make_unique<content::LoadedObject>();
  object->surfaces.push_back(std::make_unique<content::SurfaceMesh>());
  content::SurfaceMesh& mesh = *object->surfaces[0];
  mesh.vertex_buffer = core::gl_names::buffer();
  mesh.index_buffer = core::gl_names::buffer();
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.index_buffer);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  const GLuint buffers[2] = {mesh.vertex_buffer, mesh.index_buffer};
  ctx_.objects.objects.push_back(std::move(object));
  // One program of each kind.
  const GLuint programs[2] = {core::gl_names::program(GL_VERTEX_PROGRAM_ARB),
                              core::gl_names::program(GL_FRAGMENT_PROGRAM_ARB)};
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, programs[0]);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, programs[1]);
  ASSERT_TRUE(glIsTexture(first_frame));
  for (GLuint b : buffers) ASSERT_TRUE(gl::glIsBufferARB(b));
  for (GLuint p : programs) ASSERT_TRUE(glIsProgramARB(p));

  ctx_.hooks.release_texture(1);
  ctx_.hooks.release_object_buffers(0);
  ctx_.hooks.release_program(core::ProgramKind::vertex, programs[0]);
  ctx_.hooks.release_program(core::ProgramKind::fragment, programs[1]);

  EXPECT_FALSE(glIsTexture(first_frame));
  EXPECT_EQ(frames[0], 0u);
  EXPECT_TRUE(glIsTexture(second_frame));
  EXPECT_EQ(frames[1], second_frame);
  for (GLuint b : buffers) EXPECT_FALSE(gl::glIsBufferARB(b));
  EXPECT_EQ(mesh.vertex_buffer, 0u);
  EXPECT_EQ(mesh.index_buffer, 0u);
  for (GLuint p : programs) EXPECT_FALSE(glIsProgramARB(p));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  core::gl_names::release(core::gl_names::TEXTURE, frames[1]);
}

}  // namespace
}  // namespace zarvo::app
