// The metaball effect ("MetaBalls"): the 0.5 level of three moving charges, polygonised by
// marching cubes every frame and lit per pixel by the scene's lights, drawn in the object pass
// (kind 2). Setup at load time, frame per frame.
#pragma once

#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kMetaballsFamily;

}  // namespace zarvo::effects
