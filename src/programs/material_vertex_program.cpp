// The material vertex program generator, run once per surface binding while a scene loads.
#include "programs/material_vertex_program.h"

#include <GL/glext.h>

#include "programs/light_vector.h"
#include "programs/program_body.h"
#include "programs/program_slots.h"

namespace zarvo::programs {

namespace {

using namespace content;

// Turns a MaterialSetup into the text of an ARB vertex program and a 32-bit signature, and asks
// the cache for the program with both. The text starts with the eye-space position and normal,
// then adds the tangent frame, fog, view vector, light vectors and layer coordinates. The later
// steps reuse eyeNormal, viewVector and lightVector as scratch, so moving one can destroy a value
// that another still reads.
enum LayerSource : uint32_t {
  SOURCE_NONE = 0,
  SOURCE_UV = 1,
  SOURCE_REFLECTION = 2,
  SOURCE_CAUSTICS = 3
};

// When a layer carries several source flags the first match wins, for the signature and the text
// alike. Results must stay within 0 to 3, because the signature gives a layer two bits.
LayerSource layer_source(uint32_t flags) {
  if (flags & LAYER_UV) return SOURCE_UV;
  if (flags & LAYER_REFLECTION) return SOURCE_REFLECTION;
  if (flags & LAYER_CAUSTICS) return SOURCE_CAUSTICS;
  return SOURCE_NONE;
}

// a0.x is the index of a bone's first matrix row, not the number of the bone: with 8 in it, rows 8
// to 11 are read.
constexpr const char* kSkinDp4 =
    "DP4 eyeVertex.x,vertex.position,matrices[a0.x];\n"
    "DP4 eyeVertex.y,vertex.position,matrices[a0.x+1];\n"
    "DP4 eyeVertex.z,vertex.position,matrices[a0.x+2];\n"
    "DP4 eyeVertex.w,vertex.position,matrices[a0.x+3];\n";
constexpr const char* kSkinDp3 =
    "DP3 eyeNormal.x,vertex.normal,matrices[a0.x];\n"
    "DP3 eyeNormal.y,vertex.normal,matrices[a0.x+1];\n"
    "DP3 eyeNormal.z,vertex.normal,matrices[a0.x+2];\n";
constexpr const char* kNormalise =
    "DP3 eyeNormal.w, eyeNormal, eyeNormal;\n"
    "RSQ eyeNormal.w, eyeNormal.w;\n"
    "MUL eyeNormal.xyz, eyeNormal.w, eyeNormal;\n";

// The tangent frame that the bump block builds: t2 tangent, t1 binormal, t3 normal.
constexpr TangentAxes kTangentAxes = {"-t2", "-t1", "t3"};

}  // namespace

// Example: a skinned surface with fog, two lights of which the first is distant, and one UV layer
// gives 1 + 2 + 64 + 256 + 1024 = 1347, the layer field starting at bit 8 + 2.
uint32_t material_vertex_signature(const MaterialSetup& s) {
  material_setup_check(s);
  uint32_t sig = 0;
  sig |= s.skinned ? 1u : 0u;
  sig |= s.fog ? 2u : 0u;
  sig |= s.shadow_enabled ? 4u : 0u;
  sig |= s.bump() ? 8u : 0u;
  sig |= s.specular() ? 16u : 0u;
  sig |= static_cast<uint32_t>(s.light_count) << 5;
  for (int i = 0; i < s.light_count; ++i) {
    if (s.light_types[static_cast<size_t>(i)] == LIGHT_DISTANT) sig |= 1u << (8 + i);
  }
  // Eight lights and eight layers end at bit 31, so every field fits the word.
  for (int j = 0; j < s.layer_count; ++j) {
    const uint32_t source = layer_source(s.layer_flags[static_cast<size_t>(j)]);
    sig |= source << (8 + s.light_count + 2 * j);
  }
  return sig;
}

std::string material_vertex_text(const MaterialSetup& s) {
  material_setup_check(s);
  const bool bump = s.bump();
  const int layers = s.layer_count;
  ProgramBody p;

  // With this option the fixed-function transform supplies the clip position, and the program may
  // not write result.position. A skinned vertex moves with its bones, so its program writes the
  // position itself at the end.
  if (!s.skinned) p.add("OPTION ARB_position_invariant;\n");
  p.add(
      "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = "
      "{state.matrix.modelview};\n");
  p.add("TEMP eyeNormal,eyeVertex,lightVector,viewVector;\n");
  p.add("PARAM half = {0.5,0.5,0.5,0.5};\n");

  if (s.skinned) {
    p.addf(
        "TEMP tempVertex,tempNormal;PARAM matrices[%d] = { program.local[%d..%d] };\n"
        "ATTRIB bones=vertex.attrib[%d];\nADDRESS a0;\n",
        kBoneMatrixRows, kVertexLocalBones, kVertexLocalBones + kBoneMatrixRows - 1, kAttribBones);
    // Two bones blend here: bones.x and bones.y are the first weight and row index, bones.z and
    // bones.w the second. The first result is parked in the temp registers because the shared
    // blocks overwrite eyeVertex and eyeNormal.
    p.add("ARL a0.x,bones.y;\n");
    p.add(kSkinDp4);
    p.add("MUL tempVertex,eyeVertex,bones.x;\n");
    p.add(kSkinDp3);
    p.add("MUL tempNormal,eyeNormal,bones.x;\n");
    p.add("ARL a0.x,bones.w;\n");
    p.add(kSkinDp4);
    p.add("MAD eyeVertex,eyeVertex,bones.z,tempVertex;\n");
    p.add(kSkinDp3);
    p.add("MAD eyeNormal,eyeNormal,bones.z,tempNormal;\n");
    p.add(kNormalise);
  } else {
    p.add(
        "DP3 eyeNormal.x, model[0], vertex.normal;\nDP3 eyeNormal.y, model[1], vertex.normal;\n"
        "DP3 eyeNormal.z, model[2], vertex.normal;\n");
    p.add(kNormalise);
    p.add(
        "DP4 eyeVertex.x, model[0], vertex.position;\nDP4 eyeVertex.y, model[1], vertex.position;\n"
        "DP4 eyeVertex.z, model[2], vertex.position;\nDP4 eyeVertex.w, model[3], "
        "vertex.position;\n");
  }

  if (bump) {
    p.add("TEMP t1,t2,t3;\n");
    p.addf("ATTRIB tan=vertex.attrib[%d];\nATTRIB bin=vertex.attrib[%d];\n", kAttribTangent,
           kAttribBinormal);
    p.add("DP3 t2.x, model[0], tan;\nDP3 t2.y, model[1], tan;\nDP3 t2.z, model[2], tan;\n");
    p.add("DP3 t1.x, model[0], bin;\nDP3 t1.y, model[1], bin;\nDP3 t1.z, model[2], bin;\n");
    p.add("MOV t3, eyeNormal;\n");
    p.add("DP3 t2.w, t2, t2;\nRSQ t2.w, t2.w;MUL t2,t2,t2.w;\n");
    // The binormal used from here on is normal x tangent: a tangent along x and a normal along z
    // give y.
    p.add("XPD t1, t2,-t3;\n");
  } else {
    p.add("MAD result.color.primary,eyeNormal,half,half;\n");
  }

  // (distance to the camera x density) / (h - offset), h the eye-space height at or above the
  // threshold and 0 below it.
  if (s.fog) {
    p.addf("SUB viewVector,eyeVertex,program.env[%d];\n", kVertexEnvEyeCamera);
    p.add("DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n");
    p.addf("RCP viewVector.w,viewVector.w;\nMUL viewVector.w,viewVector.w,program.env[%d].x;\n",
           kVertexEnvFog);
    // SGE yields 1 or 0, which keeps or zeroes the height without a branch. With distance x
    // density = 1, threshold 2 and offset -1, height 4 gives 1 / 5 = 0.2 and height 1 gives 1 / 1
    // = 1.
    p.addf(
        "SGE viewVector.y,eyeVertex.y,program.env[%d].y;\nMUL "
        "viewVector.z,viewVector.y,eyeVertex.y;\n"
        "SUB viewVector.z,viewVector.z,program.env[%d].z;\n"
        "RCP viewVector.z,viewVector.z;MUL result.fogcoord.x,viewVector.w,viewVector.z;\n",
        kVertexEnvFog, kVertexEnvFog);
  }

  if (s.specular()) {
    // The fog step left its own values in viewVector, so it is computed afresh, this time pointing
    // from the vertex to the camera.
    p.addf("SUB viewVector,program.env[%d],eyeVertex;\n", kVertexEnvEyeCamera);
    p.add(
        "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n"
        "MUL viewVector.xyz, viewVector.w,viewVector;\n");
    if (bump) {
      p.add(
          "DP3 lightVector.x, -t2, viewVector;\nDP3 lightVector.y, -t1, viewVector;\n"
          "DP3 lightVector.z, t3, viewVector;\n");
      p.add("MAD result.color.secondary,lightVector,half,half;\n");
    } else {
      p.add("MAD result.color.secondary,viewVector,half,half;\n");
    }
  }

  // Light vectors follow the layers' coordinate sets, counting only the lights that have one.
  int k = 0;
  for (int i = 0; i < s.light_count; ++i) {
    // The sets have no gaps: if light 0 gets no vector, light 1 still takes the set for k = 0.
    // Without bump the axes must be null, as t1 to t3 are undeclared then.
    if (add_light_vector(p, s.light_types[static_cast<size_t>(i)], i, material_light_set(layers, k),
                         bump ? &kTangentAxes : nullptr)) {
      ++k;
    }
  }

  for (int j = 0; j < layers; ++j) {
    switch (layer_source(s.layer_flags[static_cast<size_t>(j)])) {
      case SOURCE_UV:
        p.addf("MOV result.texcoord[%d],vertex.texcoord[%d];\n", j, j);
        break;
      case SOURCE_REFLECTION:
        // Normalising left the reciprocal length in w, so w is set to 1 before the normal goes out
        // as a coordinate.
        p.addf("SWZ eyeNormal,eyeNormal,x,y,z,1;\nMOV result.texcoord[%d],eyeNormal;\n", j);
        break;
      case SOURCE_CAUSTICS:
        // (x s, z s, 0, 1) of the eye-space position; with shadows z carries the shadow depth,
        // (plane height - height) x depth scale, as the shadow map stores it.
        p.addf("PARAM Caustics=program.env[%d];\n", kVertexEnvCaustics);
        p.add("SWZ lightVector,eyeVertex,x,z,0,1;\nMUL lightVector,lightVector,Caustics;\n");
        if (s.shadow_enabled) {
          p.addf("TEMP distVector;SUB distVector.w,program.env[%d].y,eyeVertex.y;\n",
                 kVertexEnvShadowArea);
          p.addf("MUL lightVector.z,distVector.w,program.env[%d];\n", kVertexEnvDepthScale);
        }
        p.addf("MOV result.texcoord[%d],lightVector;\n", j);
        break;
      case SOURCE_NONE:
        break;
    }
  }

  // eyeVertex is multiplied by the projection alone, so the bone matrices must already lead to eye
  // space.
  if (s.skinned) {
    p.add(
        "DP4 result.position.x, projection[0], eyeVertex;\n"
        "DP4 result.position.y, projection[1], eyeVertex;\n"
        "DP4 result.position.z, projection[2], eyeVertex;\n"
        "DP4 result.position.w, projection[3], eyeVertex;\n");
  }
  return p.take();
}

GLuint material_vertex_program(ProgramCache& vertex_cache, const MaterialSetup& setup) {
  return program_cache_get(vertex_cache, material_vertex_signature(setup),
                           material_vertex_text(setup), GL_VERTEX_PROGRAM_ARB);
}

}  // namespace zarvo::programs
