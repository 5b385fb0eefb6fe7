// The light-vector piece of the vertex programs that light per pixel (the material programs and
// the deforming ones): what each scene light passes to the fragment program. Load time.
#pragma once

#include <cstdint>

#include "programs/program_body.h"

namespace zarvo::programs {

// Whether a light of this scene type gets a light vector: distant, point and spot lights do.
bool light_has_vector(int32_t type);

// The eye-space tangent frame of a normal-mapped surface as three register expressions, one per
// tangent-space axis (the material programs use -t2, -t1, t3).
struct TangentAxes {
  const char* x;
  const char* y;
  const char* z;
};

// Appends the vector of scene light `light` of type `type` into texture-coordinate set `set`:
// for a distant light its position (the direction towards it), for a point or spot light its
// position minus the eye-space vertex. With `tangent` the vector is taken into that frame
// through lightVector; without, it is written as is. Appends nothing and returns false for a
// light that has no vector.
bool add_light_vector(ProgramBody& p, int32_t type, int light, int set, const TangentAxes* tangent);

}  // namespace zarvo::programs
