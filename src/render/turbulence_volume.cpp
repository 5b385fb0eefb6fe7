// The shared turbulence volume.
#include "render/turbulence_volume.h"

#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "procedural/noise.h"

namespace zarvo::render {

namespace {

GLuint g_volume = 0;

// A name the one owner no longer holds (everything is released at the end of a run) is made
// again by the next user.
bool exists() {
  return g_volume != 0 && core::gl_names::owns(core::gl_names::TEXTURE, g_volume);
}

}  // namespace

void turbulence_texels(std::span<uint8_t, kTurbulenceTexels> out) {
  procedural::noise_init();
  uint32_t lo = 255, hi = 0;
  size_t i = 0;
  for (int z = 0; z < kTurbulenceDepth; ++z) {
    const float c = static_cast<float>(z) * 0.16f;
    for (int y = 0; y < kTurbulenceHeight; ++y) {
      const float e = static_cast<float>(y) * 0.16f;
      for (int x = 0; x < kTurbulenceWidth; ++x) {
        const float value =
            procedural::turbulence3(static_cast<float>(x) * 0.08f, e, c, 10.24f, 5.12f, 5.12f, 16);
        // The low byte of the truncation: a sum outside -1 .. 1 wraps.
        const auto byte =
            static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>((value + 1) * 127.5f)));
        lo = std::min<uint32_t>(lo, byte);
        hi = std::max<uint32_t>(hi, byte);
        out[i++] = byte;
      }
    }
  }
  // A flat volume has nothing to stretch (and the stretch would divide by 0): it stays as it is.
  if (hi == lo) return;
  for (uint8_t& b : out) b = static_cast<uint8_t>((b - lo) * 255u / (hi - lo));
}

GLuint turbulence_volume(const content::TextureSettings& settings) {
  if (exists()) return g_volume;
  std::vector<uint8_t> texels(kTurbulenceTexels);
  turbulence_texels(std::span<uint8_t, kTurbulenceTexels>(texels));
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_3D, &previous);
  g_volume = core::gl_names::texture();
  glBindTexture(GL_TEXTURE_3D, g_volume);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::glTexImage3DEXT(GL_TEXTURE_3D, 0, GL_LUMINANCE8, kTurbulenceWidth, kTurbulenceHeight,
                      kTurbulenceDepth, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  if (settings.anisotropy != 0) {
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    static_cast<float>(settings.anisotropy));
  }
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_3D, static_cast<GLuint>(previous));
  return g_volume;
}

void turbulence_volume_reset() {
  if (exists()) core::gl_names::release(core::gl_names::TEXTURE, g_volume);
  g_volume = 0;
}

}  // namespace zarvo::render
