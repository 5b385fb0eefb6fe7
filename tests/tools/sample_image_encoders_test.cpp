// The sample's JPEG, BMP and TGA encoders, read back by the player's own decoders: every pixel
// lands where the decoder's contract puts it (rows bottom up in file order for BMP and TGA,
// blue first; JPEG top down, red first, within its loss).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/image.h"
#include "content/texture.h"
#include "data/archive.h"
#include "support/archive_fixture.h"
#include "tools/sample/image_encoders.h"

namespace zarvo::tools::sample {
namespace {

// A picture whose every pixel differs: red from x, green from y, blue and alpha fixed per case.
Picture ramp(int width, int height, int channels) {
  Picture p{width, height, channels, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.pixels.push_back(uint8_t(40 + x * 200 / width));
      p.pixels.push_back(uint8_t(30 + y * 200 / height));
      p.pixels.push_back(90);
      if (channels == 4) p.pixels.push_back(uint8_t(255 - x * 3));
    }
  }
  return p;
}

struct Decoded {
  content::TextureEntry entry;
  content::PixelBuffer pixels;
};

Decoded decode(const std::vector<uint8_t>& bytes) {
  test::load_archive({{"picture", bytes}});
  data::VirtualFile file = data::vfile_open("picture", "rb");
  Decoded d;
  const std::optional<content::PixelBuffer> pixels =
      content::image_decode(d.entry, file, content::image_kind(file));
  if (pixels) d.pixels = *pixels;
  data::archive_close();
  return d;
}

TEST(SampleImageEncoders, DecodersGetEveryPixelBack) {
  struct Case {
    const char* name;
    std::vector<uint8_t> (*encode)(const Picture&);
    int channels;
  };
  const Case cases[] = {
      {"BMP 24", bmp_encode, 3},  // odd width: rows padded to 4 bytes
      {"BMP 32", bmp_encode, 4},
      {"TGA 24", tga_encode, 3},
      {"TGA 32", tga_encode, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = ramp(7, 5, c.channels);
    const Decoded d = decode(c.encode(p));
    ASSERT_EQ(d.entry.width, 7);
    ASSERT_EQ(d.entry.height, 5);
    ASSERT_EQ(d.entry.bits, 8 * c.channels);
    ASSERT_EQ(d.pixels.size(), p.pixels.size());
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const uint8_t* want = &p.pixels[size_t((y * 7 + x) * c.channels)];
        const uint8_t* got = &d.pixels[size_t(((4 - y) * 7 + x) * c.channels)];
        EXPECT_EQ(got[0], want[2]) << x << "," << y;
        EXPECT_EQ(got[1], want[1]) << x << "," << y;
        EXPECT_EQ(got[2], want[0]) << x << "," << y;
        if (c.channels == 4) {
          EXPECT_EQ(got[3], want[3]) << x << "," << y;
        }
      }
    }
  }
}

TEST(SampleImageEncoders, JpegKeepsColoursAndRowOrder) {
  // Four flat 16 x 16 blocks, so the loss stays small: red, green, blue, white.
  Picture p{32, 32, 3, {}};
  const uint8_t colours[4][3] = {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}, {230, 230, 230}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint8_t* c = colours[(y / 16) * 2 + x / 16];
      p.pixels.insert(p.pixels.end(), c, c + 3);
    }
  }
  const Decoded d = decode(jpeg_encode(p, 95));
  ASSERT_EQ(d.entry.width, 32);
  ASSERT_EQ(d.entry.height, 32);
  ASSERT_EQ(d.entry.bits, 24);
  for (int block = 0; block < 4; ++block) {
    const int x = (block % 2) * 16 + 8, y = (block / 2) * 16 + 8;
    const uint8_t* got = &d.pixels[size_t((y * 32 + x) * 3)];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], colours[block][k], 8) << block << " " << k;
  }
}

TEST(SampleImageEncoders, RefusePicturesThatAreNotRgbOrRgba) {
  Picture grey{4, 4, 1, std::vector<uint8_t>(16)};
  EXPECT_THROW(bmp_encode(grey), std::invalid_argument);
  Picture short_buffer{4, 4, 3, std::vector<uint8_t>(10)};
  EXPECT_THROW(tga_encode(short_buffer), std::invalid_argument);
  EXPECT_THROW(jpeg_encode(short_buffer, 90), std::invalid_argument);
}

}  // namespace
}  // namespace zarvo::tools::sample
