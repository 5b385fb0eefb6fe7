// Material vertex program texts, whole, for the setups that show each rule; texts are written here
// from the program's documented pieces, independently of the generator.
#include "programs/material_vertex_program.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "material_test_support.h"

namespace zarvo::programs {
namespace {

using namespace content;
using test::loaded_text;
using test::setup_with;

// With this option the driver computes the position exactly as the fixed pipeline does, and the
// program may not write result.position itself. No expected text therefore holds both this line
// and kProjection.
const std::string kInvariant = "OPTION ARB_position_invariant;\n";
// Declarations that open every text, after the option line if there is one. The later blocks rely
// on these names, and lightVector and viewVector double as scratch registers.
const std::string kPrelude =
    "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = {state.matrix.modelview};\n"
    "TEMP eyeNormal,eyeVertex,lightVector,viewVector;\n"
    "PARAM half = {0.5,0.5,0.5,0.5};\n";
// eyeNormal.w first holds the squared length, then its reciprocal root, and the .xyz mask keeps
// that scalar intact while the vector is scaled. This must be defined above kRigid and kSkinned,
// because the strings of a file are built from top to bottom.
const std::string kNormalise =
    "DP3 eyeNormal.w, eyeNormal, eyeNormal;\nRSQ eyeNormal.w, eyeNormal.w;\n"
    "MUL eyeNormal.xyz, eyeNormal.w, eyeNormal;\n";
// DP3 leaves out the fourth column of each row, so translation moves the vertex but not the
// normal.
const std::string kRigid =
    "DP3 eyeNormal.x, model[0], vertex.normal;\nDP3 eyeNormal.y, model[1], vertex.normal;\n"
    "DP3 eyeNormal.z, model[2], vertex.normal;\n" +
    kNormalise +
    "DP4 eyeVertex.x, model[0], vertex.position;\nDP4 eyeVertex.y, model[1], vertex.position;\n"
    "DP4 eyeVertex.z, model[2], vertex.position;\nDP4 eyeVertex.w, model[3], vertex.position;\n";
// a0.x is the first of four consecutive matrix rows: with 8 in it, rows 8 to 11 are read. The
// result always lands in eyeVertex, so a second use overwrites the first.
const std::string kDp4 =
    "DP4 eyeVertex.x,vertex.position,matrices[a0.x];\n"
    "DP4 eyeVertex.y,vertex.position,matrices[a0.x+1];\n"
    "DP4 eyeVertex.z,vertex.position,matrices[a0.x+2];\n"
    "DP4 eyeVertex.w,vertex.position,matrices[a0.x+3];\n";
// A direction needs three rows and no translation, so the fourth row of the matrix is not read.
const std::string kDp3 =
    "DP3 eyeNormal.x,vertex.normal,matrices[a0.x];\n"
    "DP3 eyeNormal.y,vertex.normal,matrices[a0.x+1];\n"
    "DP3 eyeNormal.z,vertex.normal,matrices[a0.x+2];\n";
// Blends two matrices: bones.x weighs the one at row bones.y, bones.z the one at row bones.w. The
// first result is parked in the temp registers because the second transform reuses eyeVertex and
// eyeNormal, and MAD then adds the two. Weights 0.75 and 0.25 give 0.75 A + 0.25 B. ARL does no
// scaling, so the attribute must hold row numbers, not matrix numbers. A blend of unit normals is
// generally shorter than one, hence the normalisation at the end.
const std::string kSkinned =
    "TEMP tempVertex,tempNormal;PARAM matrices[200] = { program.local[0..199] };\n"
    "ATTRIB bones=vertex.attrib[1];\nADDRESS a0;\n"
    "ARL a0.x,bones.y;\n" +
    kDp4 + "MUL tempVertex,eyeVertex,bones.x;\n" + kDp3 + "MUL tempNormal,eyeNormal,bones.x;\n" +
    "ARL a0.x,bones.w;\n" + kDp4 + "MAD eyeVertex,eyeVertex,bones.z,tempVertex;\n" + kDp3 +
    "MAD eyeNormal,eyeNormal,bones.z,tempNormal;\n" + kNormalise;
// Maps each component from -1..1 to 0..1, so -1 becomes 0 and 0 becomes 0.5, since a colour output
// would otherwise lose its negative half to clamping. Texts with a bump frame leave this line out.
const std::string kPackedNormal = "MAD result.color.primary,eyeNormal,half,half;\n";
// t2 is the normalised eye-space tangent, t3 the eye normal, and t1 ends as the cross product of
// t2 and -t3, perpendicular to both. For t2 = (1,0,0) and t3 = (0,0,1), t1 is (0,1,0). It has to
// follow the block that fills eyeNormal.
const std::string kBumpFrame =
    "TEMP t1,t2,t3;\n"
    "ATTRIB tan=vertex.attrib[14];\nATTRIB bin=vertex.attrib[15];\n"
    "DP3 t2.x, model[0], tan;\nDP3 t2.y, model[1], tan;\nDP3 t2.z, model[2], tan;\n"
    "DP3 t1.x, model[0], bin;\nDP3 t1.y, model[1], bin;\nDP3 t1.z, model[2], bin;\n"
    "MOV t3, eyeNormal;\n"
    "DP3 t2.w, t2, t2;\nRSQ t2.w, t2.w;MUL t2,t2,t2.w;\n"
    "XPD t1, t2,-t3;\n";
// RSQ followed by RCP yields the distance from program.env[1]. The coordinate is distance *
// env[6].x / (h - env[6].z), where h is eyeVertex.y, or 0 below env[6].y. With distance 10, env[6]
// = (0.5, 1, -1) and eyeVertex.y = 4 it is 5 / 5 = 1; at eyeVertex.y = 0 it is 5 / 1 = 5.
const std::string kFog =
    "SUB viewVector,eyeVertex,program.env[1];\n"
    "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n"
    "RCP viewVector.w,viewVector.w;\nMUL viewVector.w,viewVector.w,program.env[6].x;\n"
    "SGE viewVector.y,eyeVertex.y,program.env[6].y;\nMUL viewVector.z,viewVector.y,eyeVertex.y;\n"
    "SUB viewVector.z,viewVector.z,program.env[6].z;\n"
    "RCP viewVector.z,viewVector.z;MUL result.fogcoord.x,viewVector.w,viewVector.z;\n";
// Unit vector from the vertex towards program.env[1]. It reloads viewVector completely, so the
// values fog left there do no harm.
const std::string kView =
    "SUB viewVector,program.env[1],eyeVertex;\n"
    "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n"
    "MUL viewVector.xyz, viewVector.w,viewVector;\n";
// Turns the view vector into the bump frame and packs it into 0..1. lightVector is only borrowed
// here; each light that follows loads it afresh.
const std::string kSpecularBump =
    kView +
    "DP3 lightVector.x, -t2, viewVector;\nDP3 lightVector.y, -t1, viewVector;\n"
    "DP3 lightVector.z, t3, viewVector;\n"
    "MAD result.color.secondary,lightVector,half,half;\n";
const std::string kSpecular = kView + "MAD result.color.secondary,viewVector,half,half;\n";
// Used by skinned texts, where the position comes from the blended eyeVertex. It stands last, so
// no earlier block may change eyeVertex after the transform.
const std::string kProjection =
    "DP4 result.position.x, projection[0], eyeVertex;\n"
    "DP4 result.position.y, projection[1], eyeVertex;\n"
    "DP4 result.position.z, projection[2], eyeVertex;\n"
    "DP4 result.position.w, projection[3], eyeVertex;\n";

// Expects lightVector to be loaded just before. The axes and signs match kSpecularBump, so light
// and view vectors end up in the same frame.
std::string tangent_space(int out) {
  const std::string n = std::to_string(out);
  return "DP3 result.texcoord[" + n + "].x, -t2, lightVector;\nDP3 result.texcoord[" + n +
         "].y, -t1, lightVector;\nDP3 result.texcoord[" + n + "].z, t3, lightVector;\n";
}
std::string uv(int j) {
  return "MOV result.texcoord[" + std::to_string(j) + "],vertex.texcoord[" + std::to_string(j) +
         "];\n";
}
// Takes x and z of the eye position as coordinates and scales them by the constant. The swizzle
// sets z to 0, which leaves that slot free for kCausticsShadow.
const std::string kCausticsProjection =
    "PARAM Caustics=program.env[3];\n"
    "SWZ lightVector,eyeVertex,x,z,0,1;\nMUL lightVector,lightVector,Caustics;\n";
// Must come after kCausticsProjection, which would reset z. The depth is (env[5].y - eyeVertex.y)
// * env[4].z: 10, 4 and 0.1 give 0.6.
const std::string kCausticsShadow =
    "TEMP distVector;SUB distVector.w,program.env[5].y,eyeVertex.y;\n"
    "MUL lightVector.z,distVector.w,program.env[4];\n";

std::string whole(const std::string& body) {
  return "!!ARBvp1.0\n" + body + "END\n";
}

// A new cache for each call makes the generator load its program again. loaded_text returns the
// text only for exactly one load, so zero or two loads show up as a mismatch.
std::string generated(const MaterialSetup& setup) {
  ProgramCache cache;
  return loaded_text([&] { material_vertex_program(cache, setup); });
}

// The body leaves out the header and END, which whole() adds.
struct TextCase {
  const char* name;
  MaterialSetup setup;
  std::string body;
};

// Takes and returns a copy, so these helpers can be nested around setup_with in a table entry.
MaterialSetup skinned(MaterialSetup s) {
  s.skinned = true;
  return s;
}
MaterialSetup with_scene(MaterialSetup s, bool fog, bool shadow) {
  s.fog = fog;
  s.shadow_enabled = shadow;
  s.shadow_mode = shadow ? 1 : 0;
  return s;
}
// bump_layer counts from 1, and 0 means no bump layer.
MaterialSetup with_surface(MaterialSetup s, float specularity, uint8_t bump_layer) {
  s.specularity = specularity;
  s.bump_layer = bump_layer;
  return s;
}

// The expected block order is fixed: declarations, transform, packed normal or bump frame, fog,
// specular, lights, layers, projection.
TEST(MaterialVertexProgram, WholeTexts) {
  // Layers keep their own coordinate set and lights take the sets after them: two layers and three
  // lights use 0, 1 and 2 to 4. A light of another type uses up no set but keeps its state.light
  // index, so {7, 0, -1} writes texcoord[0] from state.light[1].
  const TextCase cases[] = {
      {"rigid, unlit, no layers", setup_with({}, {}),
       kInvariant + kPrelude + kRigid + kPackedNormal},
      {"skinned: no invariance option, projection last", skinned(setup_with({}, {})),
       kPrelude + kSkinned + kPackedNormal + kProjection},
      {"point then distant after three layers", setup_with({1, 0}, {LAYER_UV, LAYER_UV, LAYER_UV}),
       kInvariant + kPrelude + kRigid + kPackedNormal +
           "SUB result.texcoord[3],state.light[0].position, eyeVertex;\n"
           "MOV result.texcoord[4],state.light[1].position;\n" +
           uv(0) + uv(1) + uv(2)},
      {"a spot light gets the point light's vector in its own set", setup_with({2, 1}, {LAYER_UV}),
       kInvariant + kPrelude + kRigid + kPackedNormal +
           "SUB result.texcoord[1],state.light[0].position, eyeVertex;\n"
           "SUB result.texcoord[2],state.light[1].position, eyeVertex;\n" +
           uv(0)},
      {"lights of other types are skipped too", setup_with({7, 0, -1}, {}),
       kInvariant + kPrelude + kRigid + kPackedNormal +
           "MOV result.texcoord[0],state.light[1].position;\n"},
      {"UV wins over reflection; reflection; no source",
       setup_with({}, {LAYER_UV | LAYER_REFLECTION, LAYER_REFLECTION, 0,
                       LAYER_REFLECTION | LAYER_CAUSTICS}),
       kInvariant + kPrelude + kRigid + kPackedNormal + uv(0) +
           "SWZ eyeNormal,eyeNormal,x,y,z,1;\nMOV result.texcoord[1],eyeNormal;\n"
           "SWZ eyeNormal,eyeNormal,x,y,z,1;\nMOV result.texcoord[3],eyeNormal;\n"},
      {"caustics without shadows", with_scene(setup_with({}, {LAYER_CAUSTICS}), false, false),
       kInvariant + kPrelude + kRigid + kPackedNormal + kCausticsProjection +
           "MOV result.texcoord[0],lightVector;\n"},
      {"caustics with shadows carry the shadow depth",
       with_scene(setup_with({}, {LAYER_UV, LAYER_CAUSTICS}), false, true),
       kInvariant + kPrelude + kRigid + kPackedNormal + uv(0) + kCausticsProjection +
           kCausticsShadow + "MOV result.texcoord[1],lightVector;\n"},
      {"fog and specular, no bump",
       with_surface(with_scene(setup_with({0}, {}), true, false), 0.5f, 0),
       kInvariant + kPrelude + kRigid + kPackedNormal + kFog + kSpecular +
           "MOV result.texcoord[0],state.light[0].position;\n"},
      {"skinned, bump, fog, specular, distant, spot and point lights",
       skinned(with_surface(
           with_scene(setup_with({0, 2, 1}, {LAYER_BUMP | LAYER_UV, LAYER_UV}), true, true), 1.0f,
           1)),
       kPrelude + kSkinned + kBumpFrame + kFog + kSpecularBump +
           "MOV lightVector, state.light[0].position;\n" + tangent_space(2) +
           "SUB lightVector, state.light[1].position, eyeVertex;\n" + tangent_space(3) +
           "SUB lightVector, state.light[2].position, eyeVertex;\n" + tangent_space(4) + uv(0) +
           uv(1) + kProjection},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(generated(c.setup), whole(c.body)) << c.name;
  }
}

TEST(MaterialVertexProgram, SpecularAndBumpThresholdsAreStrict) {
  MaterialSetup s = setup_with({}, {});
  // Exactly at the threshold: no secondary colour is written.
  s.specularity = 0.001f;
  EXPECT_EQ(generated(s), whole(kInvariant + kPrelude + kRigid + kPackedNormal));
  s.specularity = 0.0011f;
  EXPECT_EQ(generated(s), whole(kInvariant + kPrelude + kRigid + kPackedNormal + kSpecular));
}

// Skinned 0x1, fog 0x2, shadow flag 0x4, bump 0x8, specular 0x10, light count << 5, light i
// distant 1 << (8 + i), layer j's source (1 UV, 2 reflection, 3 caustics) << (8 + lights + 2j).
TEST(MaterialVertexProgram, SignatureFollowsTheBitLayout) {
  struct Case {
    const char* name;
    MaterialSetup setup;
    uint32_t signature;
  };
  // Two lights put the layer fields at bit 10 and up, two bits each: 1 << 10, 2 << 12 and 3 << 14.
  // The last layer has no source and adds nothing.
  MaterialSetup everything = setup_with({0, 1}, {LAYER_UV, LAYER_REFLECTION, LAYER_CAUSTICS, 0});
  everything.skinned = true;
  everything.fog = true;
  everything.shadow_enabled = true;
  everything.specularity = 1;
  // Copied after the other fields are set, so only 0x8 differs. No layer here carries LAYER_BUMP,
  // which shows that the bit follows bump_layer.
  MaterialSetup bumped = everything;
  bumped.bump_layer = 1;
  // For example, 0x320 is one light (0x20), light 0 distant (0x100) and layer 0 with UV at bit 8 +
  // 1 (0x200). Eight lights give 8 << 5 = 0x100, so that case makes light 0 a point light and bit
  // 8 comes from the count alone.
  const Case cases[] = {
      {"nothing", setup_with({}, {}), 0},
      {"one distant light, one UV layer", setup_with({0}, {LAYER_UV}), 0x320},
      {"the shadow flag counts without a caustics layer",
       with_scene(setup_with({0}, {LAYER_UV}), false, true), 0x324},
      {"the shadow flag alone", with_scene(setup_with({}, {}), false, true), 0x4},
      {"fog", with_scene(setup_with({}, {}), true, false), 0x2},
      {"skinned", skinned(setup_with({}, {})), 0x1},
      {"specular, and the threshold is strict", with_surface(setup_with({}, {}), 0.0011f, 0), 0x10},
      {"at the threshold", with_surface(setup_with({}, {}), 0.001f, 0), 0},
      {"bump", with_surface(setup_with({}, {LAYER_BUMP | LAYER_UV}), 0, 1), 0x8 | 0x100},
      {"point and spot lights are counted, not marked", setup_with({1, 2}, {}), 2u << 5},
      {"distant lights after others", setup_with({2, 0, 1, 0}, {}),
       (4u << 5) | (1u << 9) | (1u << 11)},
      {"UV wins over reflection, reflection over caustics",
       setup_with({}, {LAYER_UV | LAYER_REFLECTION, LAYER_REFLECTION | LAYER_CAUSTICS,
                       LAYER_CAUSTICS, LAYER_HEIGHT}),
       (1u << 8) | (2u << 10) | (3u << 12)},
      {"lights of other types are counted", setup_with({7}, {LAYER_UV}), (1u << 5) | (1u << 9)},
      {"a count of eight reaches bit 8", setup_with({1, 1, 1, 1, 1, 1, 1, 0}, {}),
       (8u << 5) | (1u << 15)},
      {"eight distant lights and eight caustics layers fill the word",
       setup_with({0, 0, 0, 0, 0, 0, 0, 0},
                  {LAYER_CAUSTICS, LAYER_CAUSTICS, LAYER_CAUSTICS, LAYER_CAUSTICS, LAYER_CAUSTICS,
                   LAYER_CAUSTICS, LAYER_CAUSTICS, LAYER_CAUSTICS}),
       0xFFFF0000u | (0xFFu << 8) | (8u << 5)},
      {"skinned, fog, shadow, specular, two lights, four layers", everything,
       1u | 2u | 4u | 16u | (2u << 5) | (1u << 8) | (1u << 10) | (2u << 12) | (3u << 14)},
      {"the same with bump", bumped,
       1u | 2u | 4u | 8u | 16u | (2u << 5) | (1u << 8) | (1u << 10) | (2u << 12) | (3u << 14)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(material_vertex_signature(c.setup), c.signature)
        << c.name << ": 0x" << std::hex << material_vertex_signature(c.setup);
  }
}

// The counts index fixed arrays, so both the text and the signature must throw rather than read
// past them.
TEST(MaterialVertexProgram, CountsPastTheFixedArraysAreRefused) {
  MaterialSetup s;
  s.light_count = kMaxLights + 1;
  EXPECT_THROW(material_vertex_text(s), core::DemoError);
  // Back to a valid light count, so the throws below can only come from the layer count.
  s.light_count = 0;
  s.layer_count = -1;
  EXPECT_THROW(material_vertex_text(s), core::DemoError);
  s.layer_count = kMaxLayers + 1;
  EXPECT_THROW(material_vertex_signature(s), core::DemoError);
}

}  // namespace
}  // namespace zarvo::programs
