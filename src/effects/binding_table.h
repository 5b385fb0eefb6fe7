// The binding table: which effect a null item's name selects, with the routines, file and
// parameter words the slot gets; and the binding that fills every scene's effect slots and runs
// their setups at the end of loading.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "content/effect_slot.h"
#include "core/demo_context.h"
#include "effects/effect_family.h"

namespace zarvo::effects {

// One parameter word a row sets; the words a row leaves out stay 0.
struct ParamWord {
  int32_t index = 0;  // 0 to content::kEffectParams - 1
  uint32_t bits = 0;
};
constexpr ParamWord int_word(int32_t index, int32_t value) {
  return {index, std::bit_cast<uint32_t>(value)};
}
constexpr ParamWord float_word(int32_t index, float value) {
  return {index, std::bit_cast<uint32_t>(value)};
}

// One row: the item name it matches (byte for byte), the family that fixes `kind`, `setup` and
// `frame`, the family's `variant` routine, the file the effect loads and the parameter words.
struct BindingRow {
  const char* item_name;
  const EffectFamily* family;
  content::EffectVariant variant;
  const char* file_name;
  std::span<const ParamWord> params;
};

// The rows of every family built so far, in table order.
std::span<const BindingRow> binding_table();

// The first row of `rows` whose item name equals `name` exactly; none for a name not in them.
const BindingRow* binding_row_find(const char* name,
                                   std::span<const BindingRow> rows = binding_table());

// Stores the row's kind, routines, file name and parameter words in `slot`.
void binding_row_apply(const BindingRow& row, content::EffectInstance& slot);

// Fills the slots of every scene record from its null items in item order (a name without a row
// gets a slot that does nothing), copying each null's motion and parent; then raises `restart`,
// runs `setup` and advances the loading bar once for every slot of every scene, in order. Stops
// with a message naming the scene when it has more null items than slots. `rows` is the binding
// table; tests bind with tables of their own.
void effects_bind(core::DemoContext& ctx, std::span<const BindingRow> rows = binding_table());

}  // namespace zarvo::effects
