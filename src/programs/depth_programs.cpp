// The depth-encoding programs, assembled once at OpenGL set-up.
#include "programs/depth_programs.h"

#include <GL/glext.h>

#include <initializer_list>

#include "programs/program_text.h"

namespace zarvo::programs {

namespace {

constexpr const char* kParams =
    "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = "
    "{state.matrix.modelview};\n";
constexpr const char* kTemps = "TEMP eyeVertex,distVector;\n";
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
constexpr std::initializer_list<const char*> kDofDistance = {
    "SUB distVector,eyeVertex,program.env[2];\n",
    "DP3 distVector.w, distVector, distVector;\nRSQ distVector.w, distVector.w;\n",
    "RCP distVector.w,distVector.w;\nMUL distVector.w,distVector.w,program.env[4];\n",
    "MOV result.texcoord[0],distVector.w;\n"};
// Height below the shadow reference plane, scaled.
constexpr std::initializer_list<const char*> kShadowDistance = {
    "SUB distVector.w,program.env[5].y,eyeVertex.y;\n",
    "\nMUL distVector.w,distVector.w,program.env[4];\n", "MOV result.texcoord[0],distVector.w;\n"};

void build_vertex(GLuint* name, bool skinned, std::initializer_list<const char*> distance) {
  program_begin(name, GL_VERTEX_PROGRAM_ARB);
  if (!skinned) program_append("OPTION ARB_position_invariant;\n");
  program_append(kParams);
  program_append(kTemps);
  if (skinned) {
    program_append(
        "TEMP tempVertex;PARAM matrices[200] = { program.local[0..199] };\n"
        "ATTRIB bones=vertex.attrib[1];\nADDRESS a0;\n");
    program_append("ARL a0.x,bones.y;\n");
    program_append(kSkinDp4);
    program_append("MUL tempVertex,eyeVertex,bones.x;\n");
    program_append("ARL a0.x,bones.w;\n");
    program_append(kSkinDp4);
    program_append("MAD eyeVertex,eyeVertex,bones.z,tempVertex;\n");
  } else {
    program_append(
        "DP4 eyeVertex.x, model[0], vertex.position;\nDP4 eyeVertex.y, model[1], vertex.position;\n"
        "DP4 eyeVertex.z, model[2], vertex.position;\nDP4 eyeVertex.w, model[3], "
        "vertex.position;\n");
  }
  for (const char* line : distance) program_append(line);
  if (skinned) program_append(kProjection);
  program_finish(*name, GL_VERTEX_PROGRAM_ARB);
}

void build_fragment(GLuint* name, std::initializer_list<const char*> statements) {
  program_begin(name, GL_FRAGMENT_PROGRAM_ARB);
  for (const char* s : statements) program_append(s);
  program_finish(*name, GL_FRAGMENT_PROGRAM_ARB);
}

}  // namespace

void depth_programs_build(DepthPrograms& p) {
  if (p.shadow_depth_fp != 0) return;
  build_vertex(&p.dof_depth_vp_skinned, true, kDofDistance);
  build_vertex(&p.dof_depth_vp, false, kDofDistance);
  // Red and green: the distance in two digits; blue and alpha: |distance - focus| in two digits.
  build_fragment(
      &p.dof_depth_fp,
      {"OPTION ARB_precision_hint_nicest;", "PARAM divider=0.00390625;", "PARAM multiplier=255.0;",
       "TEMP temp_color,temp;", "MUL temp_color.r,fragment.texcoord[0].r,multiplier;",
       "FRC temp_color.g,temp_color.r;", "MUL temp_color.g,temp_color.g,multiplier;",
       "SUB temp.x,fragment.texcoord[0].r,program.local[0];\n", "ABS temp.x,temp.x;\n",
       "MUL temp_color.b,temp.x,multiplier;", "FRC temp_color.a,temp_color.b;",
       "MUL temp_color.a,temp_color.a,multiplier;", "FLR temp_color,temp_color;",
       "MUL temp_color,temp_color,divider;", "MOV result.color,temp_color;\n"});
  build_vertex(&p.shadow_depth_vp_skinned, true, kShadowDistance);
  build_vertex(&p.shadow_depth_vp, false, kShadowDistance);
  // Four successive base-255 digits of the depth.
  build_fragment(
      &p.shadow_depth_fp,
      {"OPTION ARB_precision_hint_nicest;", "PARAM divider=0.00390625;", "PARAM multiplier=255.0;",
       "TEMP temp_color;", "MUL temp_color.r,fragment.texcoord[0].r,multiplier;",
       "FRC temp_color.g,temp_color.r;", "MUL temp_color.g,temp_color.g,multiplier;",
       "FRC temp_color.b,temp_color.g;", "MUL temp_color.b,temp_color.b,multiplier;",
       "FRC temp_color.a,temp_color.b;", "MUL temp_color.a,temp_color.a,multiplier;",
       "FLR temp_color,temp_color;", "MUL temp_color,temp_color,divider;",
       "MOV result.color,temp_color;\n"});
}

}  // namespace zarvo::programs
