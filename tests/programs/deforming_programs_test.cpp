// The deforming programs as text: whole programs for chosen setups, piece by piece as the
// generators must write them, and the lines that each input chooses.
#include "programs/deforming_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::programs {
namespace {

using namespace content;

// Checks the generated vertex and fragment program texts as strings, without a driver. Four whole
// texts, held as constants, are compared character by character with what the generators return
// for a plain setup and for one with a normal map, fog, specular and glow; the later tests search
// for single lines instead. The inputs are built from layer flags and light types in order. A
// layer's index is also its texture unit and coordinate set, and the lights' sets follow the
// layers. A change to a generator's wording, spacing or statement order has to be made in these
// constants too.
constexpr const char* kSpineVertexOneLayerPointLight =
    "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = {state.matrix.modelview};\n"
    "TEMP eyeNormal,tempVertex,eyeVertex,lightVector,viewVector;\n"
    "PARAM half = {0.5,0.5,0.5,0.5};\n"
    "TEMP one_minus,tempNormal,temp_1,temp_2,t,T,N,B;\n"
    "PARAM main={0,1,0,0};\n"
    "MOV t,vertex.texcoord[0].x;\n"
    "SUB one_minus,1,vertex.texcoord[0].x;\n"
    "MUL temp_2,t,3;\n"
    "MUL temp_1,t,temp_2;\n"
    "MUL temp_1,one_minus,temp_1;\n"
    "MUL tempVertex,temp_1,program.local[6];\n"
    "MUL temp_1,one_minus,one_minus;\n"
    "MUL temp_2,temp_1,temp_2;\n"
    "MAD tempVertex,temp_2,program.local[5],tempVertex;\n"
    "MUL temp_1,temp_1,one_minus;\n"
    "MAD tempVertex,temp_1,program.local[4],tempVertex;\n"
    "MUL temp_1,t,t;\n"
    "MUL temp_1,temp_1,t;\n"
    "MAD tempVertex,temp_1,program.local[7],tempVertex;\n"
    "MUL T,t,-program.local[7];\n"
    "MAD temp_1,t,3,- 2;\n"
    "MAD T,temp_1,program.local[6],T;\n"
    "MUL T,T,t;\n"
    "MUL temp_1,one_minus,one_minus;\n"
    "MAD T,temp_1,program.local[4],T;\n"
    "MAD temp_1,t,- 4,1;\n"
    "MUL temp_2,t,t;\n"
    "MAD temp_1,temp_2,3,temp_1;\n"
    "MAD T,temp_1,-program.local[5],T;\n"
    "MUL T,-T,3;\n"
    "DP3 T.w, T, T;\nRSQ T.w, T.w;\nMUL T.xyz, T.w, T;\n"
    "MUL temp_2,t,3;\n"
    "MUL temp_1,t,temp_2;\n"
    "MUL temp_1,one_minus,temp_1;\n"
    "MUL B,temp_1,program.local[10];\n"
    "MUL temp_1,one_minus,one_minus;\n"
    "MUL temp_2,temp_1,temp_2;\n"
    "MAD B,temp_2,program.local[9],B;\n"
    "MUL temp_1,temp_1,one_minus;\n"
    "MAD B,temp_1,program.local[8],B;\n"
    "MUL temp_1,t,t;\n"
    "MUL temp_1,temp_1,t;\n"
    "MAD B,temp_1,program.local[11],B;\n"
    "SUB B,B,tempVertex;\n"
    "DP3 B.w, B, B;\nRSQ B.w, B.w;\nMUL B.xyz, B.w, B;\n"
    "XPD N,B,T;\n"
    "XPD B,T,N;\n"
    "DP3 B.w, B, B;\nRSQ B.w, B.w;\nMUL B.xyz, B.w, B;\n"
    "MUL temp_1,vertex.position.z,B;\n"
    "MAD temp_1,vertex.position.y,N,temp_1;\n"
    "ADD tempVertex,tempVertex,temp_1;\n"
    "SWZ tempVertex,tempVertex,x,y,z,1;\n"
    "MUL temp_1,vertex.normal.x,T;\n"
    "MAD temp_1,vertex.normal.y,N,temp_1;\n"
    "MAD temp_1,vertex.normal.z,B,temp_1;\n"
    "SWZ tempNormal,temp_1,x,y,z,0;\n"
    "DP3 eyeNormal.x, model[0], tempNormal;\nDP3 eyeNormal.y, model[1], tempNormal;\nDP3 "
    "eyeNormal.z, model[2], tempNormal;\n"
    "DP3 eyeNormal.w, eyeNormal, eyeNormal;\nRSQ eyeNormal.w, eyeNormal.w;\nMUL eyeNormal.xyz, "
    "eyeNormal.w, eyeNormal;\n"
    "DP4 eyeVertex.x, model[0], tempVertex;\nDP4 eyeVertex.y, model[1], tempVertex;\nDP4 "
    "eyeVertex.z, model[2], tempVertex;\nDP4 eyeVertex.w, model[3], tempVertex;\n"
    "MAD result.color.primary,eyeNormal,half,half;\n"
    "SUB result.texcoord[1],state.light[0].position, eyeVertex;\n"
    "MOV result.texcoord[0],vertex.texcoord[0];\n"
    "DP4 result.position.x, projection[0], eyeVertex;\nDP4 result.position.y, projection[1], "
    "eyeVertex;\nDP4 result.position.z, projection[2], eyeVertex;\nDP4 result.position.w, "
    "projection[3], eyeVertex;\n";
// The phase is wrapped into [-pi, pi) before the sine series, which is accurate only near zero:
// with u = 2 and local 6 at zero, 1.25 * 4 = 5 becomes 5 - 2pi, about -1.28. The size register
// then holds the 2nd, 4th, 6th and 8th powers of that angle, and one more multiplication by it
// gives the odd powers for the sine. The lift is the sine times 0.15 u², so vertices at u = 0 stay
// put. The two layers take sets 0 and 1, which puts the lights in sets 2 and 3.
constexpr const char* kWaveFastVertexBumpFogSpecularDistantSpot =
    "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = {state.matrix.modelview};\n"
    "TEMP eyeNormal,tempVertex,eyeVertex,lightVector,viewVector;\n"
    "PARAM half = {0.5,0.5,0.5,0.5};\n"
    "PARAM pidiv=0.159154943;PARAM a=1.25;PARAM b=0.15;PARAM m_pi=-3.1415926;PARAM "
    "t_pi=6.28318530;\n"
    "TEMP size,trigonometric_temp,temp,tempNormal;\n"
    "MOV tempNormal,vertex.normal;\n"
    "SWZ tempVertex,vertex.texcoord[0],0,x,0,0;\n"
    "MUL trigonometric_temp.z,tempVertex.y,tempVertex.y;\n"
    "MUL temp.z,trigonometric_temp.z,b;\n"
    "MAD trigonometric_temp.z,trigonometric_temp.z,a,program.local[6];\n"
    "MAD trigonometric_temp.z,trigonometric_temp.z,pidiv,half;\n"
    "FRC trigonometric_temp.z,trigonometric_temp.z;\n"
    "MAD trigonometric_temp.z,trigonometric_temp.z,t_pi,m_pi;\n"
    "MUL size.x,trigonometric_temp.z,trigonometric_temp.z;\n"
    "SWZ size,size,x,x,x,x;\n"
    "MUL size.yzw,size,size;\n"
    "MUL size.zw,size,size.x;\n"
    "MUL size.w,size,size.x;\n"
    "DP4 trigonometric_temp.y,size,program.local[5];\n"
    "MUL size,size,trigonometric_temp.z;\n"
    "DP4 trigonometric_temp.x,size,program.local[4];\n"
    "ADD trigonometric_temp.x,trigonometric_temp.x,trigonometric_temp.z;\n"
    "MUL tempVertex.y,trigonometric_temp.x,temp.z;\n"
    "ADD tempVertex,vertex.position,tempVertex;\n"
    "DP3 eyeNormal.x, model[0], tempNormal;\nDP3 eyeNormal.y, model[1], tempNormal;\nDP3 "
    "eyeNormal.z, model[2], tempNormal;\n"
    "DP3 eyeNormal.w, eyeNormal, eyeNormal;\nRSQ eyeNormal.w, eyeNormal.w;\nMUL eyeNormal.xyz, "
    "eyeNormal.w, eyeNormal;\n"
    "DP4 eyeVertex.x, model[0], tempVertex;\nDP4 eyeVertex.y, model[1], tempVertex;\nDP4 "
    "eyeVertex.z, model[2], tempVertex;\nDP4 eyeVertex.w, model[3], tempVertex;\n"
    "TEMP t1,t2,t3;\n"
    "ATTRIB tan=vertex.attrib[14];\nATTRIB bin=vertex.attrib[15];\n"
    "DP3 t2.x, model[0], tan;\nDP3 t2.y, model[1], tan;\nDP3 t2.z, model[2], tan;\n"
    "DP3 t1.x, model[0], bin;\nDP3 t1.y, model[1], bin;\nDP3 t1.z, model[2], bin;\n"
    "MOV t3, eyeNormal;\n"
    "DP3 t1.w, t1, t1;\nRSQ t1.w, t1.w;MUL t1,t1,t1.w;\n"
    "DP3 t2.w, t2, t2;\nRSQ t2.w, t2.w;MUL t2,t2,t2.w;\n"
    "MOV result.color,t2;\n"
    "SUB viewVector,eyeVertex,program.env[1];\n"
    "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n"
    "PARAM density={0.020000,0.000000,-3.000000,0.0};\n"
    "RCP viewVector.w,viewVector.w;\nMUL viewVector.w,viewVector.w,density.x;\n"
    "SGE viewVector.y,eyeVertex.y,density.y;\nMUL viewVector.z,viewVector.y,eyeVertex.y;\nSUB "
    "viewVector.z,viewVector.z,density.z;\nRCP viewVector.z,viewVector.z;MUL "
    "result.fogcoord.x,viewVector.w,viewVector.z;\n"
    "SUB viewVector,program.env[1],eyeVertex;\n"
    "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n"
    "MUL viewVector.xyz, viewVector.w,viewVector;\n"
    "MAD result.color.secondary,viewVector,half,half;\n"
    "MOV lightVector, state.light[0].position;\n"
    "DP3 result.texcoord[2].x, t1, lightVector;\nDP3 result.texcoord[2].y, t2, lightVector;\nDP3 "
    "result.texcoord[2].z, t3, lightVector;\n"
    "SUB lightVector, state.light[1].position, eyeVertex;\n"
    "DP3 result.texcoord[3].x, t1, lightVector;\nDP3 result.texcoord[3].y, t2, lightVector;\nDP3 "
    "result.texcoord[3].z, t3, lightVector;\n"
    "MOV result.texcoord[0],vertex.texcoord[0];\n"
    "MOV result.texcoord[1],vertex.texcoord[1];\n"
    "DP4 result.position.x, projection[0], eyeVertex;\nDP4 result.position.y, projection[1], "
    "eyeVertex;\nDP4 result.position.z, projection[2], eyeVertex;\nDP4 result.position.w, "
    "projection[3], eyeVertex;\n";
// The normal arrives in the primary colour, which holds only 0 to 1, so the vertex program packs
// it as n * 0.5 + 0.5 and this text undoes that with 2c - 1: -0.6 travels as 0.2 and comes back as
// -0.6. It is normalised again because interpolation shortens it. With no glow, the alpha is set
// to zero by subtracting it from itself.
constexpr const char* kSpineFragmentOneLayerOneLight =
    "OPTION ARB_precision_hint_nicest;"
    "TEMP color,secondary_color,texel,light,light_vector;\n"
    "PARAM two={2,2,2,2};\nPARAM m_one={-1,-1,-1,-1};\n"
    "TEMP normal,nrm;\n"
    "MAD nrm,fragment.color.primary,two,m_one;\n"
    "SWZ nrm,nrm,x,y,z,1;\n"
    "DP3 normal.a, nrm, nrm;\nRSQ normal.a, normal.a;\nMUL normal.rgb, nrm, normal.a;\n"
    "MOV light_vector,fragment.texcoord[1];\n"
    "DP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\nMUL light.rgb, light_vector, "
    "light.a;\n"
    "DP3 texel, normal, light;\nMUL color, texel,state.lightprod[0].diffuse;\n"
    "SUB color.a,color.a,color.a;\n"
    "TEMP texel0;\n"
    "TEX texel0, fragment.texcoord[0],texture[0],2D;\n"
    "MUL color.rgb,color,texel0;\n"
    "MOV result.color,color;\n";
// The first light writes the colours with MUL and the second adds to them with MAD_SAT, so nothing
// has to be cleared beforehand. The highlight is a power built from LG2, MUL and EX2: 0.5 with
// exponent 8 gives 2^-8, about 0.004. The glow in alpha is the largest plus the smallest colour
// channel, times 0.5, so (0.8, 0.4, 0.2) gives 0.5. It is taken before the fog, which then changes
// only rgb.
constexpr const char* kWaveFragmentBumpSpecularFogGlowTwoLights =
    "OPTION ARB_precision_hint_nicest;"
    "MOV result.color, fragment.color;"
    "TEMP color,glos,secondary_color,texel,light,light_vector;\n"
    "PARAM two=2;\nPARAM m_one=-1;\n"
    "TEMP viewVector,halfWay;\nMAD viewVector,fragment.color.secondary,two,m_one;\nDP3 "
    "viewVector.w,viewVector,viewVector;\nRSQ viewVector.w,viewVector.w;\nMUL viewVector.xyz, "
    "viewVector,viewVector.w;\n"
    "TEMP normal;\nMOV normal,fragment.texcoord[0];\n"
    "TEX texel,normal,texture[0],2D;\n"
    "MAD texel,texel,two,m_one;\n"
    "SWZ texel,texel,r,g,b,a;\n"
    "DP3 normal.a, texel, texel;\nRSQ normal.a, normal.a;\nMUL normal.rgb, texel, normal.a;\n"
    "MOV glos,1;\n"
    "MOV glos,state.material.shininess.x;\n"
    "MOV light_vector,fragment.texcoord[2];\n"
    "DP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\nMUL light.rgb, light_vector, "
    "light.a;\n"
    "DP3 texel, normal, light;\nMUL color, texel,state.lightprod[0].diffuse;\n"
    "ADD halfWay,viewVector,light;\nDP3 halfWay.w, halfWay,halfWay;\nRSQ halfWay.w, "
    "halfWay.w;\nMUL halfWay.xyz, halfWay, halfWay.w;\n"
    "DP3_SAT texel,halfWay,normal;\n"
    "LG2 light.w,texel.x;\nMUL light.w,light.w,glos.x;\nEX2 texel,light.w;\n"
    "MUL secondary_color, texel,state.lightprod[0].specular;\n"
    "MOV light_vector,fragment.texcoord[3];\n"
    "DP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\nMUL light.rgb, light_vector, "
    "light.a;\n"
    "DP3 texel, normal, light;\nMAD_SAT color, texel,state.lightprod[1].diffuse, color;\n"
    "ADD halfWay,viewVector,light;\nDP3 halfWay.w, halfWay,halfWay;\nRSQ halfWay.w, "
    "halfWay.w;\nMUL halfWay.xyz, halfWay, halfWay.w;\n"
    "DP3_SAT texel,halfWay,normal;\n"
    "LG2 light.w,texel.x;\nMUL light.w,light.w,glos.x;\nEX2 texel,light.w;\n"
    "MAD_SAT secondary_color, texel,state.lightprod[1].specular, secondary_color;\n"
    "SUB secondary_color.a,secondary_color.a,secondary_color.a;\n"
    "SUB color.a,color.a,color.a;\n"
    "TEMP texel1;\n"
    "TEX texel1, fragment.texcoord[1],texture[1],2D;\n"
    "MUL color.rgb,color,texel1;\n"
    "ADD color.rgb, color,secondary_color;\n"
    "PARAM glow={0.0,0.0,0.0,0.500000};\n"
    "MAX texel.r,color.r,color.g;MAX texel.r,texel.r,color.b;\n"
    "MIN texel.g,color.r,color.g;MIN texel.g,texel.g,color.b;\n"
    "ADD texel.b,texel.r,texel.g;MUL texel.b,texel.b,glow.a;\n"
    "MOV color.a,texel.b;\n"
    "TEMP factor;\nPARAM one={1.0,1.0,1.0,0.25};\n"
    "EX2 factor,fragment.fogcoord.x;\n"
    "SUB_SAT texel,one,factor;\nMUL texel,texel,state.fog.color;\n"
    "MAD color.rgb,color,factor,texel;\n"
    "MOV result.color,color;\n";

// Appends the flags and types in the order given, so list positions become layer and light
// indices. Everything else keeps its default, and the plain texts rely on that for having no fog,
// glow or highlight. Types are not checked, which lets a test pass one that no program knows.
DeformSetup setup(std::vector<uint32_t> layers, std::vector<int32_t> lights) {
  DeformSetup d;
  for (uint32_t f : layers) d.surface.layer_flags[size_t(d.surface.layer_count++)] = f;
  for (int32_t t : lights) d.surface.light_types[size_t(d.surface.light_count++)] = t;
  return d;
}

// The setup of the second and fourth texts: a normal map in layer 0, a colour layer, specular,
// fog, a distant and a spot light, glowing.
DeformSetup bump_setup() {
  // The normal map keeps its combine flag here, yet the expected fragment text does not multiply
  // it into the colour.
  DeformSetup d = setup({LAYER_BUMP | LAYER_UV | LAYER_OP_MUL, LAYER_UV | LAYER_OP_MUL},
                        {LIGHT_DISTANT, LIGHT_SPOT});
  // Counts from one, with 0 for no normal map, so 1 means layer 0.
  d.surface.bump_layer = 1;
  // Any value above zero brings in the view vector and the highlight. The number itself is not
  // written into either text.
  d.surface.specularity = 0.7f;
  // Written into the fragment text as the fourth component of its glow constant, 0.500000.
  d.surface.glow = 0.5f;
  d.surface.fog = true;
  // The first three numbers appear in the vertex text as the density constant, with six decimals.
  // The fog coordinate there is distance * 0.02 / (max(y, 0) + 3), so 30 units away at y = 0 it is
  // 0.2. A change here must also be made in the expected wave text.
  d.fog = {0.02f, 0, -3, 0};
  return d;
}

// Each setup feeds both a vertex and a fragment generator, so the constants also show that the
// sets written by one are those read by the other.
TEST(DeformingPrograms, WholeTexts) {
  const DeformSetup plain = setup({LAYER_UV | LAYER_OP_MUL}, {LIGHT_POINT});
  // The position is a cubic Bezier over locals 4 to 7, and at t = 0.5 the four points weigh 0.125,
  // 0.375, 0.375 and 0.125. T is gathered as minus a third of the derivative, which is why it is
  // finally multiplied by -3. B starts as the second curve, locals 8 to 11, minus the position,
  // and is computed again from T and N so that the frame is perpendicular. The vertex's y and z
  // are laid along N and B, and its own x is not used.
  EXPECT_EQ(deforming_vertex_text(plain, Deformation::spine), kSpineVertexOneLayerPointLight);
  EXPECT_EQ(spine_fragment_text(plain), kSpineFragmentOneLayerOneLight);
  // The normal map makes this text move each light vector into the frame of the binormal, tangent
  // and normal, where the sampled normal lives.
  EXPECT_EQ(deforming_vertex_text(bump_setup(), Deformation::wave_fast),
            kWaveFastVertexBumpFogSpecularDistantSpot);
  EXPECT_EQ(wave_fragment_text(bump_setup()), kWaveFragmentBumpSpecularFogGlowTwoLights);
}

// Plain substring search: it tells whether a piece occurs, not where or how often. Callers
// therefore include brackets, commas or newlines to keep a piece from matching a longer one.
bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(DeformingPrograms, WaveKindsDifferOnlyInTheirConstant) {
  const DeformSetup d = setup({LAYER_UV | LAYER_OP_MUL}, {LIGHT_DISTANT});
  std::string slow = deforming_vertex_text(d, Deformation::wave_slow);
  const std::string fast = deforming_vertex_text(d, Deformation::wave_fast);
  // Has to stop the test on failure, since replacing at a position that was not found would throw.
  ASSERT_TRUE(has(slow, "PARAM a=0.25;"));
  // Both spellings are six characters long. Once the constant is swapped, the equality below
  // proves that no other character differs.
  slow.replace(slow.find("a=0.25"), 6, "a=1.25");
  EXPECT_EQ(slow, fast);
  // A wave reads only its three locals; the spine its eight.
  for (int i = 7; i < 12; ++i) EXPECT_FALSE(has(fast, "local[" + std::to_string(i) + "]")) << i;
  // Locals 4 to 7 hold the spine's points and 8 to 11 its side points. A wave uses 4 and 5 for the
  // series coefficients and 6 for the phase term.
  const std::string spine = deforming_vertex_text(d, Deformation::spine);
  for (int i = 4; i < 12; ++i) EXPECT_TRUE(has(spine, "local[" + std::to_string(i) + "]")) << i;
}

// The single layer occupies set 0, so the lights start at set 1. A light of unknown type takes no
// set in the vertex program, and the next light closes the gap: in {distant, 7, point} the point
// light has index 2 but is written to set 2, not 3.
TEST(DeformingPrograms, EveryLightOfTheSceneHasTheSetTheFragmentProgramReads) {
  // A spot light between two point lights, and a light of a type no program knows.
  struct Case {
    std::vector<int32_t> lights;
    // Runs parallel to the lights and is indexed with them, so both lists need the same length.
    std::vector<int> vertex_sets;  // set written for each light, -1 none
  } cases[] = {
      {{LIGHT_POINT, LIGHT_SPOT, LIGHT_POINT}, {1, 2, 3}},
      {{LIGHT_SPOT, LIGHT_DISTANT}, {1, 2}},
      {{LIGHT_DISTANT, 7, LIGHT_POINT}, {1, -1, 2}},
  };
  for (const Case& c : cases) {
    const DeformSetup d = setup({LAYER_UV | LAYER_OP_MUL}, c.lights);
    const std::string vertex = deforming_vertex_text(d, Deformation::spine);
    const std::string fragment = spine_fragment_text(d);
    for (size_t i = 0; i < c.lights.size(); ++i) {
      const std::string light = "state.light[" + std::to_string(i) + "].position";
      const int set = c.vertex_sets[i];
      // Without a set there is no output name to build, so the check is that the light's position
      // is not mentioned at all.
      if (set < 0) {
        EXPECT_FALSE(has(vertex, light)) << i;
        continue;
      }
      const std::string out = "result.texcoord[" + std::to_string(set) + "]";
      // A distant light's position is already a direction and is copied as it is. Other known
      // lights need the vertex subtracted to get a vector towards them.
      EXPECT_TRUE(has(vertex, (c.lights[i] == LIGHT_DISTANT ? "MOV " : "SUB ") + out + "," + light))
          << i;
    }
    // The fragment program reads one set per scene light, in scene order.
    for (size_t i = 0; i < c.lights.size(); ++i) {
      EXPECT_TRUE(
          has(fragment, "MOV light_vector,fragment.texcoord[" + std::to_string(1 + i) + "];\n"))
          << i;
    }
  }
}

TEST(DeformingPrograms, LayerLines) {
  // Combine words: a layer with neither op flag follows the layer before it.
  const DeformSetup ops =
      setup({LAYER_UV | LAYER_OP_ADD, LAYER_UV | LAYER_OP_DIFFERENCE, LAYER_UV | LAYER_OP_MUL,
             LAYER_UV | LAYER_ALPHA | LAYER_OP_MUL, LAYER_UV},
            {});
  // Both fragment generators must combine colour layers in the same way, so one set of checks
  // serves the two.
  for (const std::string& f : {spine_fragment_text(ops), wave_fragment_text(ops)}) {
    EXPECT_TRUE(has(f, "ADD color.rgb,color,texel0;\n"));
    // The layer flagged as difference comes out as ADD, like the layer before it.
    EXPECT_TRUE(has(f, "ADD color.rgb,color,texel1;\n"));
    EXPECT_TRUE(has(f, "MUL color.rgb,color,texel2;\n"));
    // An alpha layer puts its red channel into alpha and leaves rgb alone, despite its MUL flag.
    // The next line checks that second half.
    EXPECT_TRUE(has(f, "MOV color.a,texel3.r;\n"));
    EXPECT_FALSE(has(f, "color,texel3;"));
    // Layer 4 has no combine flag and gets MUL, the flag carried by layers 2 and 3.
    EXPECT_TRUE(has(f, "MUL color.rgb,color,texel4;\n"));
  }

  // Coordinates: UV map, reflection, caustics with the scene's scale written in.
  DeformSetup sources = setup({LAYER_UV | LAYER_REFLECTION | LAYER_OP_MUL,
                               LAYER_REFLECTION | LAYER_OP_MUL, LAYER_CAUSTICS | LAYER_OP_ADD},
                              {});
  // Ends up as a literal in the vertex text, so a different scale means a different program.
  sources.caustics_scale = 0.25f;
  const std::string v = deforming_vertex_text(sources, Deformation::spine);
  // Layer 0 carries both the UV and the reflection flag, and the UV map wins.
  EXPECT_TRUE(has(v, "MOV result.texcoord[0],vertex.texcoord[0];\n"));
  EXPECT_TRUE(has(v, "SWZ eyeNormal,eyeNormal,x,y,z,1;\nMOV result.texcoord[1],eyeNormal;\n"));
  // Caustics are projected along the eye space y axis, using x and z as coordinates: at scale
  // 0.25, x = 2 and z = -4 give (0.5, -1).
  EXPECT_TRUE(has(v,
                  "PARAM Caustics= {0.250000,0.250000,0,1};\nSWZ lightVector,eyeVertex,x,z,0,1;\n"
                  "MUL result.texcoord[2],lightVector,Caustics;\n"));

  // The spine program's normal map: sampled from its own set, never combined into the colour.
  DeformSetup bumped = setup({LAYER_UV | LAYER_OP_MUL, LAYER_BUMP | LAYER_UV | LAYER_OP_MUL}, {});
  // One-based again: layer 1, hence unit 1 and set 1 in the line expected below.
  bumped.surface.bump_layer = 2;
  const std::string sb = spine_fragment_text(bumped);
  EXPECT_TRUE(has(sb, "TEMP normal;\nTEX texel, fragment.texcoord[1],texture[1],2D;\n"));
  EXPECT_FALSE(has(sb, "texel1"));
  // With the normal read from the map, the packed vertex normal is not needed.
  EXPECT_FALSE(has(sb, "fragment.color.primary"));

  // The wave program's height map shifts the colour layers' coordinates; gloss and specular
  // maps shape the highlight and are not colour layers.
  DeformSetup parallax = setup(
      {LAYER_HEIGHT | LAYER_OP_MUL, LAYER_UV | LAYER_OP_MUL,
       LAYER_GLOSS_MAP | LAYER_UV | LAYER_OP_MUL, LAYER_SPECULAR_MAP | LAYER_UV | LAYER_OP_ADD},
      {LIGHT_POINT});
  // The height shift and the highlight both use the view vector, which the text declares only for
  // specular surfaces.
  parallax.surface.specularity = 0.5f;
  const std::string w = wave_fragment_text(parallax);
  // Maps a height from 0..1 to -0.03..0.03, so a sample of 0.5 does not move the coordinates.
  EXPECT_TRUE(has(w,
                  "TEMP height;\nTEX height, fragment.texcoord[0],texture[0],2D;\n"
                  "MAD height,height,0.06,-0.03;"));
  // The shift runs along the view vector, and the shifted copy gets a register of its own because
  // fragment inputs cannot be written.
  EXPECT_TRUE(has(w, "TEMP tex_coord1;\nMAD tex_coord1,height,viewVector,fragment.texcoord[1];\n"));
  EXPECT_TRUE(has(w, "TEMP texel1;\nTEX texel1, tex_coord1,texture[1],2D;\n"));
  // A sample lies in 0..1, so it is scaled by 256 to become a useful exponent: 0.5 turns a glos of
  // 1 into 128.
  EXPECT_TRUE(has(w,
                  "TEX glos2, fragment.texcoord[2],texture[2],2D;\nMUL glos,glos,glos2;\n"
                  "MUL glos,glos,256;\n"));
  // The map joins the secondary colour, so it changes the highlight and not the diffuse part.
  EXPECT_TRUE(has(w,
                  "TEX spec3, fragment.texcoord[3],texture[3],2D;\n"
                  "ADD secondary_color.rgb,secondary_color,spec3;\n"));
  EXPECT_TRUE(has(w, "MUL light.w,light.w,glos.x;\n"));
  // The height, gloss and specular maps are read at unshifted coordinates, and the last two get no
  // colour register. The underscore keeps these names from matching fragment.texcoord.
  for (const char* other : {"tex_coord0", "tex_coord2", "tex_coord3", "texel2", "texel3"}) {
    EXPECT_FALSE(has(w, other)) << other;
  }
  // Without specularity the spine program's exponent is the material's and no view vector.
  const std::string s0 = spine_fragment_text(setup({LAYER_UV | LAYER_OP_MUL}, {LIGHT_POINT}));
  EXPECT_FALSE(has(s0, "viewVector"));
  parallax.surface.specularity = 0;
  // Without a highlight there is no exponent to shape, so the gloss map is not sampled. Only text
  // is built here; the driver test expects a height map without specularity to be refused.
  EXPECT_FALSE(has(wave_fragment_text(parallax), "glos2"));
}

}  // namespace
}  // namespace zarvo::programs
