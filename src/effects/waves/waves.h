// The wave-deformed objects ("Whale", "Whale_Fast", "Kula", "Kula2", "Cube"): each slot shows its
// own copy of a LightWave object where its null item is, rippled by a wave that runs along the
// object's u at the slot's speed. Set up at load time; drawn per frame in the object pass
// (kind 2). The wave is a pure function of the scene time: nothing to restart.
#pragma once

#include "content/scene.h"
#include "effects/effect_family.h"
#include "programs/deforming_programs.h"

namespace zarvo::effects {

extern const EffectFamily kWaveFamily;

// The wave of a slot's param[0]: 4 is the fast wave (a = 1.25), every other value the slow one
// (a = 0.25).
programs::Deformation wave_kind(int32_t param0);

// The private model of a wave slot that was set up: its object copy and its programs.
const content::SceneItem& wave_model(content::EffectInstance& slot);

// The wave phase at `time_ms`: t x param[16], t in seconds.
float wave_phase(const content::EffectInstance& slot, int32_t time_ms);

}  // namespace zarvo::effects
