// The three clip programs' texts, statement by statement as the overlay pass's units, sets and
// local expect them (the driver's acceptance is checked where the pass builds them).
#include "programs/clip_programs.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvo::programs {
namespace {

// Compares the text of each clip program with a complete expected string, so spacing, tabs and
// statement order count as well. The mask and electro variants share their opening statements,
// which are kept once in a local string.
TEST(ClipPrograms, TextsReadTheUnitsSetsAndLocalOfThePass) {
  const std::string masked =
      "TEMP sum,alpha;\n"
      "TEX sum, fragment.texcoord[0], texture[0], 2D;\n"
      "TEX alpha, fragment.texcoord[0], texture[1], 2D;\n"
      "MOV sum.a, alpha.r;\n"
      "MUL sum.a, sum.a,program.local[0].r;\n";
  EXPECT_EQ(clip_program_text(ClipProgram::mask), masked + "MOV result.color, sum;\n");
  // With no mask texture to read, alpha starts at 1 and ends as local 0's red value.
  EXPECT_EQ(clip_program_text(ClipProgram::plain),
            "TEMP sum;\n"
            "TEX sum, fragment.texcoord[0], texture[0], 2D;\n"
            "MOV sum.a, 1;\n"
            "MUL sum.a, sum.a,program.local[0].r;\n"
            "MOV result.color, sum;\n");
  // The glow fades as 2.2 to the power -8|y|: 1 at y = 0, about 0.043 at y = 0.5. Its alpha is
  // kept only where the glow reaches 0.1.
  EXPECT_EQ(clip_program_text(ClipProgram::electro),
            masked +
                "TEMP glow, turb, y, t, mid;PARAM glowFallOff = 2.2;\n"
                "TEX\t\tturb, fragment.texcoord[1], texture[2], 3D;\n"
                "MAD\t\tturb.x, turb.x, 2, -1;\n"
                "MAD_SAT\tt.x, fragment.texcoord[2].y, -fragment.texcoord[2].y, 0.35;\n"
                "ABS\t\tmid.x,fragment.texcoord[2].y;\n"
                "MUL\t\tmid.x,mid,-8;\n"
                "POW\t\tmid.x,glowFallOff.x,mid.x;\n"
                "MAD\t\ty, turb.x, -t.x, fragment.texcoord[2].x;ABS\t\ty, y;"
                "POW\t\tglow.x, y.x, glowFallOff.x;MUL\t\tglow, glow, glow;"
                "MUL\t\tglow.x, glow.x, mid.x;SGE\t\tt.x, glow.x, 0.1;MOV\t\tglow, glow.x;"
                "MUL\t\tglow.a, glow.a,t.x;ADD\t\tresult.color, sum,glow;\n");
}

}  // namespace
}  // namespace zarvo::programs
