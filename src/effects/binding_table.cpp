// The binding table and the binding of the effect slots. Load time.
#include "effects/binding_table.h"

#include <array>
#include <cstring>
#include <string>

#include "effects/bubbles/bubbles.h"
#include "effects/fractal/fractal.h"
#include "effects/picture/picture.h"
#include "effects/screen_blur/screen_blur.h"
#include "effects/typing/typing.h"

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

// Bubbles: param[3..8], [10], [11] and [38] are integers, [16] and the colours [40..47] floats.
constexpr std::array<ParamWord, 18> bubble_words(std::array<int32_t, 8> p3_to_11, float start_s,
                                                 int32_t count, std::array<float, 4> diffuse,
                                                 std::array<float, 4> specular) {
  constexpr int32_t kIntIndex[8] = {3, 4, 5, 6, 7, 8, 10, 11};
  std::array<ParamWord, 18> words{};
  for (size_t i = 0; i < 8; ++i) words[i] = int_word(kIntIndex[i], p3_to_11[i]);
  words[8] = float_word(16, start_s);
  words[9] = int_word(38, count);
  for (int c = 0; c < 4; ++c) {
    words[size_t(10 + c)] = float_word(40 + c, diffuse[size_t(c)]);
    words[size_t(14 + c)] = float_word(44 + c, specular[size_t(c)]);
  }
  return words;
}
constexpr std::array<float, 4> kFloorDiffuse = {0.018f, 0.118f, 0.118f, 1};
constexpr std::array<float, 4> kFloorSpecular = {0.4f, 0.6f, 0.6f, 1};
constexpr std::array<float, 4> kWhaleDiffuse = {0.018f, 0.018f, 0.018f, 1};
constexpr std::array<float, 4> kWhaleSpecular = {0.1f, 0.2f, 0.2f, 1};
constexpr std::array<float, 4> kStatueDiffuse = {0.118f, 0.218f, 0.218f, 1};
constexpr std::array<float, 4> kFaceDiffuse = {0.048f, 0.118f, 0.118f, 1};
constexpr std::array<float, 4> kHalfGrey = {0.5f, 0.5f, 0.5f, 1};
constexpr auto kBubbles =
    bubble_words({20, 20, 10, 3, 5, 8, 1, 20}, 0, 50, kFloorDiffuse, kFloorSpecular);
constexpr auto kBubblesLonger =
    bubble_words({80, 10, 10, 2, 1, 8, 5, 20}, 0, 150, kFloorDiffuse, kFloorSpecular);
constexpr auto kWhale =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 3, 200, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kWhale2 =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 6.6666665f, 300, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kWhale3 =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 14, 400, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kWhale4 =
    bubble_words({40, 30, 15, 2, 5, 8, 1, 20}, 6.6666665f, 400, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kWhale5 =
    bubble_words({40, 30, 15, 5, 5, 8, 4, 20}, 0, 400, kWhaleDiffuse, kWhaleSpecular);
constexpr auto kStatue =
    bubble_words({10, 12000, 5000, 1, 5, 4, 1, 20}, 0, 450, kStatueDiffuse, kFloorSpecular);
constexpr auto kStatueFalls =
    bubble_words({12, 8000, 3000, 2, 7, 4, 1, 15}, 0, 50, kStatueDiffuse, {0.5f, 0.7f, 0.7f, 1});
constexpr auto kStatueFallsSide =
    bubble_words({12, 8000, 3000, 2, 8, 4, 1, 25}, 0, 140, kStatueDiffuse, {0.5f, 0.7f, 0.7f, 1});
constexpr auto kDiver = bubble_words({50, 12000, 8000, 1, 60, 4, 1, 200}, 0, 50,
                                     {0.078f, 0.118f, 0.118f, 1}, kHalfGrey);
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

// Variants have each family's own signature, which no constant expression converts to the slot's
// routine reference: the rows are made when the program starts.
const BindingRow kRows[] = {
    {"4DFractal", &kFractalFamily, effect_variant(volume_fractal), "", kFractal4D},
    {"Small_4DFractal_1", &kFractalFamily, effect_variant(volume_small_1), "", kFractalSmall1},
    {"Small_4DFractal_2", &kFractalFamily, effect_variant(volume_small_2), "", kFractalSmall2},
    {"3DBrain", &kFractalFamily, effect_variant(volume_brain), "", kFractalBrain},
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
