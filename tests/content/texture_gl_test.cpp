// Textures made on the real offscreen Mesa context and read back from the driver.
#include "content/texture.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "content/image_fixtures.h"
#include "content/lwo_reader.h"
#include "core/error.h"
#include "support/gl_context.h"

namespace zarvo::content {
namespace {

using test::Bytes;

// Each test starts with an empty GL error queue and must end with one. The two query helpers bind
// the texture they are given to GL_TEXTURE_2D and leave it bound, so a direct glGetTexParameteriv
// after them reads that same texture.
class TextureGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    // Read-back rows must be packed to match the buffers the tests size. With the default
    // alignment of 4, a 3-pixel BGR row of 9 bytes would start the next one at byte 12, and the
    // second row would end at byte 21 of an 18-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL keeps an error until it is read, so one left from before this test would otherwise be
    // charged to it in TearDown.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

  // The whole path goes in the prefix; suffix, digits and frame span keep their defaults, which
  // make one texture.
  static TextureEntry still(const char* path) {
    TextureEntry entry;
    std::strcpy(entry.prefix, path);
    return entry;
  }
  // The initial -1 survives a query that fails, which keeps it apart from 0, the width GL reports
  // for a level without an image.
  static GLint level_value(GLuint texture, GLint level, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
  }
  // The byte count must cover all of level 0 in the given format, because glGetTexImage is not
  // told how large the buffer is. The 0xCD fill shows up in the comparison where the driver wrote
  // nothing.
  static Bytes read_back(GLuint texture, GLenum format, size_t bytes) {
    glBindTexture(GL_TEXTURE_2D, texture);
    Bytes out(bytes, 0xCD);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
};

TEST_F(TextureGl, StillImageUploadsPackedRowsWithDriverMipmaps) {
  // 3 x 2 at 24 bits: decoded rows of 9 bytes, which only packed unpacking reads right.
  Bytes pixels(18);
  // Bytes 10 to 27, no two alike, so a shifted row or swapped channels cannot compare equal.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(10 + i);
  test::load_archive(
      {{"Demo/still.bmp", test::bmp_file(3, 2, 24, test::bmp_padded_rows(3, 24, pixels), 0)}});
  TextureEntry entry = still("Demo/still.bmp");
  texture_load(entry, {});
  ASSERT_EQ(entry.textures.size(), 1u);
  EXPECT_EQ(entry.width, 3);
  EXPECT_EQ(entry.height, 2);
  EXPECT_EQ(read_back(entry.textures[0], GL_BGR, 18), pixels);
  EXPECT_EQ(level_value(entry.textures[0], 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  GLint generate = 0;
  // Reads the texture that level_value has just bound.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, &generate);
  EXPECT_EQ(generate, GL_TRUE);
  // Level 1 of a 3 x 2 image is 1 x 1, as 3 / 2 rounds down to 1; a level never made would report
  // 0.
  EXPECT_EQ(level_value(entry.textures[0], 1, GL_TEXTURE_WIDTH), 1) << "no mipmap was generated";
  const data::VirtualFile file = data::vfile_open("Demo/still.bmp", "rb");
  EXPECT_EQ(file->pos, file->start) << "the file is rewound for the next reader";
}

TEST_F(TextureGl, SequenceLoadsFramesFromZeroWhateverTheStart) {
  // One 1 x 1 frame per file, each its own colour; a fourth file that must not be read.
  std::vector<data::PackEntry> files;
  for (int i = 0; i < 4; ++i) {
    const uint8_t v = uint8_t(40 * (i + 1));
    files.push_back({"Demo/seq0" + std::to_string(i) + ".tga",
                     test::tga_file(2, 1, 1, 24, {v, uint8_t(v + 1), uint8_t(v + 2)})});
  }
  test::load_archive(files);
  TextureEntry entry;
  std::strcpy(entry.prefix, "Demo/seq");
  std::strcpy(entry.suffix, ".tga");
  entry.digits = 2;
  // Start and end give only the number of frames, 8 - 5 = 3. The file numbers run from 00 to 02,
  // since no seq05.tga exists in the archive.
  entry.start = 5;
  entry.end = 8;
  texture_load(entry, {});
  ASSERT_EQ(entry.textures.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const uint8_t v = uint8_t(40 * (i + 1));
    EXPECT_EQ(read_back(entry.textures[size_t(i)], GL_BGR, 3),
              (Bytes{v, uint8_t(v + 1), uint8_t(v + 2)}))
        << "frame " << i;
  }
  EXPECT_NE(entry.textures[0], entry.textures[1]);
}

TEST_F(TextureGl, SequenceDecodedAheadReportsAndStopsWhereASequentialLoadWould) {
  // Frames 0 and 2 are good, frame 1 fails (reported once, here, a name without an image),
  // frame 3 is no image at all: the load stops naming it, after the frames before it.
  test::load_archive({{"Demo/run00.tga", test::tga_file(2, 1, 1, 24, {10, 11, 12})},
                      {"Demo/run01.tga", test::tga_file(2, 1, 1, 16, {1, 2})},
                      {"Demo/run02.tga", test::tga_file(2, 1, 1, 24, {30, 31, 32})},
                      {"Demo/run03.tga", {'n', 'o', 't', 'e', 's', ' ', 'o', 'n', 'l', 'y'}}});
  test::FailureRecorder recorder;
  TextureEntry entry;
  std::strcpy(entry.prefix, "Demo/run");
  std::strcpy(entry.suffix, ".tga");
  entry.digits = 2;
  // Three frames, 0 to 2: run03.tga is in the archive but outside this span.
  entry.end = 3;
  texture_load(entry, {});
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0],
            (std::pair<std::string, std::string>{"Demo/run01.tga", "Invalid TGA file"}));
  ASSERT_EQ(entry.textures.size(), 3u);
  EXPECT_EQ(read_back(entry.textures[0], GL_BGR, 3), (Bytes{10, 11, 12}));
  // The failed frame still takes its slot, so textures[2] remains frame 2 and the numbering does
  // not slip.
  EXPECT_EQ(level_value(entry.textures[1], 0, GL_TEXTURE_WIDTH), 0);
  EXPECT_EQ(read_back(entry.textures[2], GL_BGR, 3), (Bytes{30, 31, 32}));
  EXPECT_EQ(entry.width, 1);  // the sizes of the last frame read

  // The span now reaches frame 3. The exception is caught by hand because the file it names is
  // checked as well.
  entry.end = 4;
  try {
    texture_load(entry, {});
    ADD_FAILURE() << "no stop";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "Demo/run03.tga");
  }
  EXPECT_EQ(recorder.failures.size(), 2u) << "frame 1 reported again by the second load only";
}

TEST_F(TextureGl, EmptySpanStillGetsItsFirstTextureAndHugeOnesStop) {
  test::load_archive({{"a.tga", test::tga_file(2, 1, 1, 24, {1, 2, 3})}});
  TextureEntry entry = still("a.tga");
  entry.end = 0;  // a clip that claims no frames is drawn with its first texture all the same
  texture_load(entry, {});
  ASSERT_EQ(entry.textures.size(), 1u);
  EXPECT_EQ(read_back(entry.textures[0], GL_BGR, 3), (Bytes{1, 2, 3}));
  // The span is 40000 - (-40000) = 80000 frames, which must be refused and not loaded.
  entry.start = -40000;
  entry.end = 40000;
  EXPECT_THROW(texture_load(entry, {}), core::DemoError);
}

TEST_F(TextureGl, SourceFormatFollowsTheDecodersChannelOrder) {
  // Pure red must come back red from both: JPEG delivers red first, PNG blue first.
  Bytes red;
  // 64 pixels of 3 bytes fill the 8 x 8 image in both files.
  for (int i = 0; i < 64; ++i) red.insert(red.end(), {250, 0, 0});
  test::load_archive(
      {{"a.jpg", test::jpeg_file(8, 8, 3, red)}, {"a.png", test::png_file(8, 8, 3, red)}});
  for (const char* path : {"a.jpg", "a.png"}) {
    TextureEntry entry = still(path);
    texture_load(entry, {});
    ASSERT_EQ(entry.bits, 24) << path;
    const Bytes back = read_back(entry.textures[0], GL_RGB, red.size());
    // JPEG is lossy, so the values may be off by up to 3. Swapped channels would put about 250 in
    // back[2], far outside that margin.
    EXPECT_NEAR(back[0], 250, 3) << path;
    EXPECT_LE(back[2], 3) << path;
  }
}

TEST_F(TextureGl, InternalFormatFollowsTheSetting) {
  test::load_archive({{"rgba.tga", test::tga_file(2, 1, 1, 32, {1, 2, 3, 4})},
                      {"rgb.tga", test::tga_file(2, 1, 1, 24, {1, 2, 3})},
                      {"grey.bmp", test::bmp_file(1, 1, 8, {9}, 0, 1024)}});
  struct Case {
    const char* path;
    int32_t texture_format;
    GLint internal_format;
  };
  // Alpha in the source decides between the RGBA and RGB families, and setting 1 picks their
  // smaller formats. The 8-bit grey image stays GL_LUMINANCE8 under settings 0, 1 and 2.
  const Case cases[] = {
      {"rgba.tga", 0, GL_RGBA},       {"rgba.tga", 1, GL_RGBA4},
      {"rgb.tga", 1, GL_RGB5},        {"grey.bmp", 0, GL_LUMINANCE8},
      {"grey.bmp", 1, GL_LUMINANCE8}, {"grey.bmp", 2, GL_LUMINANCE8},
  };
  for (const Case& c : cases) {
    TextureEntry entry = still(c.path);
    texture_load(entry, {c.texture_format, 0});
    EXPECT_EQ(level_value(entry.textures[0], 0, GL_TEXTURE_INTERNAL_FORMAT), c.internal_format)
        << c.path << " with texture format " << c.texture_format;
  }
  // Luminance carries the value itself.
  TextureEntry grey = still("grey.bmp");
  texture_load(grey, {});
  EXPECT_EQ(read_back(grey.textures[0], GL_LUMINANCE, 1), Bytes{9});
  // Compressed: whatever the driver makes of it, the picture is there.
  TextureEntry packed = still("rgb.tga");
  texture_load(packed, {2, 0});
  EXPECT_EQ(level_value(packed.textures[0], 0, GL_TEXTURE_WIDTH), 1);
}

TEST_F(TextureGl, FailedFrameGetsANameWithoutImage) {
  test::load_archive({{"bad.tga", test::tga_file(2, 1, 1, 16, {1, 2})}});
  test::FailureRecorder recorder;
  TextureEntry entry = still("bad.tga");
  texture_load(entry, {});
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].second, "Invalid TGA file");
  ASSERT_EQ(entry.textures.size(), 1u);
  // Must come before level_value, which binds the name: glIsTexture is false for a name that was
  // generated but never bound, so true here shows the load itself bound it.
  EXPECT_TRUE(glIsTexture(entry.textures[0]));
  EXPECT_EQ(level_value(entry.textures[0], 0, GL_TEXTURE_WIDTH), 0);
}

