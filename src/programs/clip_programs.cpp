// The fragment programs of the clip overlay pass. Load time.
#include "programs/clip_programs.h"

#include <GL/glext.h>

#include "programs/program_body.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"

namespace zarvo::programs {

namespace {

// The picture with the mask's red as its alpha, times the clip's opacity, left in `sum`.
void masked_picture(ProgramBody& p) {
  p.add("TEMP sum,alpha;\n");
  p.addf("TEX sum, fragment.texcoord[0], texture[%d], 2D;\n", kClipUnitPicture);
  p.addf("TEX alpha, fragment.texcoord[0], texture[%d], 2D;\n", kClipUnitMask);
  p.add("MOV sum.a, alpha.r;\n");
  p.addf("MUL sum.a, sum.a,program.local[%d].r;\n", kClipLocalAlpha);
}

}  // namespace

std::string clip_program_text(ClipProgram which) {
  ProgramBody p;
  switch (which) {
    case ClipProgram::plain:
      p.add("TEMP sum;\n");
      p.addf("TEX sum, fragment.texcoord[0], texture[%d], 2D;\n", kClipUnitPicture);
      p.add("MOV sum.a, 1;\n");
      p.addf("MUL sum.a, sum.a,program.local[%d].r;\n", kClipLocalAlpha);
      p.add("MOV result.color, sum;\n");
      break;
    case ClipProgram::mask:
      masked_picture(p);
      p.add("MOV result.color, sum;\n");
      break;
    case ClipProgram::electro:
      // The bolt: bright where the distance across the clip (set kClipSetBolt's x, -1 or 1 on the
      // centre line, 0 at the edges) stays far from the turbulence, scaled towards the edges;
      // cut off below 0.1 and faded towards both ends (its y).
      masked_picture(p);
      p.add("TEMP glow, turb, y, t, mid;");
      p.add("PARAM glowFallOff = 2.2;\n");
      p.addf("TEX\t\tturb, fragment.texcoord[%d], texture[%d], 3D;\n", kClipSetNoise,
             kClipUnitNoise);
      p.add("MAD\t\tturb.x, turb.x, 2, -1;\n");
      p.addf("MAD_SAT\tt.x, fragment.texcoord[%d].y, -fragment.texcoord[%d].y, 0.35;\n",
             kClipSetBolt, kClipSetBolt);
      p.addf("ABS\t\tmid.x,fragment.texcoord[%d].y;\n", kClipSetBolt);
      p.add("MUL\t\tmid.x,mid,-8;\n");
      p.add("POW\t\tmid.x,glowFallOff.x,mid.x;\n");
      p.addf("MAD\t\ty, turb.x, -t.x, fragment.texcoord[%d].x;", kClipSetBolt);
      p.add("ABS\t\ty, y;");
      p.add("POW\t\tglow.x, y.x, glowFallOff.x;");
      p.add("MUL\t\tglow, glow, glow;");
      p.add("MUL\t\tglow.x, glow.x, mid.x;");
      p.add("SGE\t\tt.x, glow.x, 0.1;");
      p.add("MOV\t\tglow, glow.x;");
      p.add("MUL\t\tglow.a, glow.a,t.x;");
      p.add("ADD\t\tresult.color, sum,glow;\n");
      break;
  }
  return p.take();
}

void clip_programs_build(GLuint* mask, GLuint* electro, GLuint* plain) {
  const ClipProgram order[] = {ClipProgram::mask, ClipProgram::electro, ClipProgram::plain};
  GLuint* names[] = {mask, electro, plain};
  for (int i = 0; i < 3; ++i) {
    program_begin(names[i], GL_FRAGMENT_PROGRAM_ARB);
    program_append(clip_program_text(order[i]).c_str());
    program_finish(*names[i], GL_FRAGMENT_PROGRAM_ARB);
  }
}

}  // namespace zarvo::programs
