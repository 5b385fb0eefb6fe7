// The binding table and the binding of the effect slots. Load time.
#include "effects/binding_table.h"

#include <cstring>
#include <string>

#include "effects/blobs/light_blob.h"
#include "effects/blobs/metaballs.h"
#include "effects/fractal/fractal.h"
#include "effects/picture/picture.h"
#include "effects/screen_blur/screen_blur.h"
#include "effects/typing/typing.h"

namespace zarvo::effects {

namespace {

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

// The typed login text: param[16] the time the cursor may show from, param[38] the entries read.
constexpr ParamWord kTypingLogin[] = {float_word(16, 3500), int_word(38, 527)};

// Light blobs: diffuse colour in words 40 to 43, specular in 44 to 47.
constexpr ParamWord kLightBlobWords[] = {
    float_word(40, 0.5f), float_word(41, 0.5f), float_word(42, 0.5f), float_word(43, 1),
    float_word(44, 1),    float_word(45, 1),    float_word(46, 1),    float_word(47, 1)};
constexpr ParamWord kLightBlobSpotkanieWords[] = {
    float_word(40, 1), float_word(41, 1), float_word(42, 1), float_word(43, 1),
    float_word(44, 1), float_word(45, 1), float_word(46, 1), float_word(47, 1)};
constexpr ParamWord kShipBlobWords[] = {
    float_word(40, 0.7f), float_word(41, 0.7f), float_word(42, 0.7f), float_word(43, 0.7f),
    float_word(44, 1),    float_word(45, 1),    float_word(46, 1),    float_word(47, 1)};

constexpr ParamWord kMetaballWords[] = {int_word(38, 3), float_word(40, 0.1f), float_word(41, 0.2f),
                                        float_word(42, 0.2f), float_word(43, 1)};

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