TEST_F(TextureGl, UnreadableOrMissingFilesStopNamingThem) {
  test::load_archive({{"Demo/notes.txt", {'n', 'o', 't', 'e', 's', ' ', 'o', 'n', 'l', 'y'}}});
  // The first file exists but holds no image, the second is not in the archive; both must end in
  // an error carrying the path as given.
  for (const char* path : {"Demo/notes.txt", "Demo/missing.png"}) {
    TextureEntry entry = still(path);
    try {
      texture_load(entry, {});
      ADD_FAILURE() << path << ": no stop";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), path);
    }
  }
}

TEST_F(TextureGl, ClipsNamingOnePathShareOneEntry) {
  test::load_archive({{"Demo/a.tga", test::tga_file(2, 1, 1, 24, {1, 2, 3})},
                      {"Demo/b.tga", test::tga_file(2, 1, 1, 24, {4, 5, 6})}});
  auto table = std::make_unique<TextureTable>();
  LwoClip a;
  std::strcpy(a.prefix, "Demo/a.tga");
  a.reserved = 7;
  a.frame_rate = 25;
  LwoClip b;
  std::strcpy(b.prefix, "Demo/b.tga");
  // The result is the entry's index: a gets 0, b gets 1, and a again finds entry 0, leaving the
  // count at 2.
  EXPECT_EQ(texture_table_add_clip(*table, a, {}), 0);
  EXPECT_EQ(texture_table_add_clip(*table, b, {}), 1);
  EXPECT_EQ(texture_table_add_clip(*table, a, {}), 0);
  EXPECT_EQ(table->count, 2);
  const TextureEntry& entry = table->entries[0];
  EXPECT_STREQ(entry.prefix, "Demo/a.tga");
  EXPECT_EQ(entry.start, 0);
  EXPECT_EQ(entry.end, 1);
  EXPECT_EQ(entry.reserved, 7);
  EXPECT_EQ(entry.frame_rate, 25.0f);
  ASSERT_EQ(entry.textures.size(), 1u);
  EXPECT_EQ(read_back(entry.textures[0], GL_BGR, 3), (Bytes{1, 2, 3}));

  // Raising the count is enough to make the table full; a path not yet in it then has no entry to
  // take.
  table->count = kMaxObjectTextures;  // every entry taken
  LwoClip c;
  std::strcpy(c.prefix, "Demo/c.tga");
  EXPECT_THROW(texture_table_add_clip(*table, c, {}), core::DemoError);
}

