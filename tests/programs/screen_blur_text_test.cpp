// The screen blur effect's two programs: the NV texts (no driver here runs them) and the ARB ones
// on the driver, where a frame of one colour comes out as that colour x 1.12 in every channel.
#include <gtest/gtest.h>

#include <string>

#include "float_target.h"
#include "programs/post_resources.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"

namespace zarvo::programs {
namespace {

TEST(ScreenBlurText, NvTextsTakeTheirSpacingFromTheNamedParameter) {
  struct Case {
    bool vertical;
    const char* first_offset;
  };
  for (const Case& c : {Case{false, "DEFINE off00 = { 0.1,  0.0, 0, 0 };"},
                        Case{true, "DEFINE off00 = { 0.0,  0.1, 0, 0 };"}}) {
    const std::string t = screen_blur_text(FragmentDialect::NV, c.vertical);
    for (const char* piece :
         {c.first_offset, "DEFINE gg  = {0.22, 0.22, 0.22, 0.22};",
          "DEFINE g05 = {0.01, 0.01, 0.01, 0.01};", "DECLARE size;MOV R25,size;",
          "MADR R1, off11, R25, f[TEX0];", "MADR o[COLR], R1, g05, R0;\n"}) {
      EXPECT_NE(t.find(piece), std::string::npos) << c.vertical << " " << piece;
    }
    // The spacing is the parameter, never a constant of the text.
    EXPECT_EQ(t.find("DEFINE size"), std::string::npos);
  }
}

TEST(ScreenBlurText, ArbProgramsBlurEveryChannelWithWeightsSummingTo112) {
  ASSERT_NE(zarvo::test::gl_window(), nullptr);
  const test::Rgba colour = {0.5f, 0.25f, 0.75f, 0.5f};
  const GLuint texture = test::uniform_texture(colour);
  gl::glActiveTextureARB(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    const std::string text = screen_blur_text(FragmentDialect::ARB, vertical);
    EXPECT_NE(text.find("PARAM size = program.local[0];"), std::string::npos);
    GLuint program = 0;
    program_begin(&program, GL_FRAGMENT_PROGRAM_ARB);
    program_append(text.c_str());
    program_finish(program, GL_FRAGMENT_PROGRAM_ARB);
    const float size[4] = {0.05f, 0.05f, 0.05f, 0.05f};
    gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, kBlurLocalSize, size);
    const test::Rgba out =
        test::run_fragment_program(GL_FRAGMENT_PROGRAM_ARB, program, {0.5f, 0.5f, 0, 1});
    for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(out[c], colour[c] * 1.12f, 1e-5) << c;
  }
}

}  // namespace
}  // namespace zarvo::programs
