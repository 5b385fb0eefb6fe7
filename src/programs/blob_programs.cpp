// The light blob and metaball programs, generated at load time.
#include "programs/blob_programs.h"

#include "programs/light_vector.h"
#include "programs/program_body.h"
#include "programs/program_slots.h"

namespace zarvo::programs {

namespace {

// The opening of both vertex programs, up to the packed normal: the rigid normal, normalising
// and position blocks of the material programs.
void vertex_opening(ProgramBody& p) {
  p.add("OPTION ARB_position_invariant;\n");
  p.add(
      "PARAM half = {0.5,0.5,0.5,0.5};PARAM two = {2.0,2.0,2.0,2.0};PARAM projection[4] = "
      "{state.matrix.projection};\nPARAM model[4] = {state.matrix.modelview};\n");
  p.add("TEMP eyeNormal,eyeVertex,lightVector,viewVector;\n");
  p.add(
      "DP3 eyeNormal.x, model[0], vertex.normal;\nDP3 eyeNormal.y, model[1], vertex.normal;\n"
      "DP3 eyeNormal.z, model[2], vertex.normal;\n");
  p.add(
      "DP3 eyeNormal.w, eyeNormal, eyeNormal;\nRSQ eyeNormal.w, eyeNormal.w;\n"
      "MUL eyeNormal.xyz, eyeNormal.w, eyeNormal;\n");
  p.add(
      "DP4 eyeVertex.x, model[0], vertex.position;\nDP4 eyeVertex.y, model[1], vertex.position;\n"
      "DP4 eyeVertex.z, model[2], vertex.position;\nDP4 eyeVertex.w, model[3], "
      "vertex.position;\n");
  p.add("MAD result.color.primary,eyeNormal,half,half;\n");
}

// Light vectors from set `first`, counting only the lights that have one.
void vertex_lights(ProgramBody& p, std::span<const int32_t> light_types, int first) {
  int k = 0;
  for (size_t i = 0; i < light_types.size(); ++i) {
    if (add_light_vector(p, light_types[i], static_cast<int>(i), first + k, nullptr)) ++k;
  }
}

// The lighting of both fragment programs: the unpacked normal and view direction, then for
// every scene light k, read from set first + k, a saturated diffuse term into `color` and a
// specular one (exponent the material's shininess) into `secondary_color`.
void fragment_lighting(ProgramBody& p, int light_count, int first) {
  p.add("PARAM two={2.0,2.0,2.0,2.0};PARAM m_one={-1.0,-1.0,-1.0,-1.0};\n");
  p.add("TEMP color,secondary_color,normal,viewVector,texel,light,light_vector;\n");
  p.add("MAD normal, fragment.color.primary,two,m_one;\n");
  p.add("MAD viewVector, fragment.color.secondary,two,m_one;\n");
  p.add(
      "DP3 normal.a, normal, normal;\nRSQ normal.a, normal.a;\nMUL normal.rgb, normal, "
      "normal.a;\n");
  p.add(
      "TEMP halfWay;\nDP3 viewVector.w, viewVector,viewVector;\nRSQ viewVector.w,viewVector.w;\n"
      "MUL viewVector.xyz, viewVector,viewVector.w;\n");
  // Without lights nothing would write the two sums that the rest reads.
  if (light_count == 0) p.add("MOV color,0;\nMOV secondary_color,0;\n");
  for (int k = 0; k < light_count; ++k) {
    p.addf("MOV light_vector,fragment.texcoord[%d];\n", first + k);
    p.add(
        "DP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\n"
        "MUL light.rgb, light_vector, light.a;\n");
    if (k == 0) {
      p.addf("DP3_SAT texel, normal, light;\nMUL color, texel,state.lightprod[%d].diffuse;\n", k);
    } else {
      p.addf(
          "DP3_SAT texel, normal, light;\nMAD_SAT color, texel,state.lightprod[%d].diffuse, "
          "color;\n",
          k);
    }
    p.add(
        "ADD halfWay,viewVector,light;\nDP3 halfWay.w, halfWay,halfWay;\n"
        "RSQ halfWay.w, halfWay.w;\nMUL halfWay.xyz, halfWay, halfWay.w;\n");
    p.add("DP3_SAT texel,halfWay,normal;\n");
    p.add(
        "LG2 light.w,texel.x;\nMUL light.w,light.w,state.material.shininess.x;\nEX2 "
        "texel,light.w;\n");
    if (k == 0) {
      p.addf("MUL secondary_color, texel,state.lightprod[%d].specular;\n", k);
    } else {
      p.addf("MAD_SAT secondary_color, texel,state.lightprod[%d].specular, secondary_color;\n", k);
    }
  }
}

// The glow mask's brightness: max + min of the colour channels, into texel.r and texel.g.
constexpr const char* kGlowSpread =
    "MAX texel.r,color.r,color.g;MAX texel.r,texel.r,color.b;\n"
    "MIN texel.g,color.r,color.g;MIN texel.g,texel.g,color.b;\n";

}  // namespace

std::string light_blob_vertex_text(std::span<const int32_t> light_types) {
  ProgramBody p;
  vertex_opening(p);
  p.addf("SUB viewVector,program.env[%d],eyeVertex;\n", kVertexEnvEyeCamera);
  p.add("DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n");
  p.add("MUL viewVector.xyz, viewVector.w,viewVector;\n");
  p.add("MAD result.color.secondary,viewVector,half,half;\n");
  p.add("MAD lightVector,eyeNormal,0.4,0.4;");
  p.addf("SWZ result.texcoord[%d],lightVector,x,y,z,1;", kBlobSetEnvironment);
  vertex_lights(p, light_types, kBlobFirstLightSet);
  return p.take();
}

std::string light_blob_fragment_text(int light_count) {
  ProgramBody p;
  fragment_lighting(p, light_count, kBlobFirstLightSet);
  p.addf("TEX texel, fragment.texcoord[%d],texture[%d],2D;\n", kBlobSetEnvironment,
         kBlobUnitEnvironment);
  p.add("MUL color,color,2;\n");
  p.add("MUL color,color,texel;\n");
  p.add("ADD color, color,secondary_color;\n");
  p.add("MOV color.a,0;\n");
  p.add("PARAM glow=0.9;");
  p.add(kGlowSpread);
  p.add("ADD texel.b,texel.r,texel.g;MUL texel.b,texel.b,glow.a;\n");
  p.add("ADD color.a,color.a,texel.b;\n");
  p.add("MOV result.color,color;\n");
  return p.take();
}

std::string metaball_vertex_text(std::span<const int32_t> light_types, bool fog) {
  ProgramBody p;
  vertex_opening(p);
  p.addf("SUB viewVector,eyeVertex,program.env[%d];\n", kVertexEnvCamera);
  p.add(
      "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n"
      "MUL viewVector.xyz, viewVector.w,viewVector;\n");
  // The view direction reflected about the normal: 2 (n.v) n - v, normalised.
  p.add("DP3 lightVector,eyeNormal,viewVector;\nMUL lightVector,lightVector,eyeNormal;\n");
  p.add(
      "MAD lightVector,two,lightVector,-viewVector;\nDP3 lightVector.w,lightVector,lightVector;\n"
      "RSQ lightVector.w,lightVector.w;");
  p.add("MUL lightVector,lightVector,lightVector.w;");
  p.addf("SWZ result.texcoord[%d],lightVector,-x,y,z,w;", kMetaballSetReflection);
  p.add("MAD result.color.secondary,viewVector,half,half;\n");
  if (fog) {
    // The material programs' height fog with its shaping fixed: density -0.32, threshold 0,
    // offset -0.01.
    p.addf("SUB viewVector,eyeVertex,program.env[%d];\n", kVertexEnvEyeCamera);
    p.add("DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n");
    p.add("PARAM density={-0.32,0.0,-0.01,0.0};\n");
    p.add("RCP viewVector.w,viewVector.w;\nMUL viewVector.w,viewVector.w,density.x;\n");
    p.add(
        "SGE viewVector.y,eyeVertex.y,density.y;\nMUL viewVector.z,viewVector.y,eyeVertex.y;\n"
        "SUB viewVector.z,viewVector.z,density.z;\nRCP viewVector.z,viewVector.z;"
        "MUL result.fogcoord.x,viewVector.w,viewVector.z;\n");
  }
  vertex_lights(p, light_types, kMetaballFirstLightSet);
  return p.take();
}

std::string metaball_fragment_text(int light_count, bool fog) {
  ProgramBody p;
  fragment_lighting(p, light_count, kMetaballFirstLightSet);
  p.add("ADD color, color,secondary_color;\n");
  p.addf("PARAM glow=%f;\n", 1.3);
  p.add(kGlowSpread);
  p.add("ADD texel.b,texel.r,texel.g;MUL texel.b,texel.b,glow;\n");
  p.add("MOV color.a,texel.b;\n");
  if (fog) {
    p.add("TEMP factor;\nPARAM one={1.0,1.0,1.0,1.0};\n");
    p.add("EX2 factor,fragment.fogcoord.x;\n");
    p.add("SUB_SAT texel,one,factor;\nMUL texel,texel,state.fog.color;\n");
    p.add("MAD color.rgb,color,factor,texel;\n");
  }
  p.add("MOV result.color,color;\n");
  return p.take();
}

}  // namespace zarvo::programs
