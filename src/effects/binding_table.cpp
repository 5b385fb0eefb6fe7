// The binding table and the binding of the effect slots. Load time.
#include "effects/binding_table.h"

#include <array>
#include <cstring>
#include <string>

#include "effects/blobs/light_blob.h"
#include "effects/blobs/metaballs.h"
#include "effects/bubbles/bubbles.h"
#include "effects/electro/electro.h"
#include "effects/electro/electro_geometry.h"
#include "effects/fractal/fractal.h"
#include "effects/picture/picture.h"
#include "effects/screen_blur/screen_blur.h"
#include "effects/softbody/softbody.h"
#include "effects/swarm/swarm.h"
#include "effects/typing/typing.h"
#include "effects/waves/waves.h"

namespace zarvo::effects {

namespace {

// Fractal volumes: param[1] edge, param[38] slices, param[40..42] threshold, param[44..45]
// brightness and alpha.
constexpr ParamWord kFractal4D[] = {
    int_word(1, 256),     int_word(38, 50),      float_word(40, 0.5f), float_word(41, 0.5f),
    float_word(42, 0.5f), float_word(44, 0.04f), float_word(45, 0.4f)};
// A quarter of kFractal4D's edge (64 against 256) and 35 slices instead of 50, with the same three
// thresholds.
constexpr ParamWord kFractalSmall1[] = {
    int_word(1, 64),      int_word(38, 35),      float_word(40, 0.5f), float_word(41, 0.5f),
    float_word(42, 0.5f), float_word(44, 0.05f), float_word(45, 0.7f)};
// Same size and thresholds as kFractalSmall1; only the brightness (0.02) and the alpha (0) differ.
constexpr ParamWord kFractalSmall2[] = {
    int_word(1, 64),      int_word(38, 35),      float_word(40, 0.5f), float_word(41, 0.5f),
    float_word(42, 0.5f), float_word(44, 0.02f), float_word(45, 0)};
// The edge and slice count of kFractal4D, but with three different thresholds: 0.2, 0.5 and 0.8.
constexpr ParamWord kFractalBrain[] = {
    int_word(1, 256),     int_word(38, 50),      float_word(40, 0.2f), float_word(41, 0.5f),
    float_word(42, 0.8f), float_word(44, 0.05f), float_word(45, 0.7f)};

// Wave-deformed objects: param[0] the wave (0 slow, 4 fast), param[16] its speed, phase units
// a second.
constexpr ParamWord kWaveWhale[] = {int_word(0, 0), float_word(16, 1.4f)};
// The wave of kWaveWhale at one and a half times its speed: 2.1 / 1.4 = 1.5.
constexpr ParamWord kWaveWhaleFast[] = {int_word(0, 0), float_word(16, 2.1f)};
constexpr ParamWord kWaveBall[] = {int_word(0, 4), float_word(16, 6.4f)};
// Its row loads the same object file as the one using kWaveBall, but with the slow wave and about
// half the speed.
constexpr ParamWord kWaveBall2[] = {int_word(0, 0), float_word(16, 3.4f)};
constexpr ParamWord kWaveCube[] = {int_word(0, 4), float_word(16, 3)};
// Boid swarms: param[16] the simulation step, param[17] the start time, in seconds;
// "MechanicalBoids" also sets its diffuse and specular material, param[40..47].
constexpr ParamWord kSwarmStep002[] = {float_word(16, 0.02f), float_word(17, 0)};
constexpr ParamWord kSwarmStep001[] = {float_word(16, 0.01f), float_word(17, 0)};
constexpr ParamWord kSwarmStep0015[] = {float_word(16, 0.015f), float_word(17, 0)};
// The number in this name and the next two is the start time: param[17] is 4, 8.5 and 13.5. The
// step is 0.02 here and 0.01 in the other two.
constexpr ParamWord kSwarmFrom4[] = {float_word(16, 0.02f), float_word(17, 4)};
constexpr ParamWord kSwarmFrom8_5[] = {float_word(16, 0.01f), float_word(17, 8.5f)};
constexpr ParamWord kSwarmFrom13_5[] = {float_word(16, 0.01f), float_word(17, 13.5f)};
// Step and start are those of kSwarmStep002, with the material added. The row "Green_Boids_2" uses
// the same species without these words, so its param[40..47] stay as the slot reset in
// effects_bind left them.
constexpr ParamWord kSwarmMechanical[] = {
    float_word(16, 0.02f),  float_word(17, 0),     float_word(40, 0.918f), float_word(41, 0.918f),
    float_word(42, 0.918f), float_word(43, 0.99f), float_word(44, 0.9f),   float_word(45, 0.6f),
    float_word(46, 0.9f),   float_word(47, 0.99f)};

// Bubbles: param[3..8], [10], [11] and [38] are integers, [16] and the colours [40..47] floats.
constexpr std::array<ParamWord, 18> bubble_words(std::array<int32_t, 8> p3_to_11, float start_s,
                                                 int32_t count, std::array<float, 4> diffuse,
                                                 std::array<float, 4> specular) {
  // Index 9 is skipped, so the last two values do not land where a running count would put them:
  // the seventh value of kBubbles, 1, goes to param[10] and the eighth, 20, to param[11].
  constexpr int32_t kIntIndex[8] = {3, 4, 5, 6, 7, 8, 10, 11};
  std::array<ParamWord, 18> words{};
  for (size_t i = 0; i < 8; ++i) words[i] = int_word(kIntIndex[i], p3_to_11[i]);
  // The 18 words are laid out as 0 to 7 for the integers, 8 for the start, 9 for the count and 10
  // to 17 for the colours. Another parameter needs a larger array here and in the return type.
  words[8] = float_word(16, start_s);
  words[9] = int_word(38, count);
  // Each turn writes one component of both colours. The last, c = 3, puts the diffuse one in
  // words[13] for param[43] and the specular one in words[17] for param[47], which fills the array
  // exactly.
  for (int c = 0; c < 4; ++c) {
    words[size_t(10 + c)] = float_word(40 + c, diffuse[size_t(c)]);
    words[size_t(14 + c)] = float_word(44 + c, specular[size_t(c)]);
  }
  return words;
}
// Each of these colours is shared, so a change reaches several bubble sets at once. kFloorSpecular
// also serves kStatue, and kHalfGrey is the specular colour of all six sets whose rows use
// bubbles_path.
constexpr std::array<float, 4> kFloorDiffuse = {0.018f, 0.118f, 0.118f, 1};
constexpr std::array<float, 4> kFloorSpecular = {0.4f, 0.6f, 0.6f, 1};
constexpr std::array<float, 4> kWhaleDiffuse = {0.018f, 0.018f, 0.018f, 1};
constexpr std::array<float, 4> kWhaleSpecular = {0.1f, 0.2f, 0.2f, 1};
constexpr std::array<float, 4> kStatueDiffuse = {0.118f, 0.218f, 0.218f, 1};
constexpr std::array<float, 4> kFaceDiffuse = {0.048f, 0.118f, 0.118f, 1};
constexpr std::array<float, 4> kHalfGrey = {0.5f, 0.5f, 0.5f, 1};
constexpr auto kBubbles =
    bubble_words({20, 20, 10, 3, 5, 8, 1, 20}, 0, 50, kFloorDiffuse, kFloorSpecular);
// Three times the count of kBubbles (150 against 50) with the same start and colours. Of the eight
// integers, param[5], param[8] and param[11] are also unchanged.
constexpr auto kBubblesLonger =
    bubble_words({80, 10, 10, 2, 1, 8, 5, 20}, 0, 150, kFloorDiffuse, kFloorSpecular);
// kWhale to kWhale4 share their eight integers and both colours and differ only in start and
// count: 3 s with 200, about 6.67 s with 300, 14 s with 400, and about 6.67 s with 400.
constexpr auto kWhale =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 3, 200, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kWhale2 =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 6.6666665f, 300, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kWhale3 =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 14, 400, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kWhale4 =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 6.6666665f, 400, kWhaleDiffuse, kWhaleSpecular);
// Differs from kWhale4 in three words: the start is 0, param[6] is 5 instead of 2, and param[10]
// is 4 instead of 1.
constexpr auto kWhale5 =
    bubble_words({40, 30, 15, 5, 5, 8, 4, 20}, 0, 400, kWhaleDiffuse, kWhaleSpecular);
// From this set on, param[4] and param[5] hold thousands, where the sets above hold 10 to 30.
// Copying a row between the two groups therefore means copying these two values as well.
constexpr auto kStatue =
    bubble_words({10, 12000, 5000, 1, 5, 4, 1, 20}, 0, 450, kStatueDiffuse, kFloorSpecular);
constexpr auto kStatueFalls =
    bubble_words({12, 8000, 3000, 2, 7, 4, 1, 15}, 0, 50, kStatueDiffuse, {0.5f, 0.7f, 0.7f, 1});
// Set apart from kStatueFalls by param[7], param[11] and the count: 8, 25 and 140 against 7, 15
// and 50. Its row also picks bubbles_ring instead of bubbles_wide.
constexpr auto kStatueFallsSide =
    bubble_words({12, 8000, 3000, 2, 8, 4, 1, 25}, 0, 140, kStatueDiffuse, {0.5f, 0.7f, 0.7f, 1});
constexpr auto kDiver = bubble_words({50, 12000, 8000, 1, 60, 4, 1, 200}, 0, 50,
                                     {0.078f, 0.118f, 0.118f, 1}, kHalfGrey);
// The five face sets vary only in param[3] and the count: 50 and 40 here, 40 and 40 for kNose2, 10
// and 80 for kEar1, 50 and 70 for kEar2, 50 and 40 for kMouth.
constexpr auto kNose1 =
    bubble_words({50, 8000, 3000, 1, 30, 4, 1, 200}, 0, 40, kFaceDiffuse, kHalfGrey);
constexpr auto kNose2 =
    bubble_words({40, 8000, 3000, 1, 30, 4, 1, 200}, 0, 40, kFaceDiffuse, kHalfGrey);
constexpr auto kEar1 =
    bubble_words({10, 8000, 3000, 1, 30, 4, 1, 200}, 0, 80, kFaceDiffuse, kHalfGrey);
constexpr auto kEar2 =
    bubble_words({50, 8000, 3000, 1, 30, 4, 1, 200}, 0, 70, kFaceDiffuse, kHalfGrey);
constexpr auto kMouth =
    bubble_words({50, 8000, 3000, 1, 30, 4, 1, 200}, 0, 40, kFaceDiffuse, kHalfGrey);

// The typed login text: param[16] the time the cursor may show from, param[38] the entries read.
constexpr ParamWord kTypingLogin[] = {float_word(16, 3500), int_word(38, 527)};

// Light blobs: diffuse colour in words 40 to 43, specular in 44 to 47.
constexpr ParamWord kLightBlobWords[] = {
    float_word(40, 0.5f), float_word(41, 0.5f), float_word(42, 0.5f), float_word(43, 1),
    float_word(44, 1),    float_word(45, 1),    float_word(46, 1),    float_word(47, 1)};
// Full diffuse strength: words 40 to 42 are 1, against 0.5 in kLightBlobWords. The specular words
// are the same in all three light blob tables.
constexpr ParamWord kLightBlobSpotkanieWords[] = {
    float_word(40, 1), float_word(41, 1), float_word(42, 1), float_word(43, 1),
    float_word(44, 1), float_word(45, 1), float_word(46, 1), float_word(47, 1)};
// The one light blob whose fourth diffuse component is below 1: words 40 to 43 are all 0.7.
constexpr ParamWord kShipBlobWords[] = {
    float_word(40, 0.7f), float_word(41, 0.7f), float_word(42, 0.7f), float_word(43, 0.7f),
    float_word(44, 1),    float_word(45, 1),    float_word(46, 1),    float_word(47, 1)};

// Word 38 is an integer and words 40 to 43 are floats. Only the bits reach the slot, so the
// family's code has to read each word with the type it was written with here.
constexpr ParamWord kMetaballWords[] = {int_word(38, 3), float_word(40, 0.1f), float_word(41, 0.2f),
                                        float_word(42, 0.2f), float_word(43, 1)};
// Soft bodies: rotating box and pinned first particle (integers); centre x and y, scale, mass,
// stiffness, damping, build and run pressure, gravity, and the step in seconds (floats).
constexpr ParamWord kSoftBody[] = {
    int_word(6, 0),         int_word(7, 0),         float_word(16, 0),     float_word(17, 1),
    float_word(19, 2.2f),   float_word(20, 4),      float_word(21, 35100), float_word(22, 60),
    float_word(23, 586320), float_word(24, 700000), float_word(25, 5),     float_word(26, -9.81f),
    float_word(27, 0),      float_word(28, 0.0045f)};
constexpr ParamWord kSoftSkrzynia[] = {
    int_word(6, 1),         int_word(7, 0),          float_word(16, -0.5f), float_word(17, 2),
    float_word(19, 1.2f),   float_word(20, 4),       float_word(21, 65100), float_word(22, 1),
    float_word(23, 806320), float_word(24, 3600000), float_word(25, 0),     float_word(26, -0.81f),
    float_word(27, 0),      float_word(28, 0.0024f)};
// The first particle is pinned (param[7] is 1), as in the two tables after it. The pressure falls
// from 86320 at the build to 10000 in the run, and the gravity words 25 to 27 are 0, -9.81 and -2.
constexpr ParamWord kSoftBody2[] = {
    int_word(6, 0),        int_word(7, 1),         float_word(16, 0),     float_word(17, 4),
    float_word(19, 2.2f),  float_word(20, 3),      float_word(21, 30100), float_word(22, 30),
    float_word(23, 86320), float_word(24, 10000),  float_word(25, 0),     float_word(26, -9.81f),
    float_word(27, -2),    float_word(28, 0.0045f)};
// Keeps the shape, mass and stiffness words of kSoftBody2 but has less damping (10 against 30).
// Its pressure rises from 16320 to 26000, and gravity is tilted by its first word, -3, instead of
// its third.
constexpr ParamWord kSoftBody3[] = {
    int_word(6, 0),        int_word(7, 1),         float_word(16, 0),     float_word(17, 4),
    float_word(19, 2.2f),  float_word(20, 3),      float_word(21, 30100), float_word(22, 10),
    float_word(23, 16320), float_word(24, 26000),  float_word(25, -3),    float_word(26, -9.81f),
    float_word(27, 0),     float_word(28, 0.0045f)};
// Differs from kSoftBody3 in mass (5 against 3), in run pressure, which at 12000 is now below the
// build pressure, and in the tilt of gravity: 0 in the first word and 3 in the third.
constexpr ParamWord kSoftBody4[] = {
    int_word(6, 0),        int_word(7, 1),         float_word(16, 0),     float_word(17, 4),
    float_word(19, 2.2f),  float_word(20, 5),      float_word(21, 30100), float_word(22, 10),
    float_word(23, 16320), float_word(24, 12000),  float_word(25, 0),     float_word(26, -9.81f),
    float_word(27, 3),     float_word(28, 0.0045f)};
// Electro surfaces: reverse flag (integer), glow constants and the (u0, du, v0, dv) ranges.
constexpr std::array<ParamWord, 9> surface_words(int32_t reverse, std::array<float, 4> glow,
                                                 std::array<float, 4> range) {
  // param[20..23] hold the range here, while ribbon_words puts seconds in param[20] and param[21].
  // A table built by one of the two functions must therefore not be given to a row of the other
  // family.
  return {int_word(7, reverse),     float_word(16, glow[0]),  float_word(17, glow[1]),
          float_word(18, glow[2]),  float_word(19, glow[3]),  float_word(20, range[0]),
          float_word(21, range[1]), float_word(22, range[2]), float_word(23, range[3])};
}
// Electro ribbons: reverse and grey flags (integers), glow constants, start and span in seconds.
constexpr std::array<ParamWord, 8> ribbon_words(int32_t reverse, int32_t grey,
                                                std::array<float, 4> glow, float start,
                                                float span) {
  // Only ribbons write param[8], the grey flag. The reverse flag and the four glow constants sit
  // at the same indices as for surfaces.
  return {int_word(7, reverse),    int_word(8, grey),       float_word(16, glow[0]),
          float_word(17, glow[1]), float_word(18, glow[2]), float_word(19, glow[3]),
          float_word(20, start),   float_word(21, span)};
}
constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f, kHalfPi = 1.5707964f, kFourPi = 12.566371f;
// The second and fourth values are lengths, not ends: u starts at -pi and covers 2 pi, so it ends
// at pi; v starts at -pi/2 and covers pi, so it ends at pi/2.
constexpr std::array<float, 4> kSphere = {-kPi, kTwoPi, -kHalfPi, kPi};
constexpr std::array<float, 4> kComplexGlow = {0.79f, 0.52f, -1, 4};
constexpr auto kElectroBlob = surface_words(0, {0.3f, 0.27f, -1, 4}, kSphere);
// Differs from kElectroBlobWiekszy2 in the reverse flag alone, so a change to the glow usually
// belongs in both.
constexpr auto kElectroBlobWiekszy = surface_words(1, {0.28f, 0.18f, -1, 2}, kSphere);
constexpr auto kElectroBlobWiekszy2 = surface_words(0, {0.28f, 0.18f, -1, 2}, kSphere);
constexpr auto kElectroExp = surface_words(0, kComplexGlow, kSphere);
// Shared by the rows "ElectroSin" and "ElectroCos", so an edit changes both. Here u runs from 0 to
// 2 and v from 0 to 4 pi, two full turns.
constexpr auto kElectroSinCos = surface_words(0, kComplexGlow, {0, 2, 0, kFourPi});
// Here v runs from 0.2 to 2.2. kElectroTan2 is the same but for the last length, and ends at 0.2 +
// pi/2, about 1.77.
constexpr auto kElectroTan = surface_words(0, kComplexGlow, {-kPi, kTwoPi, 0.2f, 2});
constexpr auto kElectroTan2 = surface_words(0, kComplexGlow, {-kPi, kTwoPi, 0.2f, kHalfPi});
constexpr auto kElectroCot = surface_words(0, kComplexGlow, {-kPi, kTwoPi, -1, 2});
// The last value is a length again: v runs from -1 to 2, not to 3, while u makes one full turn
// from 0.
constexpr auto kElectroBlobThorus = surface_words(0, {0.65f, 0.2f, -2, 3}, {0, kTwoPi, -1, 3});
// The last two arguments are a start and a span, so this ribbon covers -1 to 1 s. The three after
// it cover -10 to 0, -1 to 4 and 0.1 to 3.1.
constexpr auto kElectroCurve = ribbon_words(0, 0, {0.88f, 0.32f, -1, 2}, -1, 2);
// Sets the reverse flag and leaves the grey flag at 0; the two ribbons after it do the opposite.
constexpr auto kElectroCurveGray = ribbon_words(1, 0, {0.38f, 0.28f, -1, 2}, -10, 10);
constexpr auto kElectroCurveGray2 = ribbon_words(0, 1, {0.38f, 0.68f, -1, 2}, -1, 5);
constexpr auto kElectroCurveGray3 = ribbon_words(0, 1, {0.48f, 0.88f, -1, 2}, 0.1f, 3);

// The rows of the families built so far. Later families add theirs in this order: fractal
// volumes, wave-deformed objects, boid swarms, bubbles, electro surfaces, electro ribbons, soft
// bodies, light blobs, then the single rows (metaballs, the two pictures, the screen blur, the
// typed login text).
//
// Variants have each family's own signature, which no constant expression converts to the slot's
// routine reference: the rows are made when the program starts.
const BindingRow kRows[] = {
    {"4DFractal", &kFractalFamily, effect_variant(volume_fractal), "", kFractal4D},
    {"Small_4DFractal_1", &kFractalFamily, effect_variant(volume_small_1), "", kFractalSmall1},
    {"Small_4DFractal_2", &kFractalFamily, effect_variant(volume_small_2), "", kFractalSmall2},
    {"3DBrain", &kFractalFamily, effect_variant(volume_brain), "", kFractalBrain},
    {"Whale", &kWaveFamily, nullptr, "Demo/wielo.lwo", kWaveWhale},
    {"Whale_Fast", &kWaveFamily, nullptr, "Demo/wielo2.lwo", kWaveWhaleFast},
    {"Kula", &kWaveFamily, nullptr, "Demo/kula_tri2.lwo", kWaveBall},
    {"Kula2", &kWaveFamily, nullptr, "Demo/kula_tri2.lwo", kWaveBall2},
    {"Cube", &kWaveFamily, nullptr, "Demo/Skrzynka.lwo", kWaveCube},
    {"MechanicalBoids", &kBoidSwarmFamily, effect_variant(species_mechanical),
     "Demo/Mechanical_Boid.lwo", kSwarmMechanical},
    {"Lots_of_Herrings", &kBoidSwarmFamily, effect_variant(species_herring_shoal), "Demo/slec3.lwo",
     kSwarmStep001},
    {"BoidsSmall", &kBoidSwarmFamily, effect_variant(species_small), "Demo/Ryba_test3.lwo",
     kSwarmFrom8_5},
    {"BoidsMedium", &kBoidSwarmFamily, effect_variant(species_medium), "Demo/Ryba_test4.lwo",
     kSwarmFrom13_5},
    {"BoidsMedium2", &kBoidSwarmFamily, effect_variant(species_medium), "Demo/Ryba_test4.lwo",
     kSwarmStep001},
    {"Green_Boids_2", &kBoidSwarmFamily, effect_variant(species_mechanical), "Demo/Ryba_ziel.lwo",
     kSwarmFrom4},
    {"Green_Boids_3", &kBoidSwarmFamily, effect_variant(species_green), "Demo/Ryba_ziel.lwo",
     kSwarmStep002},
    {"Herring_Boids", &kBoidSwarmFamily, effect_variant(species_herring), "Demo/slec.lwo",
     kSwarmStep0015},
    {"Herring_Boids_2", &kBoidSwarmFamily, effect_variant(species_herring_large),
     "Demo/ryba_cz.lwo", kSwarmStep002},
    {"Herring_Boids_3", &kBoidSwarmFamily, effect_variant(species_herring_small), "Demo/slec2.lwo",
     kSwarmStep001},
    {"Yellow_Boids", &kBoidSwarmFamily, effect_variant(species_yellow), "Demo/Ryba_Zolta.lwo",
     kSwarmStep002},
    {"Yellow_Boids_2", &kBoidSwarmFamily, effect_variant(species_yellow_few), "Demo/Ryba_Zolta.lwo",
     kSwarmStep002},
    {"Blue_Boids", &kBoidSwarmFamily, effect_variant(species_blue), "Demo/Ryba_zn.lwo",
     kSwarmStep001},
    {"Blue_Boids_2", &kBoidSwarmFamily, effect_variant(species_blue_small), "Demo/Ryba_zn2.lwo",
     kSwarmStep001},
    {"Bubbles", &kBubbleFamily, effect_variant(bubbles_cone), "", kBubbles},
    {"Bubbles_dluzsze", &kBubbleFamily, effect_variant(bubbles_cone), "", kBubblesLonger},
    {"Bubbles_Whale", &kBubbleFamily, effect_variant(bubbles_delayed), "", kWhale},
    {"Bubbles_Whale2", &kBubbleFamily, effect_variant(bubbles_delayed), "", kWhale2},
    {"Bubbles_Whale3", &kBubbleFamily, effect_variant(bubbles_delayed), "", kWhale3},
    {"Bubbles_Whale4", &kBubbleFamily, effect_variant(bubbles_delayed), "", kWhale4},
    {"Bubbles_Whale5", &kBubbleFamily, effect_variant(bubbles_delayed), "", kWhale5},
    {"Bubbles_Dziad", &kBubbleFamily, effect_variant(bubbles_wide), "", kStatue},
    {"Bubbles_Dziad_Spada", &kBubbleFamily, effect_variant(bubbles_wide), "", kStatueFalls},
    {"Bubbles_Dziad_Spada_Bok", &kBubbleFamily, effect_variant(bubbles_ring), "", kStatueFallsSide},
    {"Bubbles_Nurek", &kBubbleFamily, effect_variant(bubbles_path),
     "Demo/bable_nurek_X.env\nDemo/bable_nurek_Y.env\nDemo/bable_nurek_Z.env", kDiver},
    {"Bubbles_Nos1", &kBubbleFamily, effect_variant(bubbles_path),
     "Demo/bable_z_nosa_X.env\nDemo/bable_z_nosa_Y.env\nDemo/bable_z_nosa_Z.env", kNose1},
    {"Bubbles_Nos2", &kBubbleFamily, effect_variant(bubbles_path),
     "Demo/bable_z_nosa2_X.env\nDemo/bable_z_nosa2_Y.env\nDemo/bable_z_nosa2_Z.env", kNose2},
    {"Bubbles_Ucho1", &kBubbleFamily, effect_variant(bubbles_path),
     "Demo/bable_z_ucha_X.env\nDemo/bable_z_ucha_Y.env\nDemo/bable_z_ucha_Z.env", kEar1},
    {"Bubbles_Ucho2", &kBubbleFamily, effect_variant(bubbles_path),
     "Demo/bable_z_ucha2_X.env\nDemo/bable_z_ucha2_Y.env\nDemo/bable_z_ucha2_Z.env", kEar2},
    {"Bubbles_Usta", &kBubbleFamily, effect_variant(bubbles_path),
     "Demo/bable_z_ust_X.env\nDemo/bable_z_ust_Y.env\nDemo/bable_z_ust_Z.env", kMouth},
    {"ElectroBlob", &kElectroSurfaceFamily, effect_variant(electro::grid_blob), "", kElectroBlob},
    {"ElectroBlobWiekszy", &kElectroSurfaceFamily, effect_variant(electro::grid_blob), "",
     kElectroBlobWiekszy},
    {"ElectroBlobWiekszy2", &kElectroSurfaceFamily, effect_variant(electro::grid_blob), "",
     kElectroBlobWiekszy2},
    {"ElectroExp", &kElectroSurfaceFamily, effect_variant(electro::grid_exp), "", kElectroExp},
    // "ElectroSin" draws the complex cosine and "ElectroCos" the sine.
    {"ElectroSin", &kElectroSurfaceFamily, effect_variant(electro::grid_cos), "", kElectroSinCos},
    {"ElectroCos", &kElectroSurfaceFamily, effect_variant(electro::grid_sin), "", kElectroSinCos},
    {"ElectroTan", &kElectroSurfaceFamily, effect_variant(electro::grid_tan), "", kElectroTan},
    {"ElectroTan2", &kElectroSurfaceFamily, effect_variant(electro::grid_tan), "", kElectroTan2},
    {"ElectroCot", &kElectroSurfaceFamily, effect_variant(electro::grid_cot), "", kElectroCot},
    {"ElectroBlobThorus", &kElectroSurfaceFamily, effect_variant(electro::grid_ring), "",
     kElectroBlobThorus},
    {"ElectroCurve", &kElectroRibbonFamily, effect_variant(electro::ribbon_path), "",
     kElectroCurve},
    {"ElectroCurveGray", &kElectroRibbonFamily, effect_variant(electro::ribbon_path), "",
     kElectroCurveGray},
    {"ElectroCurveGray2", &kElectroRibbonFamily, effect_variant(electro::ribbon_path), "",
     kElectroCurveGray2},
    {"ElectroCurveGray3", &kElectroRibbonFamily, effect_variant(electro::ribbon_path), "",
     kElectroCurveGray3},
    {"SoftBody", &kSoftBodyFamily, nullptr, "Demo/SoftBody.lwo", kSoftBody},
    {"SoftSkrzynia", &kSoftBodyFamily, nullptr, "Demo/Meta.lwo", kSoftSkrzynia},
    {"SoftBody2", &kSoftBodyFamily, nullptr, "Demo/SoftBody2.lwo", kSoftBody2},
    {"SoftBody3", &kSoftBodyFamily, nullptr, "Demo/SoftBody2.lwo", kSoftBody3},
    {"SoftBody4", &kSoftBodyFamily, nullptr, "Demo/SoftBody2.lwo", kSoftBody4},
    {"LightBlob", &kLightBlobFamily, nullptr, "Demo/Kula_swiatla_powierzchnia.lws",
     kLightBlobWords},
    {"LightBlobSpotkanie", &kLightBlobFamily, nullptr,
     "Demo/Kula_swiatla_powierzchnia_spotkanie.lws", kLightBlobSpotkanieWords},
    {"Kula_przy_statku", &kLightBlobFamily, nullptr, "Demo/Kula_swiatla_powierzchnia_statek.lws",
     kShipBlobWords},
    {"MetaBalls", &kMetaballsFamily, nullptr, "", kMetaballWords},
    {"PleaseDontDissappear", &kPictureFamily, nullptr, "Demo/Please_dont_dissappear.png", {}},
    {"Apocalypse", &kPictureFamily, nullptr, "Demo/Apocalypse.png", {}},
    {"HorizontalGaussian", &kScreenBlurFamily, nullptr, "", {}},
    {"Typing_Login", &kTypingFamily, nullptr, kLoginTimingPath, kTypingLogin},
};

// Checks the rows against the fixed sizes of an effect slot, so that binding_row_apply can copy
// without testing. It runs in the program, not in the compiler, because kRows itself is only built
// at start-up.
bool rows_fit() {
  for (const BindingRow& row : kRows) {
    // A length equal to the size is refused too, because the closing zero needs a byte. A row
    // naming three files counts as one string, line breaks included.
    if (std::char_traits<char>::length(row.file_name) >= size_t{content::kEffectFileNameSize}) {
      return false;
    }
    for (const ParamWord& w : row.params) {
      // An index outside the slot's parameter array would make binding_row_apply write past it.
      if (w.index < 0 || w.index >= content::kEffectParams) return false;
    }
  }
  return true;
}

}  // namespace

