// The three fragment programs of the clip overlay pass: a picture with its own opacity, a picture
// with an alpha mask, and a masked picture crossed by an animated bolt. Built once, when the clip
// script has been read (load time).
#pragma once

#include <GL/gl.h>

#include <string>

namespace zarvo::programs {

enum class ClipProgram { plain, mask, electro };

// The program's body (without the header and "END"): the picture on unit kClipUnitPicture; alpha
// from local kClipLocalAlpha's red, times the mask's red (mask, electro); electro adds the bolt's
// glow from the noise on kClipUnitNoise.
std::string clip_program_text(ClipProgram which);

// Builds, in this order, the mask, the electro and the plain program as ARB fragment programs;
// each stays bound to GL_FRAGMENT_PROGRAM_ARB until the next. Throws core::DemoError for a text
// the driver rejects.
void clip_programs_build(GLuint* mask, GLuint* electro, GLuint* plain);

}  // namespace zarvo::programs
