// The material vertex program generator: the ARB vertex program of one surface of one item, as
// text for exactly its setup, shared through the vertex cache. Runs at load time.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "programs/material_setup.h"
#include "programs/program_cache.h"

namespace zarvo::programs {

// The signature that places the setup in the cache, in this layout: skinned (bit 0), fog (1),
// scene shadow flag (2), bump (3), specular (4), light count (from bit 5), light i distant (bit
// 8 + i), two bits of coordinate source per layer j from bit 8 + light count + 2j (1 UV, else 2
// reflection, else 3 caustics, else 0). Setups that it cannot tell apart although their texts
// differ (eight lights, whose count reaches bit 8; lights of other types; layers with no source
// before the light vectors) share a signature but not a program: the cache keys on the text too.
uint32_t material_vertex_signature(const MaterialSetup& setup);

// The program between its header line and "END\n".
std::string material_vertex_text(const MaterialSetup& setup);

// The program name for the setup: from the cache, or generated, loaded and cached.
GLuint material_vertex_program(ProgramCache& vertex_cache, const MaterialSetup& setup);

}  // namespace zarvo::programs
