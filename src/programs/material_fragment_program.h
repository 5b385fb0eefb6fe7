// The material fragment program generator: the fragment program of one surface of one item, in
// the ARB or the NV dialect, as text for exactly its setup, shared through the fragment cache.
// Runs at load time.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/capabilities.h"
#include "programs/material_setup.h"
#include "programs/program_body.h"
#include "programs/program_cache.h"

namespace zarvo::programs {

// Fixed for a run: NV where the driver offers NV fragment programs with all their entry points.
enum class FragmentDialect : uint8_t { ARB, NV };
FragmentDialect fragment_dialect(const core::CapabilityTable& caps);
GLenum fragment_target(FragmentDialect dialect);

// The signature that places the setup in the cache: fog (bit 0), shadow mode 1 (1), shadow mode
// 2 (2), bump (3), specular (4), glowing (5), light count (from bit 6), three bits per layer from
// bit 9 (combine-op code 1 MUL or 2 ADD, joined with the kind code 3 bump, 4 specular map, 5
// gloss map, 6 height, 7 alpha, 0 colour). It is taken over what the text depends on: fog only
// where the text fogs, layer kinds as the text uses them, ops only where the text combines, and
// without lights or shadows no trailing layers that add no line.
uint32_t material_fragment_signature(const MaterialSetup& setup, FragmentDialect dialect);

// The combine word of each layer, as the fragment programs write it: "MUL" for LAYER_OP_MUL,
// else "ADD" for LAYER_OP_ADD, else the word of the layer before it ("MUL" for a first layer
// with neither). The deforming programs combine their layers the same way.
std::array<const char*, content::kMaxLayers> layer_op_texts(const MaterialSetup& setup);

// Steps the deforming fragment programs share with the material one (ARB). The normal from the
// bump layer `bump_layer` (counting from 1), offset by the height and view vector when
// `parallax`, into `normal`:
void add_bump_normal(ProgramBody& p, int bump_layer, bool parallax);
// The specular maps: each layer marked LAYER_SPECULAR_MAP scales secondary_color by its texel
// with the layer's combine word (layer_op_texts).
void add_specular_maps(ProgramBody& p, const MaterialSetup& setup);

// The program between its header line and "END\n".
std::string material_fragment_text(const MaterialSetup& setup, FragmentDialect dialect);

// The program name for the setup: from the cache, or generated, loaded and cached.
GLuint material_fragment_program(ProgramCache& fragment_cache, const MaterialSetup& setup,
                                 FragmentDialect dialect);

}  // namespace zarvo::programs
