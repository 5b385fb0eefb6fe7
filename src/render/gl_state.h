// A shadowed GL state, set by difference: the blending, depth, culling, program and texture-target
// enables that the passes and the effects switch are asked for as one word of bits, and only what
// differs from the last request reaches GL. Per frame; one shadow for the process, like the
// context it mirrors.
//
// The clean state, which every pass and effect starts from and returns to, is the word 0:
//   blending off; depth test on (GL_LESS) with depth writes; back faces culled, front faces
//   clockwise; no vertex or fragment program enabled; no texture target enabled on any unit.
// Beyond these bits the clean state also has (texture_units_reset and the object pass keep it):
// texture unit 0 active for both server and client state, identity texture matrices, no texture
// coordinate generation and GL_MODULATE on every unit, the model-view matrix mode, no array or
// element buffer bound, and no vertex, normal, texture-coordinate or generic attribute array on.
// Fog is not part of it: a scene with fog has it on from the view set-up to the end of its frame.
#pragma once

#include <cstdint>

namespace zarvo::render {

// Texture target enabled on one unit; two bits per unit.
enum GlsTexture : uint32_t { GLS_TEX_NONE = 0, GLS_TEX_2D = 1, GLS_TEX_3D = 2, GLS_TEX_CUBE = 3 };

enum GlState : uint32_t {
  // Blending: one mode at a time, in the low three bits.
  GLS_BLEND_ALPHA = 1,          // source alpha, one minus source alpha
  GLS_BLEND_ADD = 2,            // source alpha, one
  GLS_BLEND_ONE = 3,            // one, one
  GLS_BLEND_ONE_SRC_ALPHA = 4,  // one, source alpha: adds the source, scales what is there
  GLS_BLEND_MASK = 0x7,
  GLS_DEPTH_TEST_OFF = 1u << 3,
  GLS_DEPTH_WRITE_OFF = 1u << 4,
  GLS_CULL_OFF = 1u << 5,
  GLS_FRONT_CCW = 1u << 6,
  GLS_VERTEX_PROGRAM = 1u << 7,       // GL_VERTEX_PROGRAM_ARB
  GLS_FRAGMENT_PROGRAM = 1u << 8,     // GL_FRAGMENT_PROGRAM_ARB
  GLS_FRAGMENT_PROGRAM_NV = 1u << 9,  // GL_FRAGMENT_PROGRAM_NV, only where the driver has it
  GLS_DEPTH_LEQUAL = 1u << 10,        // depth function GL_LEQUAL instead of GL_LESS
  GLS_TEXTURE_MASK = 0xFFu << 16,     // texture targets of units 0 to 3, see gls_texture
};

constexpr uint32_t GLS_CLEAN = 0;

// Texture units whose targets the shadow keeps; higher units are left to texture_units_reset.
constexpr int kGlsTextureUnits = 4;

// The bits that enable `target` on texture unit `unit` (0 to kGlsTextureUnits - 1).
constexpr uint32_t gls_texture(int unit, GlsTexture target) {
  return static_cast<uint32_t>(target) << (16 + 2 * unit);
}
constexpr GlsTexture gls_texture_of(uint32_t bits, int unit) {
  return static_cast<GlsTexture>((bits >> (16 + 2 * unit)) & 3u);
}

// Makes GL match `wanted`, issuing only the switches that differ from the shadow (and every
// switch of a forgotten bit). Texture unit 0 is active again afterwards when a unit was touched.
void gl_state(uint32_t wanted);

// After GL calls that switched some of these states directly (a display list, a fixed-function
// helper): the bits of `changed` are unknown, and the next gl_state sets them whatever they are.
void gl_state_forget(uint32_t changed = ~0u);

// After GL calls that are known to have set the bits of `mask` to `bits` (texture_units_reset
// turns every target off): the shadow holds them as set, so nothing is issued twice.
void gl_state_assume(uint32_t mask, uint32_t bits);

// Forgets everything and says whether the driver has NV fragment programs, whose enable exists
// only there. Once per context, when its state is set up.
void gl_state_reset(bool nv_fragment_programs);

}  // namespace zarvo::render