TEST_F(TextureGl, CubemapHasSixClampedLinearFaces) {
  CubeMap cube;
  cubemap_create(cube, 128, 4);
  EXPECT_EQ(cube.size, 128);
  ASSERT_TRUE(glIsTexture(cube.texture));
  // Creation must leave cube mapping off, because an enabled cube map takes precedence over a 2D
  // texture on the same unit.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube.texture);
  // The six face targets are consecutive values from positive X to negative Z, so incrementing
  // visits each one. Size and format are queried per face, while the wrap and filter parameters
  // below belong to the whole cube map.
  for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
       ++face) {
    GLint width = 0, format = 0;
    glGetTexLevelParameteriv(face, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(face, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(format, GL_RGBA);
  }
  struct Parameter {
    GLenum name;
    GLint value;
  };
  for (const Parameter p :
       {Parameter{GL_TEXTURE_WRAP_S, GL_CLAMP}, Parameter{GL_TEXTURE_WRAP_T, GL_CLAMP},
        Parameter{GL_TEXTURE_WRAP_R, GL_CLAMP}, Parameter{GL_TEXTURE_MIN_FILTER, GL_LINEAR},
        Parameter{GL_TEXTURE_MAG_FILTER, GL_LINEAR}}) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, p.name, &value);
    EXPECT_EQ(value, p.value) << std::hex << p.name;
  }
  GLfloat anisotropy = 0;
  glGetTexParameterfv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
  // The last argument of cubemap_create comes back here; a texture whose anisotropy was never set
  // would report 1.
  EXPECT_EQ(anisotropy, 4.0f);
}

}  // namespace
}  // namespace zarvo::content
