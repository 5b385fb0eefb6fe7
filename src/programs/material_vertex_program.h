// The material vertex program generator: the ARB vertex program of one surface of one item, as
// text for exactly its setup, shared through the vertex cache. Runs at load time.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "programs/material_setup.h"
#include "programs/program_cache.h"

namespace zarvo::programs {

// The signature that places the setup in the cache: skinned (bit 0), fog (1), shadow (2), bump
// (3), specular (4), light count (from bit 5), distant lights (bit 8 + i), two bits of layer
// source per layer after the lights (1 UV, 2 reflection, 3 caustics). It is taken over what the
// text depends on: lights after the last one that writes a vector, the shadow flag without a
// caustics layer, and, without lights, layers after the last one with a source do not count.
uint32_t material_vertex_signature(const MaterialSetup& setup);

// The program between its header line and "END\n".
std::string material_vertex_text(const MaterialSetup& setup);

// The program name for the setup: from the cache, or generated, loaded and cached.
GLuint material_vertex_program(ProgramCache& vertex_cache, const MaterialSetup& setup);

}  // namespace zarvo::programs
