// The depth-encoding programs of the depth-of-field and shadow passes: fixed texts, built once
// when the OpenGL state is set up and kept for the run.
#pragma once

#include <GL/gl.h>

namespace zarvo::programs {

// Program names, 0 until built. The engine record holds one instance; mesh building copies the
// skinned or rigid vertex variant into every SurfaceMesh.
struct DepthPrograms {
  GLuint dof_depth_vp_skinned = 0;  // ARB vertex: distance from program.env[2] x program.env[4]
  GLuint dof_depth_vp = 0;
  GLuint dof_depth_fp = 0;             // ARB fragment: distance and |distance - focus|, two digits
  GLuint shadow_depth_vp_skinned = 0;  // ARB vertex: (plane height - height) x program.env[4]
  GLuint shadow_depth_vp = 0;
  GLuint shadow_depth_fp = 0;  // ARB fragment: four base-255 digits of the depth
};

// Builds the six programs in the order DOF vertex pair, DOF fragment, shadow vertex pair, shadow
// fragment. A second call finds them built and does nothing.
void depth_programs_build(DepthPrograms& programs);

}  // namespace zarvo::programs
