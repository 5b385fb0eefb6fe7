// The real GL state read back and compared with the clean state that every pass and effect
// starts from and returns to (render/gl_state.h), for the GL tests of the passes and effects.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

namespace zarvo::test {

// One line per state that differs from the clean state, on texture units 0 to `texture_units` - 1
// and generic attributes 0 to 15; empty when the state is clean. Leaves the state as it found it.
std::vector<std::string> clean_state_faults(int texture_units);

// The integer state `name` of the current context (glGetIntegerv).
GLint gl_integer(GLenum name);

}  // namespace zarvo::test
