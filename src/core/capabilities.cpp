/*
 * Supplies the extension name for each row of the capability table, matched to the Capability enum
 * by position alone: index 9, "GL_EXT_bgra", belongs to CAP_EXT_BGRA.
 */
#include "core/capabilities.h"

namespace zarvo::core {

// Reorder this list only together with the enum. One name too few still compiles and leaves a null
// pointer in the last row.
const std::array<const char*, CAP_COUNT> kCapabilityNames = {
    "GL_ARB_multitexture",
    "GL_ARB_multisample",
    "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_compression",
    "GL_ARB_transpose_matrix",
    "GL_ARB_vertex_program",
    "GL_ARB_fragment_program",
    "GL_ARB_vertex_buffer_object",
    "GL_ARB_texture_cube_map",
    "GL_EXT_bgra",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_texture3D",
    "GL_EXT_texture_edge_clamp",
    "GL_SGIS_generate_mipmap",
    "WGL_ARB_extensions_string",
    "WGL_ARB_pixel_format",
    "WGL_ARB_render_texture",
    "WGL_ARB_pbuffer",
    "WGL_ARB_multisample",
    "GL_NV_fragment_program",
};

}  // namespace zarvo::core
