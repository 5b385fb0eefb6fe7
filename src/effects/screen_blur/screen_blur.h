// The screen blur effect ("HorizontalGaussian"): a two-pass Gaussian over the whole picture after
// the objects and overlays (kind 3), its tap spacing following the null's position X. Setup at
// load time, frame per frame.
#pragma once

#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kScreenBlurFamily;

}  // namespace zarvo::effects
