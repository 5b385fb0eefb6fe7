// The light blob effect ("LightBlob", "LightBlobSpotkanie", "Kula_przy_statku"): a breathing
// sphere of light whose radius follows the animation of a path scene of its own, roughened by
// scrolling noise, streamed into a vertex buffer every frame and drawn in the object pass (kind 2)
// with an environment texture and a glow mask. Setup at load time, frame per frame.
#pragma once

#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kLightBlobFamily;

// Forgets what the light blobs share for the whole run (the noise pattern, the environment
// texture, whose name it releases when it still lives, and the phase of the noise), as at
// process start. For tests.
void light_blob_reset();

}  // namespace zarvo::effects
