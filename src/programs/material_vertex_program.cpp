// The material vertex program generator, run once per surface binding while a scene loads.
#include "programs/material_vertex_program.h"

#include <GL/glext.h>

#include "programs/program_body.h"

namespace zarvo::programs {

namespace {

using namespace content;

enum LayerSource : uint32_t {
  SOURCE_NONE = 0,
  SOURCE_UV = 1,
  SOURCE_REFLECTION = 2,
  SOURCE_CAUSTICS = 3
};

LayerSource layer_source(uint32_t flags) {
  if (flags & LAYER_UV) return SOURCE_UV;
  if (flags & LAYER_REFLECTION) return SOURCE_REFLECTION;
  if (flags & LAYER_CAUSTICS) return SOURCE_CAUSTICS;
  return SOURCE_NONE;
}

bool writes_light_vector(int32_t type) {
  return type == LIGHT_DISTANT || type == LIGHT_POINT;
}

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
constexpr const char* kToTangentSpace =
    "DP3 result.texcoord[%d].x, -t2, lightVector;\n"
    "DP3 result.texcoord[%d].y, -t1, lightVector;\n"
    "DP3 result.texcoord[%d].z, t3, lightVector;\n";
constexpr const char* kViewVector =
    "SUB viewVector,program.env[1],eyeVertex;\n"
    "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n"
    "MUL viewVector.xyz, viewVector.w,viewVector;\n";

// What the text depends on, with the inputs that leave no trace in it taken out.
struct VertexShape {
  bool skinned, fog, shadow, bump, specular;
  int light_count;  // up to the last light that writes a vector
  int layer_count;  // all layers when a light vector follows them, else up to the last source
  bool caustics = false;
};

VertexShape shape_of(const MaterialSetup& s) {
  VertexShape shape{s.skinned, s.fog, false, s.bump(), s.specular(), 0, 0};
  for (int i = 0; i < s.light_count; ++i) {
    if (writes_light_vector(s.light_types[static_cast<size_t>(i)])) shape.light_count = i + 1;
  }
  shape.layer_count = s.layer_count;
  if (shape.light_count == 0) {
    while (shape.layer_count > 0 &&
           layer_source(s.layer_flags[static_cast<size_t>(shape.layer_count - 1)]) == SOURCE_NONE) {
      --shape.layer_count;
    }
  }
  for (int j = 0; j < shape.layer_count; ++j) {
    if (layer_source(s.layer_flags[static_cast<size_t>(j)]) == SOURCE_CAUSTICS)
      shape.caustics = true;
  }
  shape.shadow = s.shadow_enabled && shape.caustics;
  return shape;
}

}  // namespace

uint32_t material_vertex_signature(const MaterialSetup& setup) {
  material_setup_check(setup);
  const VertexShape shape = shape_of(setup);
  // Built wide: with eight lights or many layers the fields run past bit 31, and what falls off
  // only shortens the probe sequence; the cache tells texts apart by the texts themselves.
  uint64_t sig = 0;
  sig |= shape.skinned ? 1u : 0u;
  sig |= shape.fog ? 2u : 0u;
  sig |= shape.shadow ? 4u : 0u;
  sig |= shape.bump ? 8u : 0u;
  sig |= shape.specular ? 16u : 0u;
  sig |= static_cast<uint64_t>(shape.light_count) << 5;
  for (int i = 0; i < shape.light_count; ++i) {
    if (setup.light_types[static_cast<size_t>(i)] == LIGHT_DISTANT) sig |= uint64_t{1} << (8 + i);
  }
  for (int j = 0; j < shape.layer_count; ++j) {
    const uint64_t source = layer_source(setup.layer_flags[static_cast<size_t>(j)]);
    sig |= source << (8 + shape.light_count + 2 * j);
  }
  return static_cast<uint32_t>(sig ^ (sig >> 32));
}

std::string material_vertex_text(const MaterialSetup& s) {
  material_setup_check(s);
  const bool bump = s.bump();
  const int layers = s.layer_count;
  ProgramBody p;

  if (!s.skinned) p.add("OPTION ARB_position_invariant;\n");
  p.add(
      "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = "
      "{state.matrix.modelview};\n");
  p.add("TEMP eyeNormal,eyeVertex,lightVector,viewVector;\n");
  p.add("PARAM half = {0.5,0.5,0.5,0.5};\n");

  if (s.skinned) {
    p.add(
        "TEMP tempVertex,tempNormal;PARAM matrices[200] = { program.local[0..199] };\n"
        "ATTRIB bones=vertex.attrib[1];\nADDRESS a0;\n");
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
    p.add("ATTRIB tan=vertex.attrib[14];\nATTRIB bin=vertex.attrib[15];\n");
    p.add("DP3 t2.x, model[0], tan;\nDP3 t2.y, model[1], tan;\nDP3 t2.z, model[2], tan;\n");
    p.add("DP3 t1.x, model[0], bin;\nDP3 t1.y, model[1], bin;\nDP3 t1.z, model[2], bin;\n");
    p.add("MOV t3, eyeNormal;\n");
    p.add("DP3 t2.w, t2, t2;\nRSQ t2.w, t2.w;MUL t2,t2,t2.w;\n");
    p.add("XPD t1, t2,-t3;\n");
  } else {
    p.add("MAD result.color.primary,eyeNormal,half,half;\n");
  }

  if (s.fog) {
    p.add("SUB viewVector,eyeVertex,program.env[1];\n");
    p.add("DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n");
    p.add("RCP viewVector.w,viewVector.w;\nMUL viewVector.w,viewVector.w,program.env[6].x;\n");
    p.add(
        "SGE viewVector.y,eyeVertex.y,program.env[6].y;\nMUL "
        "viewVector.z,viewVector.y,eyeVertex.y;\n"
        "SUB viewVector.z,viewVector.z,program.env[6].z;\n"
        "RCP viewVector.z,viewVector.z;MUL result.fogcoord.x,viewVector.w,viewVector.z;\n");
  }

  if (s.specular()) {
    p.add(kViewVector);
    if (bump) {
      p.add(
          "DP3 lightVector.x, -t2, viewVector;\nDP3 lightVector.y, -t1, viewVector;\n"
          "DP3 lightVector.z, t3, viewVector;\n");
      p.add("MAD result.color.secondary,lightVector,half,half;\n");
    } else {
      p.add("MAD result.color.secondary,viewVector,half,half;\n");
    }
  }

  // Light vectors follow the layers' coordinate sets, counting only the lights that write one.
  int k = 0;
  for (int i = 0; i < s.light_count; ++i) {
    const int32_t type = s.light_types[static_cast<size_t>(i)];
    if (!writes_light_vector(type)) continue;
    const int out = layers + k;
    if (type == LIGHT_DISTANT) {
      if (bump) {
        p.addf("MOV lightVector, state.light[%d].position;\n", i);
        p.addf(kToTangentSpace, out, out, out);
      } else {
        p.addf("MOV result.texcoord[%d],state.light[%d].position;\n", out, i);
      }
    } else if (bump) {
      p.addf("SUB lightVector, state.light[%d].position, eyeVertex;\n", i);
      p.addf(kToTangentSpace, out, out, out);
    } else {
      p.addf("SUB result.texcoord[%d],state.light[%d].position, eyeVertex;\n", out, i);
    }
    ++k;
  }

  for (int j = 0; j < layers; ++j) {
    switch (layer_source(s.layer_flags[static_cast<size_t>(j)])) {
      case SOURCE_UV:
        p.addf("MOV result.texcoord[%d],vertex.texcoord[%d];\n", j, j);
        break;
      case SOURCE_REFLECTION:
        p.addf("SWZ eyeNormal,eyeNormal,x,y,z,1;\nMOV result.texcoord[%d],eyeNormal;\n", j);
        break;
      case SOURCE_CAUSTICS:
        p.add("PARAM Caustics=program.env[3];\n");
        p.add("SWZ lightVector,eyeVertex,x,z,0,1;\nMUL lightVector,lightVector,Caustics;\n");
        if (s.shadow_enabled) {
          p.add("TEMP distVector;SUB distVector.w,program.env[5].y,eyeVertex.y;\n");
          p.add("MUL lightVector.z,distVector.w,program.env[4];\n");
        }
        p.addf("MOV result.texcoord[%d],lightVector;\n", j);
        break;
      case SOURCE_NONE:
        break;
    }
  }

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
