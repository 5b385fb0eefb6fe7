// The turbulence volume: one 3D texture of tileable turbulence, computed once for the whole demo
// and shared, process-wide, by everything that draws with it (the electro effects, and the
// electro clips, whose noise texture is this same one). Made by its first user; a reset for
// tests. Load time.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <span>

#include "content/texture.h"

namespace zarvo::render {

constexpr int kTurbulenceWidth = 128;  // x fastest, then y, then z
constexpr int kTurbulenceHeight = 32;
constexpr int kTurbulenceDepth = 32;
constexpr int kTurbulenceTexels = kTurbulenceWidth * kTurbulenceHeight * kTurbulenceDepth;

// The volume's bytes, without GL: the noise tables are drawn anew from the demo random generator
// in whatever state it is, then each texel is the tileable turbulence at (0.08 x, 0.16 y, 0.16 z)
// with periods (10.24, 5.12, 5.12) from frequency 16, mapped from -1 .. 1 to a byte and stretched
// so that the smallest byte becomes 0 and the largest 255.
void turbulence_texels(std::span<uint8_t, kTurbulenceTexels> out);

// The shared texture (one luminance byte per texel, repeating, linear filters, anisotropy as
// `settings` says), made from turbulence_texels when it does not exist yet. Its first user decides
// when the noise tables are drawn; every later one gets the same name.
GLuint turbulence_volume(const content::TextureSettings& settings);

// Deletes the texture and forgets it, so the next user makes it anew. For tests.
void turbulence_volume_reset();

}  // namespace zarvo::render
