// The shadowed GL state: the last requested bits and which of them GL is known to match.
#include "render/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <initializer_list>

#include "core/gl_ext.h"

namespace zarvo::render {

namespace {

struct Shadow {
  uint32_t bits = GLS_CLEAN;  // what GL was last set to
  uint32_t known = 0;         // the bits of `bits` that GL is known to match
  bool nv = false;            // the driver has NV fragment programs
};

Shadow g_shadow;

void enable(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

void set_blend(uint32_t mode) {
  // Source and destination factors by mode; 0 is blending off.
  static constexpr GLenum kFactors[5][2] = {
      {GL_ONE, GL_ZERO},      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {GL_SRC_ALPHA, GL_ONE}, {GL_ONE, GL_ONE},
      {GL_ONE, GL_SRC_ALPHA},
  };
  if (mode == 0 || mode >= 5) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendFunc(kFactors[mode][0], kFactors[mode][1]);
}

GLenum texture_target(GlsTexture target) {
  switch (target) {
    case GLS_TEX_2D:
      return GL_TEXTURE_2D;
    case GLS_TEX_3D:
      return GL_TEXTURE_3D;
    case GLS_TEX_CUBE:
      return GL_TEXTURE_CUBE_MAP_ARB;
    case GLS_TEX_NONE:
      break;
  }
  return 0;
}

void active_unit(int unit) {
  if (gl::glActiveTextureARB != nullptr) {
    gl::glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
  }
}

// Units whose bits are in `changed`: the old target off (every target when it is unknown), the
// new one on; unit 0 active again at the end.
void set_textures(uint32_t wanted, uint32_t changed, uint32_t unknown) {
  bool touched = false;
  for (int unit = 0; unit < kGlsTextureUnits; ++unit) {
    const uint32_t mask = gls_texture(unit, GLS_TEX_CUBE);
    if ((changed & mask) == 0) continue;
    active_unit(unit);
    touched = true;
    if ((unknown & mask) != 0) {
      for (GlsTexture t : {GLS_TEX_2D, GLS_TEX_3D, GLS_TEX_CUBE}) glDisable(texture_target(t));
    } else if (const GlsTexture had = gls_texture_of(g_shadow.bits, unit); had != GLS_TEX_NONE) {
      glDisable(texture_target(had));
    }
    if (const GlsTexture want = gls_texture_of(wanted, unit); want != GLS_TEX_NONE) {
      glEnable(texture_target(want));
    }
  }
  if (touched) active_unit(0);
}

}  // namespace

void gl_state(uint32_t wanted) {
  if (!g_shadow.nv) wanted &= ~uint32_t{GLS_FRAGMENT_PROGRAM_NV};
  const uint32_t unknown = ~g_shadow.known;
  const uint32_t changed = (g_shadow.bits ^ wanted) | unknown;
  if (changed == 0) return;
  if (changed & GLS_BLEND_MASK) set_blend(wanted & GLS_BLEND_MASK);
  if (changed & GLS_DEPTH_TEST_OFF) enable(GL_DEPTH_TEST, (wanted & GLS_DEPTH_TEST_OFF) == 0);
  if (changed & GLS_DEPTH_WRITE_OFF)
    glDepthMask((wanted & GLS_DEPTH_WRITE_OFF) ? GL_FALSE : GL_TRUE);
  if (changed & GLS_DEPTH_LEQUAL) glDepthFunc((wanted & GLS_DEPTH_LEQUAL) ? GL_LEQUAL : GL_LESS);
  if (changed & GLS_CULL_OFF) enable(GL_CULL_FACE, (wanted & GLS_CULL_OFF) == 0);
  if (changed & GLS_FRONT_CCW) glFrontFace((wanted & GLS_FRONT_CCW) ? GL_CCW : GL_CW);
  if (changed & GLS_VERTEX_PROGRAM) enable(GL_VERTEX_PROGRAM_ARB, wanted & GLS_VERTEX_PROGRAM);
  if (changed & GLS_FRAGMENT_PROGRAM) {
    enable(GL_FRAGMENT_PROGRAM_ARB, wanted & GLS_FRAGMENT_PROGRAM);
  }
  if ((changed & GLS_FRAGMENT_PROGRAM_NV) && g_shadow.nv) {
    enable(GL_FRAGMENT_PROGRAM_NV, wanted & GLS_FRAGMENT_PROGRAM_NV);
  }
  if (changed & GLS_TEXTURE_MASK) set_textures(wanted, changed & GLS_TEXTURE_MASK, unknown);
  g_shadow.bits = wanted;
  g_shadow.known = ~0u;
}

void gl_state_forget(uint32_t changed) {
  g_shadow.known &= ~changed;
}

void gl_state_assume(uint32_t mask, uint32_t bits) {
  g_shadow.bits = (g_shadow.bits & ~mask) | (bits & mask);
  g_shadow.known |= mask;
}

void gl_state_reset(bool nv_fragment_programs) {
  g_shadow = Shadow{};
  g_shadow.nv = nv_fragment_programs;
}

}  // namespace zarvo::render
