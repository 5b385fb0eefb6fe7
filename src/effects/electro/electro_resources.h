// The resources every electro effect shares, process-wide, besides the turbulence volume
// (DemoContext::electro_noise_texture, made with the clip resources): the two colour maps and the
// glow program. Each is made by the first set-up that needs it and kept for the run; a reset for
// tests. Load time.
#pragma once

#include <GL/gl.h>

#include <string>

#include "content/texture.h"

namespace zarvo::effects::electro {

// The two colour maps: the surfaces' ("Demo/Kolorki.JPG") and the ribbons' ("Demo/Kolorki2.JPG"),
// each loaded once as a mipmapped still image clamped at its edges. Throws core::DemoError as
// texture loading does.
enum class ColourMap { surface, ribbon };
GLuint colour_map(ColourMap which, const content::TextureSettings& settings);

// The glow program's text between its header and "END". `grey` reads the colour map's red
// channel as a grey level.
std::string glow_program_text(bool grey);

// The one glow program of every electro effect, built by its first caller: whether it is grey is
// the first caller's choice, and every later caller gets that same program.
GLuint glow_program(bool grey);

// Deletes what was made and forgets it, so the next set-up makes it anew. For tests.
void electro_resources_reset();

}  // namespace zarvo::effects::electro
