// The depth-encoding programs, assembled once at OpenGL set-up.
#include "programs/depth_programs.h"

#include <GL/glext.h>

#include "programs/program_body.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"

namespace zarvo::programs {

namespace {

// Turns a scaled distance into base-255 digits spread over the colour channels. A vertex program
// computes one scalar per vertex and passes it in texture-coordinate set kDepthSet; the matching
// fragment program splits it into digits. build_vertex assembles all four vertex texts from shared
// pieces and takes the distance step as a function, so skinned and rigid variants measure alike.
// Both fragment texts use kPrelude, first_digit and kStore in that order, since each piece uses
// names the earlier ones declare.
constexpr const char* kParams =
    "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = "
    "{state.matrix.modelview};\n";
constexpr const char* kTemps = "TEMP eyeVertex,distVector;\n";
// Four consecutive rows from a0.x make one matrix, so the address must hold the row number of a
// bone's first row, not the bone's number.
constexpr const char* kSkinDp4 =
    "DP4 eyeVertex.x,vertex.position,matrices[a0.x];\n"
    "DP4 eyeVertex.y,vertex.position,matrices[a0.x+1];\n"
    "DP4 eyeVertex.z,vertex.position,matrices[a0.x+2];\n"
    "DP4 eyeVertex.w,vertex.position,matrices[a0.x+3];\n";
constexpr const char* kProjection =
    "DP4 result.position.x, projection[0], eyeVertex;\n"
    "DP4 result.position.y, projection[1], eyeVertex;\n"
    "DP4 result.position.z, projection[2], eyeVertex;\n"
    "DP4 result.position.w, projection[3], eyeVertex;\n";

// Distance from the focus reference point, scaled.
void dof_distance(ProgramBody& p) {
  p.addf("SUB distVector,eyeVertex,program.env[%d];\n", kVertexEnvFocusPoint);
  // RSQ gives 1/length and the RCP after it turns that into the length. The scale is read from the
  // w component of its env vector, because only w is written.
  p.add("DP3 distVector.w, distVector, distVector;\nRSQ distVector.w, distVector.w;\n");
  p.addf("RCP distVector.w,distVector.w;\nMUL distVector.w,distVector.w,program.env[%d];\n",
         kVertexEnvDepthScale);
  p.addf("MOV result.texcoord[%d],distVector.w;\n", kDepthSet);
}

// Height below the shadow reference plane, scaled.
void shadow_distance(ProgramBody& p) {
  p.addf("SUB distVector.w,program.env[%d].y,eyeVertex.y;\n", kVertexEnvShadowArea);
  p.addf("\nMUL distVector.w,distVector.w,program.env[%d];\n", kVertexEnvDepthScale);
  p.addf("MOV result.texcoord[%d],distVector.w;\n", kDepthSet);
}

void build(GLuint* name, GLenum target, const ProgramBody& body) {
  // program_begin receives the pointer, so the name is read through it only afterwards, for
  // program_finish.
  program_begin(name, target);
  program_append(body.text().c_str());
  program_finish(*name, target);
}

void build_vertex(GLuint* name, bool skinned, void (*distance)(ProgramBody&)) {
  ProgramBody p;
  // With this option the fixed-function transform supplies the position, and the text may not
  // write result.position. That is why kProjection is added to the skinned text alone.
  if (!skinned) p.add("OPTION ARB_position_invariant;\n");
  p.add(kParams);
  p.add(kTemps);
  if (skinned) {
    p.addf(
        "TEMP tempVertex;PARAM matrices[%d] = { program.local[%d..%d] };\n"
        "ATTRIB bones=vertex.attrib[%d];\nADDRESS a0;\n",
        kBoneMatrixRows, kVertexLocalBones, kVertexLocalBones + kBoneMatrixRows - 1, kAttribBones);
    p.add("ARL a0.x,bones.y;\n");
    p.add(kSkinDp4);
    // Weight and row number come in pairs: x with y, z with w. The first bone's weighted result
    // must be saved here because the second kSkinDp4 overwrites eyeVertex.
    p.add("MUL tempVertex,eyeVertex,bones.x;\n");
    p.add("ARL a0.x,bones.w;\n");
    p.add(kSkinDp4);
    p.add("MAD eyeVertex,eyeVertex,bones.z,tempVertex;\n");
  } else {
    p.add(
        "DP4 eyeVertex.x, model[0], vertex.position;\nDP4 eyeVertex.y, model[1], vertex.position;\n"
        "DP4 eyeVertex.z, model[2], vertex.position;\nDP4 eyeVertex.w, model[3], "
        "vertex.position;\n");
  }
  distance(p);
  if (skinned) p.add(kProjection);
  build(name, GL_VERTEX_PROGRAM_ARB, p);
}

// The first digit of the value the vertex program wrote: floor(x 255) / 256.
void first_digit(ProgramBody& p) {
  // The products stay unfloored until kStore, since the fraction of r is what yields g. For x =
  // 0.5, r is 127.5 and g is 0.5 * 255 = 127.5, so both are stored as 127/256.
  p.addf("MUL temp_color.r,fragment.texcoord[%d].r,multiplier;", kDepthSet);
  p.add("FRC temp_color.g,temp_color.r;");
  p.add("MUL temp_color.g,temp_color.g,multiplier;");
}

constexpr const char* kPrelude =
    "OPTION ARB_precision_hint_nicest;PARAM divider=0.00390625;PARAM multiplier=255.0;";
constexpr const char* kStore =
    "FLR temp_color,temp_color;MUL temp_color,temp_color,divider;MOV result.color,temp_color;\n";

}  // namespace

void depth_programs_build(DepthPrograms& p) {
  // The shadow fragment program is the last of the six to be built, so its name stands for the
  // whole set.
  if (p.shadow_depth_fp != 0) return;
  build_vertex(&p.dof_depth_vp_skinned, true, dof_distance);
  build_vertex(&p.dof_depth_vp, false, dof_distance);
  // Red and green: the distance in two digits; blue and alpha: |distance - focus| in two digits.
  ProgramBody dof;
  dof.add(kPrelude);
  dof.add("TEMP temp_color,temp;");
  first_digit(dof);
  // The focus is subtracted from the already scaled distance, so it must be given in the same
  // scaled units. ABS drops the side: points equally far before and behind the focus get the same
  // blue and alpha.
  dof.addf("SUB temp.x,fragment.texcoord[%d].r,program.local[%d];\n", kDepthSet, kDepthLocalFocus);
  dof.add("ABS temp.x,temp.x;\n");
  dof.add("MUL temp_color.b,temp.x,multiplier;");
  dof.add("FRC temp_color.a,temp_color.b;");
  dof.add("MUL temp_color.a,temp_color.a,multiplier;");
  dof.add(kStore);
  build(&p.dof_depth_fp, GL_FRAGMENT_PROGRAM_ARB, dof);
  build_vertex(&p.shadow_depth_vp_skinned, true, shadow_distance);
  build_vertex(&p.shadow_depth_vp, false, shadow_distance);
  // Four successive base-255 digits of the depth.
  ProgramBody shadow;
  shadow.add(kPrelude);
  shadow.add("TEMP temp_color;");
  first_digit(shadow);
  // Each further digit is the fraction left by the one before, times 255, so these lines must keep
  // the order g, b, a and come before the floor in kStore.
  shadow.add("FRC temp_color.b,temp_color.g;");
  shadow.add("MUL temp_color.b,temp_color.b,multiplier;");
  shadow.add("FRC temp_color.a,temp_color.b;");
  shadow.add("MUL temp_color.a,temp_color.a,multiplier;");
  shadow.add(kStore);
  build(&p.shadow_depth_fp, GL_FRAGMENT_PROGRAM_ARB, shadow);
}

}  // namespace zarvo::programs
