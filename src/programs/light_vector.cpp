// Light vectors of the per-pixel lighting vertex programs, generated at load time.
#include "programs/light_vector.h"

#include "programs/material_setup.h"

namespace zarvo::programs {

bool light_has_vector(int32_t type) {
  // A spot light lights as a point light does: its cone is not modelled by the programs.
  return type == LIGHT_DISTANT || type == LIGHT_POINT || type == LIGHT_SPOT;
}

bool add_light_vector(ProgramBody& p, int32_t type, int light, int set,
                      const TangentAxes* tangent) {
  if (!light_has_vector(type)) return false;
  const bool distant = type == LIGHT_DISTANT;
  if (tangent == nullptr) {
    if (distant) {
      p.addf("MOV result.texcoord[%d],state.light[%d].position;\n", set, light);
    } else {
      p.addf("SUB result.texcoord[%d],state.light[%d].position, eyeVertex;\n", set, light);
    }
    return true;
  }
  if (distant) {
    p.addf("MOV lightVector, state.light[%d].position;\n", light);
  } else {
    p.addf("SUB lightVector, state.light[%d].position, eyeVertex;\n", light);
  }
  p.addf("DP3 result.texcoord[%d].x, %s, lightVector;\n", set, tangent->x);
  p.addf("DP3 result.texcoord[%d].y, %s, lightVector;\n", set, tangent->y);
  p.addf("DP3 result.texcoord[%d].z, %s, lightVector;\n", set, tangent->z);
  return true;
}

}  // namespace zarvo::programs
