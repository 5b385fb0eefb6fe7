// The full-screen picture effect ("PleaseDontDissappear", "Apocalypse"): the slot's image drawn
// over the whole picture, in the object pass (kind 2). Setup at load time, frame per frame.
#pragma once

#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kPictureFamily;

}  // namespace zarvo::effects
