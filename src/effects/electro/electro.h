// The electro effects: the complex-function surfaces and blobs ("ElectroBlob", "ElectroSin" and
// their kin) and the path ribbons ("ElectroCurve" and its grey variants), drawn as a flickering
// electric glow added onto the frame inside the object pass (kind 2). The geometry is recomputed
// every frame and streamed into the slot's vertex buffer. Setup at load time, frame per frame.
#pragma once

#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kElectroSurfaceFamily;
extern const EffectFamily kElectroRibbonFamily;

}  // namespace zarvo::effects
