// The binding table and the binding of the effect slots. Load time.
#include "effects/binding_table.h"

#include <cstring>
#include <string>

#include "effects/fractal/fractal.h"
#include "effects/picture/picture.h"
#include "effects/screen_blur/screen_blur.h"
#include "effects/swarm/swarm.h"
#include "effects/typing/typing.h"
#include "effects/waves/waves.h"

namespace zarvo::effects {

namespace {

// The rows of the families built so far. Later families add theirs in this order: fractal
// volumes, wave-deformed objects, boid swarms, bubbles, electro surfaces, electro ribbons, soft
// bodies, light blobs, then the single rows (metaballs, the two pictures, the screen blur, the
// typed login text).
// Fractal volumes: param[1] edge, param[38] slices, param[40..42] threshold, param[44..45]
// brightness and alpha.
constexpr ParamWord kFractal4D[] = {
    int_word(1, 256),     int_word(38, 50),      float_word(40, 0.5f), float_word(41, 0.5f),
    float_word(42, 0.5f), float_word(44, 0.04f), float_word(45, 0.4f)};
constexpr ParamWord kFractalSmall1[] = {
    int_word(1, 64),      int_word(38, 35),      float_word(40, 0.5f), float_word(41, 0.5f),
    float_word(42, 0.5f), float_word(44, 0.05f), float_word(45, 0.7f)};
constexpr ParamWord kFractalSmall2[] = {
    int_word(1, 64),      int_word(38, 35),      float_word(40, 0.5f), float_word(41, 0.5f),
    float_word(42, 0.5f), float_word(44, 0.02f), float_word(45, 0)};
constexpr ParamWord kFractalBrain[] = {
    int_word(1, 256),     int_word(38, 50),      float_word(40, 0.2f), float_word(41, 0.5f),
    float_word(42, 0.8f), float_word(44, 0.05f), float_word(45, 0.7f)};

// Wave-deformed objects: param[0] the wave (0 slow, 4 fast), param[16] its speed, phase units
// a second.
constexpr ParamWord kWaveWhale[] = {int_word(0, 0), float_word(16, 1.4f)};
constexpr ParamWord kWaveWhaleFast[] = {int_word(0, 0), float_word(16, 2.1f)};
constexpr ParamWord kWaveBall[] = {int_word(0, 4), float_word(16, 6.4f)};
constexpr ParamWord kWaveBall2[] = {int_word(0, 0), float_word(16, 3.4f)};
constexpr ParamWord kWaveCube[] = {int_word(0, 4), float_word(16, 3)};
// Boid swarms: param[16] the simulation step, param[17] the start time, in seconds;
// "MechanicalBoids" also sets its diffuse and specular material, param[40..47].
constexpr ParamWord kSwarmStep002[] = {float_word(16, 0.02f), float_word(17, 0)};
constexpr ParamWord kSwarmStep001[] = {float_word(16, 0.01f), float_word(17, 0)};
constexpr ParamWord kSwarmStep0015[] = {float_word(16, 0.015f), float_word(17, 0)};
constexpr ParamWord kSwarmFrom4[] = {float_word(16, 0.02f), float_word(17, 4)};
constexpr ParamWord kSwarmFrom8_5[] = {float_word(16, 0.01f), float_word(17, 8.5f)};
constexpr ParamWord kSwarmFrom13_5[] = {float_word(16, 0.01f), float_word(17, 13.5f)};
constexpr ParamWord kSwarmMechanical[] = {
    float_word(16, 0.02f),  float_word(17, 0),     float_word(40, 0.918f), float_word(41, 0.918f),
    float_word(42, 0.918f), float_word(43, 0.99f), float_word(44, 0.9f),   float_word(45, 0.6f),
    float_word(46, 0.9f),   float_word(47, 0.99f)};

// The typed login text: param[16] the time the cursor may show from, param[38] the entries read.
constexpr ParamWord kTypingLogin[] = {float_word(16, 3500), int_word(38, 527)};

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
    {"PleaseDontDissappear", &kPictureFamily, nullptr, "Demo/Please_dont_dissappear.png", {}},
    {"Apocalypse", &kPictureFamily, nullptr, "Demo/Apocalypse.png", {}},
    {"HorizontalGaussian", &kScreenBlurFamily, nullptr, "", {}},
    {"Typing_Login", &kTypingFamily, nullptr, kLoginTimingPath, kTypingLogin},
};

bool rows_fit() {
  for (const BindingRow& row : kRows) {
    if (std::char_traits<char>::length(row.file_name) >= size_t{content::kEffectFileNameSize}) {
      return false;
    }
    for (const ParamWord& w : row.params) {
      if (w.index < 0 || w.index >= content::kEffectParams) return false;
    }
  }
  return true;
}

}  // namespace

std::span<const BindingRow> binding_table() {
  static const bool fit = rows_fit();
  if (!fit) {
    throw core::DemoError("", "a binding row's file name or parameter index does not fit the slot");
  }
  return kRows;
}

const BindingRow* binding_row_find(const char* name, std::span<const BindingRow> rows) {
  for (const BindingRow& row : rows) {
    if (std::strcmp(row.item_name, name) == 0) return &row;
  }
  return nullptr;
}

void binding_row_apply(const BindingRow& row, content::EffectInstance& slot) {
  slot.kind = row.family->kind;
  slot.setup = row.family->setup;
  slot.frame = row.family->frame;
  slot.variant = row.variant;
  std::strncpy(slot.file_name, row.file_name, sizeof slot.file_name - 1);
  for (const ParamWord& w : row.params) slot.param[w.index].bits = w.bits;
}

void effects_bind(core::DemoContext& ctx, std::span<const BindingRow> rows) {
  for (content::Scene& scene : ctx.scenes) {
    scene.effect_count = 0;
    for (const content::SceneItem& item : scene.items) {
      if (!item.is_null) continue;
      if (scene.effect_count == content::kMaxEffectSlots) {
        throw core::DemoError(scene.name, "more than " + std::to_string(content::kMaxEffectSlots) +
                                              " null items (effect slots) in one scene");
      }
      content::EffectInstance& slot = scene.effects[scene.effect_count];
      slot = content::EffectInstance{};
      if (const BindingRow* row = binding_row_find(item.name, rows)) binding_row_apply(*row, slot);
      for (int c = 0; c < 9; ++c) slot.channels[c] = item.motion[c];
      slot.parent = item.parent;
      slot.parent_kind = item.parent_kind;
      ++scene.effect_count;
    }
  }
  for (content::Scene& scene : ctx.scenes) {
    for (int i = 0; i < scene.effect_count; ++i) {
      content::EffectInstance& slot = scene.effects[i];
      slot.restart = 1;
      if (slot.setup != nullptr) slot.setup(scene, slot);
      if (ctx.hooks.loading_tick) ctx.hooks.loading_tick(1);
    }
  }
}

}  // namespace zarvo::effects
