// Depth-encoding programs: their whole texts and build order, the driver's acceptance, and the
// digits they store, computed by the real driver.
#include "programs/depth_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "float_target.h"
#include "programs/program_text.h"
#include "support/gl_context.h"

namespace zarvo::programs {
namespace {

using test::Rgba;

// Each array element is one matrix row, so a DP4 against element 0, 1, 2 or 3 gives the x, y, z or
// w of the transformed vertex.
const std::string kParams =
    "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = "
    "{state.matrix.modelview};\n";
const std::string kTemps = "TEMP eyeVertex,distVector;\n";
// Four rows starting at a0.x transform the vertex, so a0 must be loaded with ARL before this
// piece. With a0.x = 4 it reads rows 4 to 7, and in an array of 200 the last start that stays in
// range is 196.
const std::string kDp4 =
    "DP4 eyeVertex.x,vertex.position,matrices[a0.x];\n"
    "DP4 eyeVertex.y,vertex.position,matrices[a0.x+1];\n"
    "DP4 eyeVertex.z,vertex.position,matrices[a0.x+2];\n"
    "DP4 eyeVertex.w,vertex.position,matrices[a0.x+3];\n";
// Two-bone blend: bones holds weight, row index, weight, row index. The first result is scaled
// into tempVertex because the second kDp4 overwrites eyeVertex. For (0.75, 4, 0.25, 8) the result
// is 0.75 of rows 4-7 plus 0.25 of rows 8-11; nothing divides by the sum of the weights.
const std::string kSkinning =
    "TEMP tempVertex;PARAM matrices[200] = { program.local[0..199] };\n"
    "ATTRIB bones=vertex.attrib[1];\nADDRESS a0;\n"
    "ARL a0.x,bones.y;\n" +
    kDp4 + "MUL tempVertex,eyeVertex,bones.x;\n" + "ARL a0.x,bones.w;\n" + kDp4 +
    "MAD eyeVertex,eyeVertex,bones.z,tempVertex;\n";
// Leaves its result in eyeVertex just as kSkinning does, so the same distance pieces can follow
// either.
const std::string kRigid =
    "DP4 eyeVertex.x, model[0], vertex.position;\nDP4 eyeVertex.y, model[1], vertex.position;\n"
    "DP4 eyeVertex.z, model[2], vertex.position;\nDP4 eyeVertex.w, model[3], vertex.position;\n";
// Only the skinned texts end with this. The rigid ones use ARB_position_invariant, under which a
// program may not write result.position itself.
const std::string kProjection =
    "DP4 result.position.x, projection[0], eyeVertex;\n"
    "DP4 result.position.y, projection[1], eyeVertex;\n"
    "DP4 result.position.z, projection[2], eyeVertex;\n"
    "DP4 result.position.w, projection[3], eyeVertex;\n";
// Length by way of RSQ and RCP: an offset of (3, 0, 4) gives 25, then 0.2, then 5, which is scaled
// by the w of env[4]. The final MOV copies the scalar to every component of the coordinate.
const std::string kDofDistance =
    "SUB distVector,eyeVertex,program.env[2];\n"
    "DP3 distVector.w, distVector, distVector;\nRSQ distVector.w, distVector.w;\n"
    "RCP distVector.w,distVector.w;\nMUL distVector.w,distVector.w,program.env[4];\n"
    "MOV result.texcoord[0],distVector.w;\n";
// A signed difference in y, not a length, so no square root is needed. The empty line before MUL
// is part of the text that must match.
const std::string kShadowDistance =
    "SUB distVector.w,program.env[5].y,eyeVertex.y;\n"
    "\nMUL distVector.w,distVector.w,program.env[4];\n"
    "MOV result.texcoord[0],distVector.w;\n";
// Two base-255 digits of the distance go to red and green, two of its absolute difference from
// local[0] to blue and alpha. FLR comes last because each FRC needs the fraction that flooring
// would remove.
const std::string kDofFragment =
    "OPTION ARB_precision_hint_nicest;PARAM divider=0.00390625;PARAM multiplier=255.0;"
    "TEMP temp_color,temp;MUL temp_color.r,fragment.texcoord[0].r,multiplier;"
    "FRC temp_color.g,temp_color.r;MUL temp_color.g,temp_color.g,multiplier;"
    "SUB temp.x,fragment.texcoord[0].r,program.local[0];\n"
    "ABS temp.x,temp.x;\n"
    "MUL temp_color.b,temp.x,multiplier;FRC temp_color.a,temp_color.b;"
    "MUL temp_color.a,temp_color.a,multiplier;FLR temp_color,temp_color;"
    "MUL temp_color,temp_color,divider;MOV result.color,temp_color;\n";
// All four channels carry the one distance, each digit taken from the fraction of the one before:
// 0.25 gives 63.75, 191.25, 63.75, 191.25, stored as 63, 191, 63 and 191 over 256.
const std::string kShadowFragment =
    "OPTION ARB_precision_hint_nicest;PARAM divider=0.00390625;PARAM multiplier=255.0;"
    "TEMP temp_color;MUL temp_color.r,fragment.texcoord[0].r,multiplier;"
    "FRC temp_color.g,temp_color.r;MUL temp_color.g,temp_color.g,multiplier;"
    "FRC temp_color.b,temp_color.g;MUL temp_color.b,temp_color.b,multiplier;"
    "FRC temp_color.a,temp_color.b;MUL temp_color.a,temp_color.a,multiplier;"
    "FLR temp_color,temp_color;MUL temp_color,temp_color,divider;"
    "MOV result.color,temp_color;\n";

const std::string kVp = "!!ARBvp1.0\n", kFp = "!!ARBfp1.0\n", kEnd = "END\n";

// The second build must load nothing: a repeat would push more than six texts into the sink and
// fail the size check.
TEST(DepthPrograms, TextsInBuildOrderAndBuiltOnce) {
  std::vector<std::string> texts;
  program_set_sink([&](GLenum, std::string_view t) { texts.emplace_back(t); });
  DepthPrograms p;
  depth_programs_build(p);
  depth_programs_build(p);
  // The sink holds a reference to the local vector, so it is cleared before that goes out of scope
  // and before another test needs the driver.
  program_set_sink({});
  const std::vector<std::string> expected = {
      kVp + kParams + kTemps + kSkinning + kDofDistance + kProjection + kEnd,
      kVp + "OPTION ARB_position_invariant;\n" + kParams + kTemps + kRigid + kDofDistance + kEnd,
      kFp + kDofFragment + kEnd,
      kVp + kParams + kTemps + kSkinning + kShadowDistance + kProjection + kEnd,
      kVp + "OPTION ARB_position_invariant;\n" + kParams + kTemps + kRigid + kShadowDistance + kEnd,
      kFp + kShadowFragment + kEnd,
  };
  // A fatal check, since the loop below indexes expected by the size of texts.
  ASSERT_EQ(texts.size(), expected.size());
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], expected[i]) << i;
  // The sink numbers names in build order.
  EXPECT_EQ(p.dof_depth_vp_skinned, 1u);
  EXPECT_EQ(p.dof_depth_vp, 2u);
  EXPECT_EQ(p.dof_depth_fp, 3u);
  EXPECT_EQ(p.shadow_depth_vp_skinned, 4u);
  EXPECT_EQ(p.shadow_depth_vp, 5u);
  EXPECT_EQ(p.shadow_depth_fp, 6u);
}

