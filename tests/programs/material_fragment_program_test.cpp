// Material fragment program texts in both dialects, whole, for the setups that show each rule;
// texts are written here from the program's documented pieces, independently of the generator.
#include "programs/material_fragment_program.h"

#include <gtest/gtest.h>

#include <string>

#include "material_test_support.h"

namespace zarvo::programs {
namespace {

using namespace content;
using test::loaded_text;
using test::setup_with;

std::string n(int v) {
  return std::to_string(v);
}

// ---- ARB pieces ----
const std::string kOpening =
    "OPTION ARB_precision_hint_nicest;MOV result.color, fragment.color;"
    "TEMP color,glos,secondary_color,texel,light,light_vector;\n"
    "PARAM two=2;\nPARAM m_one=-1;\n";
// Maps a stored height of 0 to 1 onto -0.03 to 0.03, so 0.5 means no shift. Layer j reads
// coordinate set j and texture unit j.
std::string height_of(int j) {
  return "TEMP height;\nTEX height, fragment.texcoord[" + n(j) + "],texture[" + n(j) +
         "],2D;\nMAD height,height,0.06,-0.03;";
}
// The secondary colour carries the vector packed into 0 to 1; v * 2 - 1 restores -1 to 1, and the
// last three lines normalise it, with w as scratch for the reciprocal length. It relies on two and
// m_one from kOpening, and declares the halfWay that the specular part of light() uses.
const std::string kViewVector =
    "TEMP viewVector,halfWay;\nMAD viewVector,fragment.color.secondary,two,m_one;\n"
    "DP3 viewVector.w,viewVector,viewVector;\nRSQ viewVector.w,viewVector.w;\n"
    "MUL viewVector.xyz, viewVector,viewVector.w;\n";
// The normal comes from the primary colour here and from a texture in bump_normal. Both pieces
// declare normal, so a text holds exactly one of them, placed before the lights that read it.
const std::string kUnpackedNormal =
    "TEMP normal,nrm;\nMAD nrm,fragment.color.primary,two,m_one;\nSWZ nrm,nrm,x,y,z,1;\n"
    "DP3 normal.a, nrm, nrm;\nRSQ normal.a, normal.a;\nMUL normal.rgb, nrm, normal.a;\n";
// With height, the lookup is moved along the view vector by the height, so height_of and
// kViewVector must come earlier in the text. Without it the coordinate is copied unchanged. The
// sample is then unpacked to -1 to 1 and normalised.
std::string bump_normal(int b, bool height) {
  return std::string("TEMP normal;\n") +
         (height ? "MAD normal,height,viewVector,fragment.texcoord[" + n(b) + "];\n"
                 : "MOV normal,fragment.texcoord[" + n(b) + "];\n") +
         "TEX texel,normal,texture[" + n(b) + "],2D;\nMAD texel,texel,two,m_one;\n" +
         "SWZ texel,texel,r,g,b,a;\n" +
         "DP3 normal.a, texel, texel;\nRSQ normal.a, normal.a;\nMUL normal.rgb, texel, normal.a;\n";
}
// Here i picks the light's state and set the coordinate set that carries its direction. Light 0
// uses MUL because color has no value yet; later lights add to it with MAD_SAT, so they must
// follow light 0.
std::string light(int i, int set, bool specular) {
  std::string t = "MOV light_vector,fragment.texcoord[" + n(set) +
                  "];\nDP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\n"
                  "MUL light.rgb, light_vector, light.a;\n";
  t += i == 0 ? "DP3 texel, normal, light;\nMUL color, texel,state.lightprod[0].diffuse;\n"
              : "DP3 texel, normal, light;\nMAD_SAT color, texel,state.lightprod[" + n(i) +
                    "].diffuse, color;\n";
  // LG2, MUL and EX2 together raise the clamped cosine to the power glos.x: 0.5 with a power of 2
  // gives -1, then -2, then 0.25. The text must have set glos and viewVector before this point.
  if (specular) {
    t += "ADD halfWay,viewVector,light;\nDP3 halfWay.w, halfWay,halfWay;\n"
         "RSQ halfWay.w, halfWay.w;\nMUL halfWay.xyz, halfWay, halfWay.w;\n"
         "DP3_SAT texel,halfWay,normal;\n"
         "LG2 light.w,texel.x;\nMUL light.w,light.w,glos.x;\nEX2 texel,light.w;\n";
    t += i == 0 ? "MUL secondary_color, texel,state.lightprod[0].specular;\n"
                : "MAD_SAT secondary_color, texel,state.lightprod[" + n(i) +
                      "].specular, secondary_color;\n";
  }
  return t;
}
// Subtracting a value from itself sets alpha to 0 without needing a constant. Both clears are
// expected even in texts with no lights or no specular part.
const std::string kSecondaryAlpha = "SUB secondary_color.a,secondary_color.a,secondary_color.a;\n";
const std::string kColourAlpha = "SUB color.a,color.a,color.a;\n";
// The .rgb mask keeps a colour layer from touching alpha, which belongs to the alpha and glow
// pieces.
std::string colour(int j, const std::string& op) {
  return "TEMP texel" + n(j) + ";\nTEX texel" + n(j) + ", fragment.texcoord[" + n(j) +
         "],texture[" + n(j) + "],2D;\n" + op + " color.rgb,color,texel" + n(j) + ";\n";
}
// Copies the red channel into alpha and leaves the colour alone. It is a MOV, so when several such
// layers follow one another the last one decides alpha.
std::string alpha(int j) {
  return "TEMP texel" + n(j) + ";\nTEX texel" + n(j) + ", fragment.texcoord[" + n(j) +
         "],texture[" + n(j) + "],2D;\nMOV color.a,texel" + n(j) + ".r;\n";
}
// Comes after the texture layers, so they do not tint or darken the highlights, and before the
// glow and shadow pieces, which therefore act on the sum.
const std::string kAddSpecular = "ADD color.rgb, color,secondary_color;\n";
// Set c gives the shadow coordinates and unit the map. The weights 1, 1/255, 1/255^2 and 1/255^3
// join four channels into one depth, and a small bias is added before the comparison. SGE then
// gives 1 for lit and 0 for shadowed. The piece reuses light as scratch, so it must follow all
// lighting.
std::string shadow(int c, int unit, int mode) {
  std::string t = "TEMP temp_shadow;\nMOV light,fragment.texcoord[" + n(c) +
                  "];MAD temp_shadow,light,program.env[5],program.env[4];\n"
                  "TEMP shadow;TEX shadow,temp_shadow,texture[" +
                  n(unit) +
                  "],2D;\n"
                  "PARAM divider={1.0,0.00392156,0.0000153787,0.00000006031};\n"
                  "DP4 shadow.x,shadow,divider;\nADD shadow.x,shadow.x,0.00692156;\n"
                  "MOV_SAT light.z,light.z;\nSGE shadow.y,shadow.x,light.z;\n";
  // Mode 2 replaces the hard 0 or 1 with a graded value. With a biased depth of 0.4, light.z of
  // 0.9 and env[6].x of 2: the difference is 0.5, times 0.6 is 0.3, doubled is 0.6, leaving 0.4 of
  // the light. When light.z is not beyond the stored depth the difference clamps to 0 and the
  // result is 1.
  if (mode == 2) {
    t += "SUB_SAT shadow.y,light.z,shadow.x;\nSUB shadow.x,1,shadow.x;\n"
         "MUL_SAT shadow.x,shadow.x,shadow.y;\nMUL_SAT shadow.x,shadow.x,program.env[6].x;\n"
         "SUB shadow.y,1,shadow.x;\n";
  }
  // env[6].y is added with clamping, so it raises the darkest shadow while a fully lit pixel stays
  // at 1. Only rgb is scaled; alpha keeps its value.
  return t + "ADD_SAT shadow.x,shadow.y,program.env[6].y;\nMUL color.rgb,color,shadow.x;\n";
}
// The glow amount is the largest plus the smallest colour channel, times local[0].r: (0.8, 0.5,
// 0.2) gives 1.0 before scaling. A glow layer has already written alpha, so the amount is added to
// it; otherwise it replaces the cleared alpha.
std::string glow(bool glow_layer) {
  return std::string(
             "MAX texel.r,color.r,color.g;MAX texel.r,texel.r,color.b;\n"
             "MIN texel.g,color.r,color.g;MIN texel.g,texel.g,color.b;\n"
             "ADD texel.b,texel.r,texel.g;MUL texel.b,texel.b,program.local[0].r;\n") +
         (glow_layer ? "ADD color.a,color.a,texel.b;\n" : "MOV color.a,texel.b;\n");
}
// The factor is 2 to the power of the fog coordinate: 0 keeps the full colour, -1 mixes half
// colour with half fog. It follows the glow piece, so glow is measured on the unfogged colour, and
// the .rgb mask leaves the glow alpha intact.
const std::string kFog =
    "TEMP factor;\nPARAM one={1.0,1.0,1.0,0.25};\nEX2 factor,fragment.fogcoord.x;\n"
    "SUB_SAT texel,one,factor;\nMUL texel,texel,state.fog.color;\n"
    "MAD color.rgb,color,factor,texel;\n";
const std::string kClosing = "MOV result.color,color;\n";

// ---- NV pieces ----
const std::string kNvOpening = "DEFINE two={2,2,2,2};\nDEFINE m_one={-1,-1,-1,-1};\n";
// Leaves the unit normal in R5, as nv_bump does, so nv_light reads the same register whichever of
// the two came first.
const std::string kNvNormal =
    "MAD R6,f[COL0],two,m_one;\nDP3 R5.w, R6, R6;\nRSQ R5.w, R5.w;\nMUL R5.xyz, R6, R5.w;\n";
// Unlike bump_normal, this has no height variant: the coordinate goes straight into the lookup.
std::string nv_bump(int b) {
  return "TEX R2, f[TEX" + n(b) + "],TEX" + n(b) +
         ",2D;\nMAD R2,R2,two,m_one;\nDP3 R5.w, R2, R2;\nRSQ R5.w, R5.w;\nMUL R5.xyz, R2, R5.w;\n";
}
const std::string kNvView =
    "MAD R7,f[COL1],two,m_one;\nDP3 R7.w,R7,R7;\nRSQ R7.w,R7.w;\nMUL R7.xyz, R7,R7.w;\n";
// Constants are named by letter, lower case for diffuse and upper case for specular: light 0 is a
// and A, light 3 is d and D. R0 gathers diffuse light and R1 specular, with light 0 initialising
// each.
std::string nv_light(int i, int set, bool specular) {
  const std::string d(1, static_cast<char>('a' + i)), s(1, static_cast<char>('A' + i));
  std::string t = "DECLARE " + d + ";\nMOV R4,f[TEX" + n(set) +
                  "];\nDP3 R3.w, R4,R4;\nRSQ R3.w, R3.w;\nMUL R3.xyz, R4, R3.w;\n";
  t += i == 0 ? "DP3 R2, R5, R3;\nMUL R0, R2,a;\n"
              : "DP3 R2, R5, R3;\nMAD_SAT R0, R2," + d + ",R0;\n";
  // The same power by logarithm as in light(), but with shininess.x as the exponent, so the
  // shininess declaration has to come before the first light. R7 must already hold the view
  // vector.
  if (specular) {
    t += "DECLARE " + s +
         ";\nADD R8,R7,R3;\nDP3 R8.w, R8,R8;\nRSQ R8.w, R8.w;\nMUL R8.xyz, R8, R8.w;\n"
         "DP3_SAT R2,R8,R5;\nLG2 R3.w,R2.x;\nMUL R3.w,R3.w,shininess.x;\nEX2 R2,R3.w;\n";
    t += i == 0 ? "MUL R1, R2,A;\n" : "MAD_SAT R1, R2," + s + ",R1;\n";
  }
  return t;
}
// Samples go to R9 and up because the pieces before use R0 to R8: layer 0 takes R9, layer 4 takes
// R13. The word "alpha" is a marker, not an opcode; it selects the copy of the x channel into
// R0.w.
std::string nv_layer(int j, const std::string& op) {
  const std::string r = "R" + n(9 + j);
  return "TEX " + r + ", f[TEX" + n(j) + "],TEX" + n(j) + ",2D;\n" +
         (op == "alpha" ? "MOV R0.w," + r + ".x;\n" : op + " R0.xyz,R0," + r + ";\n");
}
// Overwrites R2 and R8, so it must come after the line that moves the glow amount out of R2.z.
const std::string kNvFog =
    "DECLARE fog_color;\nDEFINE one={1.0,1.0,1.0,0.25};\nEX2 R8,f[FOGC].x;\n"
    "SUB_SAT R2,one,R8;\nMUL R2,R2,fog_color;\nMAD R0.xyz,R0,R8,R2;\n";
// Stops with the amount in R2.z; the expected text adds its own line to bring it into R0.w.
const std::string kNvGlow =
    "DECLARE glow;\nMAX R2.x,R0.x,R0.y;MAX R2.x,R2.x,R0.z;\nMIN R2.y,R0.x,R0.y;MIN "
    "R2.y,R2.y,R0.z;\n"
    "ADD R2.z,R2.x,R2.y;MUL R2.z,R2.z,glow.x;\n";

// Each call starts with an empty cache, so no case depends on a program built for an earlier one.
std::string generated(const MaterialSetup& setup, FragmentDialect dialect) {
  ProgramCache cache;
  return loaded_text([&] { material_fragment_program(cache, setup, dialect); });
}

// body leaves out the header and the closing END, which the loop adds for the dialect; name is
// printed when a case fails.
struct TextCase {
  const char* name;
  MaterialSetup setup;
  FragmentDialect dialect;
  std::string body;
};

// Takes the setup by value and returns the changed copy, so calls can be nested around setup_with.
MaterialSetup scene(MaterialSetup s, bool fog, bool shadow, uint8_t mode) {
  s.fog = fog;
  s.shadow_enabled = shadow;
  s.shadow_mode = mode;
  return s;
}
// bump_layer counts from 1, with 0 for no bump layer: the cases pass 2 when the bump texture is
// layer 1, and 1 when it is layer 0.
MaterialSetup surface(MaterialSetup s, float specularity, float glow, uint8_t bump_layer) {
  s.specularity = specularity;
  s.glow = glow;
  s.bump_layer = bump_layer;
  return s;
}

constexpr auto ARB = FragmentDialect::ARB;
constexpr auto NV = FragmentDialect::NV;
constexpr uint32_t COLR_MUL = LAYER_UV | LAYER_OP_MUL;

// Whole texts are compared, so the order of the pieces is tested along with their content. Layers
// take coordinate sets from 0 and the lights take the sets after them: with six layers, lights 0
// and 1 read sets 6 and 7. The shadow map uses the unit after the last layer, while its
// coordinates come from the caustics layer's set if there is one, otherwise from the first
// light's.
TEST(MaterialFragmentProgram, WholeTexts) {
  const TextCase cases[] = {
      {"diffuse only, one colour layer, one light", setup_with({1}, {COLR_MUL}), ARB,
       kOpening + kUnpackedNormal + light(0, 1, false) + kSecondaryAlpha + kColourAlpha +
           colour(0, "MUL") + kClosing},
      {"additive layer", setup_with({}, {LAYER_UV | LAYER_OP_ADD}), ARB,
       kOpening + kUnpackedNormal + kSecondaryAlpha + kColourAlpha + colour(0, "ADD") + kClosing},
      {"TRAN layer writes alpha only; ADDITIVE and GLOW do the same",
       setup_with({}, {COLR_MUL, LAYER_ALPHA | LAYER_UV | LAYER_OP_MUL, LAYER_ADDITIVE | LAYER_UV,
                       LAYER_GLOW | LAYER_UV}),
       ARB,
       kOpening + kUnpackedNormal + kSecondaryAlpha + kColourAlpha + colour(0, "MUL") + alpha(1) +
           alpha(2) + alpha(3) + kClosing},
      {"layers with no op follow the one before; the first multiplies",
       setup_with({}, {LAYER_UV | LAYER_OP_DIFFERENCE, LAYER_UV | LAYER_OP_ADD, LAYER_UV,
                       LAYER_UV | LAYER_OP_MUL, LAYER_UV}),
       ARB,
       kOpening + kUnpackedNormal + kSecondaryAlpha + kColourAlpha + colour(0, "MUL") +
           colour(1, "ADD") + colour(2, "ADD") + colour(3, "MUL") + colour(4, "MUL") + kClosing},
      {"hard shadows without caustics read the first light's set and unit `layers`",
       scene(setup_with({0}, {COLR_MUL}), false, true, 1), ARB,
       kOpening + kUnpackedNormal + light(0, 1, false) + kSecondaryAlpha + kColourAlpha +
           colour(0, "MUL") + shadow(1, 1, 1) + kClosing},
      {"soft shadows with fog: caustics coordinates, no fog lines",
       scene(setup_with({0, 1}, {COLR_MUL, LAYER_CAUSTICS | LAYER_OP_ADD}), true, true, 2), ARB,
       kOpening + kUnpackedNormal + light(0, 2, false) + light(1, 3, false) + kSecondaryAlpha +
           kColourAlpha + colour(0, "MUL") +
           "TEMP texel1;\nSWZ texel1,fragment.texcoord[1],x,y,0,1;\n"
           "TEX texel1, texel1,texture[1],2D;\nADD color.rgb,color,texel1;\n" +
           shadow(1, 2, 2) + kClosing},
      {"soft shadow mode without the shadow map still leaves fog out",
       scene(setup_with({}, {}), true, false, 2), ARB,
       kOpening + kUnpackedNormal + kSecondaryAlpha + kColourAlpha + kClosing},
      {"fog, glow without a glow layer",
       surface(scene(setup_with({}, {}), true, false, 1), 0, 1, 0), ARB,
       kOpening + kUnpackedNormal + kSecondaryAlpha + kColourAlpha + glow(false) + kFog + kClosing},
      {"specular, bump with height (parallax), gloss and specular maps, glow layer",
       surface(
           setup_with({0, 1}, {LAYER_HEIGHT | LAYER_OP_MUL, LAYER_BUMP | LAYER_UV | LAYER_OP_MUL,
                               LAYER_GLOSS_MAP | LAYER_UV | LAYER_OP_MUL,
                               LAYER_SPECULAR_MAP | LAYER_UV | LAYER_OP_ADD, COLR_MUL,
                               LAYER_GLOW | LAYER_UV | LAYER_OP_MUL}),
           0.5f, 0.3f, 2),
       ARB,
       kOpening + height_of(0) + kViewVector + bump_normal(1, true) +
           "MOV glos,1;\nTEMP glos2;\nTEX glos2, fragment.texcoord[2],texture[2],2D;\n"
           "MUL glos,glos,glos2;\nMUL glos,glos,256;\n" +
           light(0, 6, true) + light(1, 7, true) + kSecondaryAlpha +
           "TEMP spec3;\nTEX spec3, fragment.texcoord[3],texture[3],2D;\n"
           "ADD secondary_color.rgb,secondary_color,spec3;\n" +
           kColourAlpha +
           "TEMP tex_coord4;\nMAD tex_coord4,height,viewVector,fragment.texcoord[4];\n"
           "TEMP tex_coord5;\nMAD tex_coord5,height,viewVector,fragment.texcoord[5];\n"
           "TEMP texel4;\nTEX texel4, tex_coord4,texture[4],2D;\nMUL color.rgb,color,texel4;\n"
           "TEMP texel5;\nTEX texel5, tex_coord5,texture[5],2D;\nMOV color.a,texel5.r;\n" +
           kAddSpecular + glow(true) + kClosing},
      {"specular with no layers uses the material's shininess; bump without height",
       surface(setup_with({}, {LAYER_BUMP | LAYER_UV}), 1, 0, 1), ARB,
       kOpening + kViewVector + bump_normal(0, false) +
           "MOV glos,1;\nMOV glos,state.material.shininess.x;\n" + kSecondaryAlpha + kColourAlpha +
           kAddSpecular + kClosing},
      {"height with caustics in shadow: parallax coordinates drop z",
       surface(scene(setup_with({}, {LAYER_HEIGHT, LAYER_CAUSTICS | LAYER_OP_MUL}), false, true, 1),
               1, 0, 0),
       ARB,
       kOpening + height_of(0) + kViewVector + kUnpackedNormal +
           "MOV glos,1;\nMOV glos,state.material.shininess.x;\n" + kSecondaryAlpha + kColourAlpha +
           "TEMP tex_coord1;\nMAD tex_coord1,height,viewVector,fragment.texcoord[1];\n"
           "SWZ tex_coord1,tex_coord1,x,y,0,1;\n"
           "TEMP texel1;\nTEX texel1, tex_coord1,texture[1],2D;\nMUL color.rgb,color,texel1;\n" +
           kAddSpecular + shadow(1, 2, 1) + kClosing},
      {"NV: diffuse only", setup_with({1}, {COLR_MUL}), NV,
       kNvOpening + kNvNormal + "DECLARE shininess;\n" + nv_light(0, 1, false) +
           "SUB R0.w,R0.w,R0.w;\n" + nv_layer(0, "MUL") + "MOV o[COLR],R0;\n"},
      {"NV: fourth light is d and D; soft shadows still fog; bump never combined",
       surface(
           scene(setup_with({0, 1, 2, 0}, {LAYER_BUMP | LAYER_UV | LAYER_OP_MUL,
                                           LAYER_HEIGHT | LAYER_OP_ADD, LAYER_GLOSS_MAP | LAYER_UV,
                                           LAYER_ALPHA | LAYER_UV, LAYER_GLOW | LAYER_UV}),
                 true, true, 2),
           1, 1, 1),
       NV,
       kNvOpening + nv_bump(0) + kNvView + "DECLARE shininess;\n" + nv_light(0, 5, true) +
           nv_light(1, 6, true) + nv_light(2, 7, true) + nv_light(3, 8, true) +
           "SUB R0.w,R0.w,R0.w;\n" + nv_layer(1, "ADD") + nv_layer(2, "ADD") +
           nv_layer(3, "alpha") + nv_layer(4, "alpha") + "ADD R0.xyz, R0,R1;\n" + kNvGlow +
           "ADD R0.w,R0.w,R2.z;\n" + kNvFog + "MOV o[COLR],R0;\n"},
  };
  // Uses EXPECT, so one wrong text does not hide the results of the remaining cases.
  for (const TextCase& c : cases) {
    const std::string header = c.dialect == NV ? "!!FP1.0\n" : "!!ARBfp1.0\n";
    EXPECT_EQ(generated(c.setup, c.dialect), header + c.body + "END\n") << c.name;
  }
}

// The text comparison cannot show which target a program was loaded to, so the sink records it
// here. Starting from 0 makes the test fail if nothing is loaded at all.
TEST(MaterialFragmentProgram, NvDialectGoesToItsOwnTarget) {
  GLenum target = 0;
  program_set_sink([&](GLenum t, std::string_view) { target = t; });
  ProgramCache cache;
  material_fragment_program(cache, setup_with({}, {}), NV);
  // Cleared while target is still alive, because the lambda refers to it.
  program_set_sink({});
  EXPECT_EQ(target, static_cast<GLenum>(GL_FRAGMENT_PROGRAM_NV));
}

// Only FOUND selects NV. An untouched table and NOT_REQUIRED both give ARB, so a status that is
// merely set is not enough.
TEST(MaterialFragmentProgram, DialectFollowsTheCapabilityTable) {
  core::CapabilityTable caps;
  EXPECT_EQ(fragment_dialect(caps), ARB);
  caps.status[core::CAP_NV_FRAGMENT_PROGRAM] = core::NOT_REQUIRED;
  EXPECT_EQ(fragment_dialect(caps), ARB);
  caps.status[core::CAP_NV_FRAGMENT_PROGRAM] = core::FOUND;
  EXPECT_EQ(fragment_dialect(caps), NV);
}

// Each layer owns three bits in which its op and kind are combined with OR: the bump layer with
// multiply gives 1 | 3 = 3 at bit 9, and the sixth layer ends at bit 26. The light count sits
// below them, from bit 6.
TEST(MaterialFragmentProgram, SignatureFollowsTheLayoutForOrdinarySetups) {
  MaterialSetup s = setup_with(
      {0, 1, 1}, {LAYER_BUMP | LAYER_UV | LAYER_OP_MUL, COLR_MUL, LAYER_UV | LAYER_OP_ADD,
                  LAYER_ALPHA | LAYER_UV, LAYER_SPECULAR_MAP | LAYER_UV | LAYER_OP_MUL,
                  LAYER_GLOSS_MAP | LAYER_UV | LAYER_OP_ADD});
  s = surface(scene(s, true, true, 1), 1, 1, 1);
  // fog | shadow mode 1 | bump | specular | glowing | 3 lights | (op | kind) per layer from bit 9.
  const uint32_t expected = 1u | 2u | 8u | 16u | 32u | (3u << 6) | ((1u | 3u) << 9) | (1u << 12) |
                            (2u << 15) | (7u << 18) | ((1u | 4u) << 21) | ((2u | 5u) << 24);
  EXPECT_EQ(material_fragment_signature(s, ARB), expected);
  // The shadow mode is stored from bit 1, so mode 1 adds 2 and mode 2 adds 4. Clearing the low two
  // bits removes fog and mode 1 together, and 4 then puts mode 2 in; every other field must stay
  // the same.
  s.shadow_mode = 2;
  s.fog = false;
  EXPECT_EQ(material_fragment_signature(s, ARB), (expected & ~3u) | 4u);
}

}  // namespace
}  // namespace zarvo::programs
