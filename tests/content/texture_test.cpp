// Frame paths of image sequences and the upload format table, without OpenGL.
#include "content/texture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/error.h"

namespace zarvo::content {
namespace {

// Leaves the span at its default, because texture_frame_path is given the index directly. Prefix
// and suffix must fit the arrays of the entry.
TextureEntry sequence(const char* prefix, int32_t digits, const char* suffix) {
  TextureEntry entry;
  std::strcpy(entry.prefix, prefix);
  std::strcpy(entry.suffix, suffix);
  entry.digits = digits;
  return entry;
}

TEST(TextureFramePath, BuildsStillAndNumberedPaths) {
  struct Case {
    int32_t digits;
    int32_t index;
    const char* path;
  };
  // The digits are a minimum width filled with zeros: 3 digits turn 29 into 029, while 1 digit
  // leaves 12 whole. With 0 digits both the index and the suffix are dropped.
  const Case cases[] = {
      {0, 0, "Demo/seq"},  // a still image is the prefix alone
      {0, 4, "Demo/seq"},        {1, 0, "Demo/seq0.png"},  {1, 7, "Demo/seq7.png"},
      {1, 12, "Demo/seq12.png"},  // a minimum width, never a cut
      {2, 0, "Demo/seq00.png"},  {2, 2, "Demo/seq02.png"}, {3, 29, "Demo/seq029.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texture_frame_path(sequence("Demo/seq", c.digits, ".png"), c.index), c.path)
        << c.digits << " digits, frame " << c.index;
  }
}

TEST(TextureFramePath, MoreThanThreeDigitsStopNamingThePrefix) {
  // One value on each side of the accepted range of 0 to 3.
  for (int32_t digits : {4, -1}) {
    try {
      texture_frame_path(sequence("Demo/seq", digits, ".png"), 0);
      ADD_FAILURE() << digits << ": no stop";
    } catch (const core::DemoError& e) {
      // No frame path can be built from such a count, so the error carries the bare prefix.
      EXPECT_EQ(e.file(), "Demo/seq");
    }
  }
}

TEST(TextureUploadFormat, FollowsBitsKindAndSetting) {
  struct Case {
    int32_t bits;
    ImageKind kind;
    int32_t texture_format;
    GLenum internal_format;
    GLenum source_format;
  };
  // The internal format depends on bits and setting, the source format on bits and image kind. For
  // example, 32 bits with setting 1 give GL_RGBA4 for both TGA and JPEG, but the source is
  // GL_BGRA_EXT for TGA and GL_RGBA for JPEG.
  const Case cases[] = {
      {8, IMAGE_PNG, 0, GL_LUMINANCE8, GL_LUMINANCE},
      {8, IMAGE_BMP, 1, GL_LUMINANCE8, GL_LUMINANCE},  // 8 bits ignore the setting
      {8, IMAGE_JPEG, 2, GL_LUMINANCE8, GL_LUMINANCE},
      {24, IMAGE_JPEG, 0, GL_RGB, GL_RGB},  // JPEG delivers red first
      {24, IMAGE_PNG, 0, GL_RGB, GL_BGR_EXT},
      {24, IMAGE_BMP, 1, GL_RGB5, GL_BGR_EXT},
      {24, IMAGE_TGA, 2, GL_COMPRESSED_RGB_ARB, GL_BGR_EXT},
      {32, IMAGE_PNG, 0, GL_RGBA, GL_BGRA_EXT},
      {32, IMAGE_TGA, 1, GL_RGBA4, GL_BGRA_EXT},
      {32, IMAGE_BMP, 2, GL_COMPRESSED_RGBA_ARB, GL_BGRA_EXT},
      {32, IMAGE_JPEG, 1, GL_RGBA4, GL_RGBA},
  };
  for (const Case& c : cases) {
    const UploadFormat f = texture_upload_format(c.bits, c.kind, c.texture_format);
    EXPECT_EQ(f.internal_format, c.internal_format)
        << c.bits << " " << c.kind << " " << c.texture_format;
    EXPECT_EQ(f.source_format, c.source_format)
        << c.bits << " " << c.kind << " " << c.texture_format;
  }
  // 16 bits have no upload format, and the settings end at 2. The second check uses 24 bits
  // because 8 bits ignore the setting.
  EXPECT_THROW(texture_upload_format(16, IMAGE_TGA, 0), core::DemoError);
  EXPECT_THROW(texture_upload_format(24, IMAGE_TGA, 3), core::DemoError);
}

}  // namespace
}  // namespace zarvo::content
