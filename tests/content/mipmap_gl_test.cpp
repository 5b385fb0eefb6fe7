// Mip levels built on the processor against the levels the driver generates itself.
#include "content/mipmap.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/gl_context.h"

namespace zarvo::content {
namespace {

using Bytes = std::vector<uint8_t>;

// Smooth gradients with a sharp edge and a little noise, so that the weights of every tap show.
Bytes test_image(int32_t width, int32_t height, int32_t channels) {
  Bytes out(size_t(width) * size_t(height) * size_t(channels));
  // The fixed seed makes the image identical on every run, so a failing level can be reproduced.
  uint32_t seed = 12345;
  size_t i = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t c = 0; c < channels; ++c) {
        // Noise comes from bits 16 and up because the low bits of such a generator repeat quickly.
        // The remainder by 17 gives 0 to 16, so noise lies between -8 and 8.
        seed = seed * 1103515245u + 12345u;
        const int32_t noise = int32_t((seed >> 16) % 17) - 8;
        // The two channel weights, c + 1 and 3 - c, add up to 4, so the division by 4 keeps the
        // gradient within 0 to 255. At 16 x 16, x = 15, y = 0, c = 0 gives 255 / 4 = 63, plus 60
        // past the edge. The max calls avoid a division by zero when a side is 1.
        const int32_t base = (x * 255 / std::max(1, width - 1) * (c + 1) +
                              y * 255 / std::max(1, height - 1) * (3 - c)) /
                                 4 +
                             (x > width / 3 ? 60 : 0);
        out[i++] = uint8_t(std::clamp(base + noise, 0, 255));
      }
    }
  }
  return out;
}

GLint level_size(GLint level, GLenum name) {
  // Stays 0 if the query fails, which levels() takes as the end of the chain.
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  return value;
}

// Every level of the bound texture, read back in `format`.
std::vector<Bytes> levels(GLenum format, int32_t channels) {
  std::vector<Bytes> out;
  // Rows are read without padding. With the default alignment of 4, a 39-byte row (13 pixels of 3
  // channels) would take 40 bytes and overrun the buffer sized below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (GLint level = 0;; ++level) {
    const GLint w = level_size(level, GL_TEXTURE_WIDTH);
    const GLint h = level_size(level, GL_TEXTURE_HEIGHT);
    if (w == 0 || h == 0) break;
    Bytes bytes(size_t(w) * size_t(h) * size_t(channels));
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, bytes.data());
    out.push_back(bytes);
    if (w == 1 && h == 1) break;
  }
  return out;
}

struct Case {
  int32_t width, height, channels;
};

TEST(MipmapGl, EveryLevelMatchesWhatTheDriverGenerates) {
  ASSERT_NE(test::gl_window(), nullptr);
  const Case cases[] = {
      {16, 16, 4},  // square, alpha
      {13, 7, 3},   // odd both ways, not square
      {37, 20, 4},  // odd one way down to 1 x 1 through a side of 1
      {6, 1, 1},    // one row, luminance
      {1, 9, 3},    // one column, odd
      {64, 32, 3},  // the common power-of-two case
  };
  // Both tables are indexed by channel count; the zero entries at 0 and 2 are counts that no case
  // uses.
  constexpr GLenum kInternal[] = {0, GL_LUMINANCE8, 0, GL_RGB8, GL_RGBA8};
  constexpr GLenum kSource[] = {0, GL_LUMINANCE, 0, GL_BGR, GL_BGRA};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.channels));
    const Bytes image = test_image(c.width, c.height, c.channels);
    const GLint internal = GLint(kInternal[c.channels]);
    const GLenum source = kSource[c.channels];
    GLuint textures[2];
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    // Must be set before the upload, since it is the change to level 0 that makes the driver build
    // the others.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, c.width, c.height, 0, source, GL_UNSIGNED_BYTE,
                 image.data());
    const std::vector<Bytes> driver = levels(source, c.channels);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    texture_image_with_mipmaps(internal, source, c.width, c.height, c.channels, image.data());
    const std::vector<Bytes> ours = levels(source, c.channels);
    glDeleteTextures(2, textures);
    ASSERT_EQ(ours.size(), driver.size());
    ASSERT_GT(driver.size(), 1u) << "the driver generated no levels";
    // Level 0 is not filtered and must come back exactly; the smaller levels may differ by 1 for
    // rounding.
    EXPECT_EQ(ours[0], image);
    for (size_t level = 1; level < driver.size(); ++level) {
      ASSERT_EQ(ours[level].size(), driver[level].size()) << "level " << level;
      int worst = 0;
      for (size_t i = 0; i < driver[level].size(); ++i) {
        worst = std::max(worst, std::abs(int(ours[level][i]) - int(driver[level][i])));
      }
      EXPECT_LE(worst, 1) << "level " << level;
    }
  }
  // GL keeps an error flag until it is read, so one check here covers the calls of all cases.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace zarvo::content
