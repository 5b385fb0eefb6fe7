// The soft-body effects ("SoftBody", "SoftSkrzynia", "SoftBody2", "SoftBody3", "SoftBody4"): the
// first surface of the slot's object simulated as a soft body and drawn every frame, in the
// object pass (kind 2), with the object's own materials and textures. Setup at load time, frame
// per frame.
#pragma once

#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kSoftBodyFamily;

}  // namespace zarvo::effects
