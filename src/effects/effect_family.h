// What every effect family gives the binding table: when its frame runs, its setup and frame
// routines, and the typed private state that a slot carries. Each family folder under effects/
// declares one EffectFamily and keeps everything else in its .cpp. Load time and per frame.
#pragma once

#include <memory>

#include "content/effect_slot.h"
#include "core/error.h"

namespace zarvo::effects {

// The protocol of a family: `kind` says when the renderer calls `frame` (content::EffectKind),
// `setup` runs once per slot at the end of loading, after `restart` was raised.
struct EffectFamily {
  content::EffectKind kind;
  content::EffectSetup setup;
  content::EffectFrame frame;
};

namespace detail {
// One address per state type: the tag a slot's state is checked against.
template <class State>
inline constexpr char kStateTag = 0;
}  // namespace detail

// Makes the slot's private state, a fresh `State`, and returns it. Called by the family's setup;
// a second call replaces the first state.
template <class State>
State& effect_state_create(content::EffectInstance& slot) {
  auto state = std::make_shared<State>();
  State& out = *state;
  slot.effect_state = std::move(state);
  slot.effect_state_type = &detail::kStateTag<State>;
  return out;
}

// The slot's private state as the family's own record. A slot whose state is missing or belongs
// to another family is a wiring fault of the binding table, reported rather than reinterpreted.
template <class State>
State& effect_state(content::EffectInstance& slot) {
  if (slot.effect_state == nullptr || slot.effect_state_type != &detail::kStateTag<State>) {
    throw core::DemoError(slot.file_name, "effect slot without the state of its own family");
  }
  return *static_cast<State*>(slot.effect_state.get());
}

// A family's variant routine, of the family's own signature, as a binding row and a slot keep it
// (content::EffectVariant), and back. Only the family that stored a routine reads it back.
template <class Routine>
content::EffectVariant effect_variant(Routine* routine) {
  return reinterpret_cast<content::EffectVariant>(routine);
}
template <class Routine>
Routine* effect_variant_of(const content::EffectInstance& slot) {
  return reinterpret_cast<Routine*>(slot.variant);
}

}  // namespace zarvo::effects