// Hands out kRows after a check. Since kRows is built during start-up, this must not be called
// from a static initialiser in another source file, where the rows might not exist yet.
std::span<const BindingRow> binding_table() {
  // The check runs on the first call and its result is kept. Throwing here, and not while kRows is
  // being built, lets the caller catch the error; after a failed check each later call throws
  // again.
  static const bool fit = rows_fit();
  if (!fit) {
    throw core::DemoError("", "a binding row's file name or parameter index does not fit the slot");
  }
  return kRows;
}

// Compares whole names with case, so "Whale" does not find "Whale_Fast". The first match wins,
// which means a second row with the same name would never be reached. The result points into
// `rows` and is valid only as long as that storage; null means no row has this name.
const BindingRow* binding_row_find(const char* name, std::span<const BindingRow> rows) {
  for (const BindingRow& row : rows) {
    if (std::strcmp(row.item_name, name) == 0) return &row;
  }
  return nullptr;
}

// Expects a slot that has just been reset, since it writes only what the row lists: parameters
// without a word keep their old values. Rows from elsewhere than binding_table must meet the same
// limits on name length and index.
void binding_row_apply(const BindingRow& row, content::EffectInstance& slot) {
  slot.kind = row.family->kind;
  slot.setup = row.family->setup;
  slot.frame = row.family->frame;
  slot.variant = row.variant;
  // Copies at most size - 1 characters and never touches the last byte. A name of exactly that
  // length gets no closing zero from the copy and relies on the zero already in the slot.
  std::strncpy(slot.file_name, row.file_name, sizeof slot.file_name - 1);
  // The bits go over unchanged, with no conversion, so one loop serves integer and float
  // parameters alike.
  for (const ParamWord& w : row.params) slot.param[w.index].bits = w.bits;
}

