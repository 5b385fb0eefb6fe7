// Bubble streams ("Bubbles", "Bubbles_Whale", "Bubbles_Nurek", ...): bubbles moved on the
// processor by the slot's motion routine (bubble_stream.h), uploaded every frame and drawn in the
// object pass (kind 2) as camera-facing quads that a vertex program pulses and a fragment program
// shades as small glass spheres. Setup at load time, frame per frame.
#pragma once

#include <cstdint>

#include "effects/bubbles/bubble_stream.h"
#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kBubbleFamily;

// The normal texture and the two programs are made by the first bubble setup and shared by every
// stream for the rest of the process. After every GL name was released (tests that release all
// names between cases), forgets them so that the next setup makes them again.
void bubble_shared_forget();

// The model-view placement of a stream at `time_ms`: identity; with a parent, the 180 degree turn
// about y and the parent chain; then the translation (-x, y, -z) of the null's position and its
// heading, pitch and bank. No scale. Leaves the model-view matrix mode.
void bubble_placement(const content::EffectInstance& slot, int32_t time_ms);

}  // namespace zarvo::effects