// The driver accepts all six, and the fragment programs store the documented digits.
TEST(DepthPrograms, TheDriverStoresTheDigits) {
  (void)zarvo::test::gl_demo_context();
  DepthPrograms p;
  ASSERT_NO_THROW(depth_programs_build(p));
  for (GLuint name : {p.dof_depth_vp_skinned, p.dof_depth_vp, p.dof_depth_fp,
                      p.shadow_depth_vp_skinned, p.shadow_depth_vp, p.shadow_depth_fp}) {
    EXPECT_NE(name, 0u);
  }

  // d = 0.5: 127.5 at every digit, floored to 127, stored as 127 / 256.
  const Rgba shadow =
      test::run_fragment_program(GL_FRAGMENT_PROGRAM_ARB, p.shadow_depth_fp, {0.5f, 0, 0, 1});
  for (float channel : shadow) EXPECT_FLOAT_EQ(channel, 127.0f / 256.0f);

  // d = 0.5, focus 0.25: distance digits 127, 127; |d - focus| = 0.25 gives 63.75 -> 63, then
  // 0.75 x 255 = 191.25 -> 191.
  const GLfloat focus[4] = {0.25f, 0, 0, 0};
  // glProgramLocalParameter4fvARB writes to whichever program is bound to the target, so the bind
  // comes first. The value belongs to the program object and survives the second bind inside
  // run_fragment_program.
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, p.dof_depth_fp);
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, focus);
  const Rgba dof =
      test::run_fragment_program(GL_FRAGMENT_PROGRAM_ARB, p.dof_depth_fp, {0.5f, 0, 0, 1});
  EXPECT_FLOAT_EQ(dof[0], 127.0f / 256.0f);
  EXPECT_FLOAT_EQ(dof[1], 127.0f / 256.0f);
  EXPECT_FLOAT_EQ(dof[2], 63.0f / 256.0f);
  EXPECT_FLOAT_EQ(dof[3], 191.0f / 256.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace zarvo::programs
