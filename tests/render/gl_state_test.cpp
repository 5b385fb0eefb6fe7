// The shadowed GL state on the real context: what a word of bits turns on, that only differences
// reach GL, and that a forgotten state is set again.
#include "render/gl_state.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/gl_ext.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"

namespace zarvo::render {
namespace {

bool on(GLenum cap) {
  return glIsEnabled(cap) == GL_TRUE;
}

bool on_unit(int unit, GLenum cap) {
  gl::glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
  const bool enabled = on(cap);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB);
  return enabled;
}

class GlStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    gl_state_reset(false);
    gl_state(GLS_CLEAN);
  }
  void TearDown() override {
    gl_state(GLS_CLEAN);
    EXPECT_EQ(test::clean_state_faults(kGlsTextureUnits), std::vector<std::string>{});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
};

TEST_F(GlStateTest, TheCleanWordIsTheCleanState) {
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  glEnable(GL_VERTEX_PROGRAM_ARB);
  gl::glActiveTextureARB(GL_TEXTURE2_ARB);
  glEnable(GL_TEXTURE_3D);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB);
  gl_state_forget();
  gl_state(GLS_CLEAN);
  EXPECT_EQ(test::clean_state_faults(kGlsTextureUnits), std::vector<std::string>{});
}

TEST_F(GlStateTest, EachBitSwitchesItsState) {
  struct Case {
    uint32_t bits;
    GLenum cap;
    bool enabled;
  };
  const Case cases[] = {
      {GLS_BLEND_ALPHA, GL_BLEND, true},
      {GLS_DEPTH_TEST_OFF, GL_DEPTH_TEST, false},
      {GLS_CULL_OFF, GL_CULL_FACE, false},
      {GLS_VERTEX_PROGRAM, GL_VERTEX_PROGRAM_ARB, true},
      {GLS_FRAGMENT_PROGRAM, GL_FRAGMENT_PROGRAM_ARB, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    gl_state(c.bits);
    EXPECT_EQ(on(c.cap), c.enabled);
    gl_state(GLS_CLEAN);
    EXPECT_EQ(on(c.cap), !c.enabled);
  }
  gl_state(GLS_DEPTH_WRITE_OFF | GLS_FRONT_CCW);
  EXPECT_EQ(test::gl_integer(GL_DEPTH_WRITEMASK), GL_FALSE);
  EXPECT_EQ(test::gl_integer(GL_FRONT_FACE), GL_CCW);
  // The NV enable exists only where the driver has NV programs: here it is dropped, not raised.
  gl_state(GLS_FRAGMENT_PROGRAM_NV);
}

TEST_F(GlStateTest, BlendModesSetTheirFactors) {
  struct Case {
    uint32_t mode;
    GLint source, destination;
  };
  for (const Case& c :
       {Case{GLS_BLEND_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        Case{GLS_BLEND_ADD, GL_SRC_ALPHA, GL_ONE}, Case{GLS_BLEND_ONE, GL_ONE, GL_ONE}}) {
    SCOPED_TRACE(c.mode);
    gl_state(c.mode | GLS_DEPTH_WRITE_OFF);
    EXPECT_TRUE(on(GL_BLEND));
    EXPECT_EQ(test::gl_integer(GL_BLEND_SRC), c.source);
    EXPECT_EQ(test::gl_integer(GL_BLEND_DST), c.destination);
  }
}

TEST_F(GlStateTest, TextureTargetsMovePerUnitAndUnitZeroStaysActive) {
  gl_state(gls_texture(0, GLS_TEX_CUBE) | gls_texture(1, GLS_TEX_3D));
  EXPECT_TRUE(on_unit(0, GL_TEXTURE_CUBE_MAP_ARB));
  EXPECT_TRUE(on_unit(1, GL_TEXTURE_3D));
  EXPECT_EQ(test::gl_integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  gl_state(gls_texture(1, GLS_TEX_2D) | gls_texture(3, GLS_TEX_2D));
  EXPECT_FALSE(on_unit(0, GL_TEXTURE_CUBE_MAP_ARB));
  EXPECT_FALSE(on_unit(1, GL_TEXTURE_3D));
  EXPECT_TRUE(on_unit(1, GL_TEXTURE_2D));
  EXPECT_TRUE(on_unit(3, GL_TEXTURE_2D));
  EXPECT_EQ(gls_texture_of(gls_texture(3, GLS_TEX_CUBE), 3), GLS_TEX_CUBE);
}

TEST_F(GlStateTest, OnlyDifferencesReachGlUntilAStateIsForgotten) {
  // Behind the shadow's back: a request for what the shadow already holds issues nothing.
  glEnable(GL_BLEND);
  gl_state(GLS_CLEAN);
  EXPECT_TRUE(on(GL_BLEND));
  // Forgetting other bits leaves it alone too; forgetting blending sets it again.
  gl_state_forget(GLS_DEPTH_TEST_OFF);
  gl_state(GLS_CLEAN);
  EXPECT_TRUE(on(GL_BLEND));
  gl_state_forget(GLS_BLEND_MASK);
  gl_state(GLS_CLEAN);
  EXPECT_FALSE(on(GL_BLEND));

  // A state known to be set by direct calls is not issued again: after turning unit 0's 2D
  // texturing on directly and saying so, a request without it turns it off.
  glEnable(GL_TEXTURE_2D);
  gl_state_assume(GLS_TEXTURE_MASK, gls_texture(0, GLS_TEX_2D));
  gl_state(GLS_CLEAN);
  EXPECT_FALSE(on_unit(0, GL_TEXTURE_2D));
}

}  // namespace
}  // namespace zarvo::render