// Works in two passes over all scenes. Every slot is filled before the first setup routine runs,
// so a setup that looks at its scene finds the final slot count and all its neighbours, and a
// scene with too many null items is reported before any setup has done work.
void effects_bind(core::DemoContext& ctx, std::span<const BindingRow> rows) {
  for (content::Scene& scene : ctx.scenes) {
    // Starting from 0 makes a repeated bind replace the earlier slots instead of adding to them.
    // During this pass the count is also the index of the next free slot.
    scene.effect_count = 0;
    for (const content::SceneItem& item : scene.items) {
      // Each null item takes a slot, whether or not a row matches its name, so slots follow the
      // order of the null items. With items object, null, object, null, the nulls get slots 0 and
      // 1.
      if (!item.is_null) continue;
      // Tested before the slot is touched: exactly kMaxEffectSlots null items still fit, and the
      // next one throws instead of writing past the array.
      if (scene.effect_count == content::kMaxEffectSlots) {
        throw core::DemoError(scene.name, "more than " + std::to_string(content::kMaxEffectSlots) +
                                              " null items (effect slots) in one scene");
      }
      content::EffectInstance& slot = scene.effects[scene.effect_count];
      // Clears what an earlier bind may have left; binding_row_apply depends on this for the
      // parameters and the end of the file name.
      slot = content::EffectInstance{};
      // An unknown name is not an error: the slot keeps its reset values and still receives the
      // motion and parent below.
      if (const BindingRow* row = binding_row_find(item.name, rows)) binding_row_apply(*row, slot);
      for (int c = 0; c < 9; ++c) slot.channels[c] = item.motion[c];
      slot.parent = item.parent;
      slot.parent_kind = item.parent_kind;
      ++scene.effect_count;
    }
  }
  // Runs the setups in scene order, then slot order. An exception from one of them ends the whole
  // bind and leaves the later slots without their setup.
  for (content::Scene& scene : ctx.scenes) {
    for (int i = 0; i < scene.effect_count; ++i) {
      content::EffectInstance& slot = scene.effects[i];
      // Set before the setup call, so the routine already sees it and its own change to the flag
      // would last. Slots without a setup get it as well.
      slot.restart = 1;
      if (slot.setup != nullptr) slot.setup(scene, slot);
      // Called once for each slot, even one without a setup, so the number of ticks equals the
      // total of effect_count over all scenes. The hook may be unset.
      if (ctx.hooks.loading_tick) ctx.hooks.loading_tick(1);
    }
  }
}

}  // namespace zarvo::effects
