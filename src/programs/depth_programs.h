// The depth-encoding programs of the depth-of-field and shadow passes: fixed texts, built once
// when the OpenGL state is set up and kept for the run.
#pragma once

#include <GL/gl.h>

#include "content/mesh.h"

namespace zarvo::programs {

// The six program names live with the meshes that use them.
using DepthPrograms = content::MeshPrograms;

// Builds the six programs in the order DOF vertex pair, DOF fragment, shadow vertex pair, shadow
// fragment. A second call finds them built and does nothing.
void depth_programs_build(DepthPrograms& programs);

}  // namespace zarvo::programs
