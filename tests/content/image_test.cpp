// The image decoders on small files built byte by byte: what each delivers, each quoted failure,
// and the stops for files outside what they read.
#include "content/image.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/image_bmp.h"
#include "content/image_fixtures.h"
#include "content/image_jpeg.h"
#include "content/image_png.h"
#include "content/image_prefetch.h"
#include "content/image_tga.h"
#include "content/texture.h"
#include "core/error.h"

namespace zarvo::content {
namespace {

using test::bmp_file;
using test::Bytes;
using test::tga_file;

using Reader = std::optional<PixelBuffer> (*)(TextureEntry&, data::VirtualFile);

// Fills n bytes counting up from first. The cast wraps past 255, so iota(768) runs through 0 to
// 255 three times.
Bytes iota(size_t n, uint8_t first = 0) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t(first + i);
  return out;
}
// Joins byte strings in the order given, which lets a case set a packet header before named
// pixels: cat({{0x82}, kC}) gives 0x82, 7, 8, 9.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Takes its bytes by value, so the caller's stay whole. n must not exceed the size, or the
// iterator would fall before the beginning.
Bytes drop_tail(Bytes b, size_t n) {
  b.erase(b.end() - ptrdiff_t(n), b.end());
  return b;
}

// The 3 x 2, 24-bit rows 0 to 17 as a BMP stores them: 9 bytes and 3 of padding each.
Bytes padded_rows() {
  return test::bmp_padded_rows(3, 24, iota(18));
}

// A one-pixel BMP with the short OS/2 header. The 14-byte file header and 12-byte info header put
// the pixels at offset 26, and 3 pixel bytes make 29 in all. Width and height take 16 bits each
// here, not 32, so a reader expecting the 40-byte header would find every later field in the wrong
// place.
Bytes os2_bmp() {
  Bytes out = {'B', 'M'};
  test::put32(out, 14 + 12 + 3);
  test::put32(out, 0);
  test::put32(out, 14 + 12);
  test::put32(out, 12);
  test::put16(out, 1);
  test::put16(out, 1);
  test::put16(out, 1);
  test::put16(out, 24);
  out.insert(out.end(), {1, 2, 3});
  return out;
}

// Three 24-bit pixels with no byte in common, so a swapped, repeated or shifted pixel shows up in
// the comparison.
const Bytes kA = {1, 2, 3};
const Bytes kB = {4, 5, 6};
const Bytes kC = {7, 8, 9};

// One row of the decoder table. A non-null failure selects the failing branch of the test, and the
// pixels and sizes of such a row are then not compared; they are spelled out only because failure
// comes after them in the braces.
struct DecodeCase {
  const char* name;
  Reader reader;
  Bytes file;
  // Success: the buffer and the entry's fields. Failure: the reported message, and no buffer.
  Bytes pixels;
  int width = 0, height = 0, bits = 0;
  const char* failure = nullptr;
};

// The BMP rows turn on the size field, the fifth argument of bmp_file. For 3 x 2 pixels of 24
// bits, 0 and 24 mean rows padded from 9 to 12 bytes, while 18 is exactly 2 x 9 and means packed
// rows; each gives the same 18 bytes. A negative height stores the top row first, so rows {1, 2}
// and {3, 4} come out as {3, 4, 1, 2}.
std::vector<DecodeCase> decode_cases() {
  // In run-length TGAs the high bit of a packet header marks a run and the low seven bits hold the
  // count less one: 0x82 repeats one pixel three times, 0x01 is followed by two separate pixels.
  // The decoder delivers these pixels in reverse order, so the mixed case, stored as 1, 1, 2, 3,
  // comes out as 3, 2, 1, 1. Raw TGAs keep their stored order. The huge sizes promise gigabytes or
  // more from a few bytes and must end as an ordinary reading failure.
  return {
      {"bmp_size_0_rows_padded", bmp_read, bmp_file(3, 2, 24, padded_rows(), 0), iota(18), 3, 2,
       24},
      {"bmp_size_0_last_row_unpadded", bmp_read, bmp_file(3, 2, 24, drop_tail(padded_rows(), 3), 0),
       iota(18), 3, 2, 24},
      {"bmp_padding_dropped", bmp_read, bmp_file(3, 2, 24, padded_rows(), 24), iota(18), 3, 2, 24},
      {"bmp_exact_size_field_packed", bmp_read, bmp_file(3, 2, 24, iota(18), 18), iota(18), 3, 2,
       24},
      {"bmp_top_down_turned_upright",
       bmp_read,
       bmp_file(2, -2, 8, {1, 2, 0, 0, 3, 4, 0, 0}, 0),
       {3, 4, 1, 2},
       2,
       2,
       8},
      {"bmp_palette_indices_kept",
       bmp_read,
       bmp_file(3, 1, 8, {5, 6, 7}, 0, 1024),
       {5, 6, 7},
       3,
       1,
       8},
      {"bmp_32_bit", bmp_read, bmp_file(1, 1, 32, {1, 2, 3, 4}, 4), {1, 2, 3, 4}, 1, 1, 32},
      {"bmp_pixels_truncated",
       bmp_read,
       bmp_file(3, 2, 24, iota(10), 0),
       {},
       0,
       0,
       0,
       "Bitmap reading failed"},
      {"bmp_huge_size_promised",
       bmp_read,
       bmp_file(3000000, 2000000, 24, iota(16), 0),
       {},
       0,
       0,
       0,
       "Bitmap reading failed"},
      {"bmp_not_bm",
       bmp_read,
       cat({{'X', 'M'}, Bytes(60, 0)}),
       {},
       0,
       0,
       0,
       "This is not a BMP file"},
      {"bmp_short_file_header",
       bmp_read,
       {'B', 'M', 1, 2, 3},
       {},
       0,
       0,
       0,
       "File Header reading failed"},
      {"bmp_offset_past_end",
       bmp_read,
       cat({{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x13, 0, 0}, Bytes(40, 0)}),
       {},
       0,
       0,
       0,
       "Bitmap Header reading failed"},

      {"tga_raw_as_stored", tga_read, tga_file(2, 2, 1, 24, cat({kA, kB})), cat({kA, kB}), 2, 1,
       24},
      {"tga_rle_raw_packet_reversed", tga_read, tga_file(10, 2, 1, 24, cat({{0x01}, kA, kB})),
       cat({kB, kA}), 2, 1, 24},
      {"tga_rle_run_packet", tga_read, tga_file(10, 3, 1, 24, cat({{0x82}, kC})), cat({kC, kC, kC}),
       3, 1, 24},
      {"tga_rle_mixed_32_bit",
       tga_read,
       tga_file(10, 2, 2, 32, {0x81, 1, 1, 1, 1, 0x01, 2, 2, 2, 2, 3, 3, 3, 3}),
       {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1},
       2,
       2,
       32},
      {"tga_rle_packet_past_end",
       tga_read,
       tga_file(10, 2, 1, 24, cat({{0x82}, kA})),
       {},
       0,
       0,
       0,
       "Too many pixels read"},
      {"tga_rle_raw_packet_past_end",
       tga_read,
       tga_file(10, 2, 1, 24, cat({{0x02}, kA, kB, kC})),
       {},
       0,
       0,
       0,
       "Too many pixels read"},
      {"tga_rle_no_packets",
       tga_read,
       tga_file(10, 2, 1, 24, {}),
       {},
       0,
       0,
       0,
       "Could not read RLE header"},
      {"tga_rle_pixel_missing",
       tga_read,
       tga_file(10, 2, 1, 24, cat({{0x01}, kA})),
       {},
       0,
       0,
       0,
       "TGA reading failed"},
      {"tga_raw_truncated", tga_read, tga_file(2, 2, 1, 24, kA), {}, 0, 0, 0, "TGA reading failed"},
      {"tga_raw_huge_size_promised",
       tga_read,
       tga_file(2, 65535, 65535, 32, kA),
       {},
       0,
       0,
       0,
       "TGA reading failed"},
      {"tga_16_bit", tga_read, tga_file(2, 1, 1, 16, {1, 2}), {}, 0, 0, 0, "Invalid TGA file"},
      {"tga_zero_width", tga_read, tga_file(2, 0, 1, 24, kA), {}, 0, 0, 0, "Invalid TGA file"},
      {"tga_colour_mapped",
       tga_read,
       tga_file(1, 1, 1, 24, kA),
       {},
       0,
       0,
       0,
       "Not supported TGA format"},
      {"tga_header_ends_early",
       tga_read,
       {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {},
       0,
       0,
       0,
       "File Header reading failed"},
      {"tga_no_header", tga_read, {0, 0, 2}, {}, 0, 0, 0, "Could not read file header"},
  };
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Runs one table row through its decoder, using a fresh archive, recorder and entry so that no row
// sees what another left behind.
TEST_P(DecodeTest, DeliversPixelsOrReportsTheQuotedFailure) {
  const DecodeCase& c = GetParam();
  test::load_archive({{"img", c.file}});
  // Must exist before the decoder runs, since the messages checked below are collected while
  // decoding.
  test::FailureRecorder recorder;
  data::VirtualFile file = data::vfile_open("img", "rb");
  TextureEntry entry;
  const std::optional<PixelBuffer> pixels = c.reader(entry, file);
  if (c.failure != nullptr) {
    EXPECT_FALSE(pixels.has_value());
    // An ASSERT, as the next two lines index the first element. Exactly one report is allowed, so
    // a decoder must not add a second message on its way out.
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].first, "img");
    EXPECT_EQ(recorder.failures[0].second, c.failure);
    EXPECT_EQ(file->pos, file->start) << "a failed decoder rewinds the file";
  } else {
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(recorder.failures.empty());
    // Compares length as well as content, so padding left at the end of a buffer fails too.
    EXPECT_EQ(*pixels, c.pixels);
    EXPECT_EQ(entry.width, c.width);
    EXPECT_EQ(entry.height, c.height);
    EXPECT_EQ(entry.bits, c.bits);
  }
  // Holds for both branches: a successful decoder has to rewind as well.
  EXPECT_EQ(file->pos, file->start) << "the next reader of the file starts at its beginning";
}

// The lambda makes each row's name the end of its test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Images, DecodeTest, ::testing::ValuesIn(decode_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop is a thrown DemoError, unlike the failures above, which go to the failure hook and return
// no buffer.
struct StopCase {
  const char* name;
  Reader reader;
  Bytes file;
  const char* problem;  // part of the message
};

// Keep the length when editing this table, because the expected message quotes it.
const Bytes kHugeProgressiveJpeg = {
    0xff, 0xd8, 0x76, 0x32, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x09, 0x09, 0x09, 0x0c, 0x0b, 0x0c, 0x18,
    0x0d, 0x0d, 0x18, 0x32, 0x21, 0x1c, 0x21, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x41, 0xff, 0x00, 0x32, 0x32, 0x32, 0x3b, 0x32, 0x12, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0xff, 0xc2, 0x00, 0x11, 0x08, 0xff,
    0xd8, 0xff, 0xd8, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xc7, 0x01, 0x00, 0x00, 0x00, 0x00, 0xe1, 0xf3, 0xff, 0xc4, 0x00,
    0x25, 0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x01, 0x04, 0x02, 0x02, 0x03, 0x01, 0x01,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x21, 0x30, 0x00, 0x41, 0x51, 0x71, 0x81, 0x91, 0xb1, 0xa1, 0xc1,
    0xf0, 0xd1, 0xe1, 0xf1, 0xff, 0xda, 0x00, 0x08, 0x01, 0x03, 0x01, 0x01, 0x3f, 0x10, 0x6f, 0x1b,
    0x04, 0x13, 0x94, 0xdf, 0x37, 0xd1, 0x95, 0x96, 0x71, 0xbc, 0x38, 0xc9, 0xbf, 0xb4, 0xe1, 0xf0,
    0xff, 0xda, 0x00, 0x08, 0x01, 0x02, 0x01, 0x01, 0x3f, 0x10, 0x64};

// Each row gives a file that must throw and a piece of the message that tells its reason from the
// others. The bitfields row has 16 bytes after the header: three 4-byte masks and one 4-byte
// pixel. The row with the small size field claims 10 bytes where 3 x 2 pixels of 24 bits need 18.
std::vector<StopCase> stop_cases() {
  return {
      {"bmp_run_length", bmp_read, bmp_file(2, 2, 8, iota(8), 8, 1024, 1), "compressed BMP"},
      {"bmp_bitfields_unusual_masks", bmp_read, bmp_file(1, 1, 32, iota(16), 4, 0, 3),
       "compressed BMP"},
      {"bmp_16_bit", bmp_read, bmp_file(2, 2, 16, iota(8), 0), "16 bits per pixel"},
      {"bmp_4_bit", bmp_read, bmp_file(2, 2, 4, iota(8), 0, 64), "4 bits per pixel"},
      {"bmp_zero_width", bmp_read, bmp_file(0, 2, 24, iota(8), 0), "is not valid"},
      {"bmp_negative_width", bmp_read, bmp_file(-3, 2, 24, iota(18), 0), "is not valid"},
      {"bmp_size_field_too_small", bmp_read, bmp_file(3, 2, 24, iota(18), 10), "too small"},
      {"bmp_os2_header", bmp_read, os2_bmp(), "info header of 12 bytes"},
      {"png_garbage_after_signature", png_read,
       cat({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, iota(40)}), "PNG cannot be decoded"},
      {"png_truncated", png_read, drop_tail(test::png_file(4, 4, 3, iota(48)), 30),
       "PNG cannot be decoded"},
      {"png_grey_alpha", png_read, test::png_file(1, 1, 2, {9, 9}), "grey and alpha"},
      {"jpeg_garbage_after_soi", jpeg_read, cat({{0xFF, 0xD8, 0xFF, 0xC0}, iota(40)}),
       "JPEG cannot be decoded"},
      {"jpeg_truncated", jpeg_read, drop_tail(test::jpeg_file(16, 16, 3, iota(768)), 40),
       "JPEG cannot be decoded"},
      // Found by the fuzzer: a progressive file of 187 bytes promising 65496 x 65496 pixels,
      // for which libjpeg would allocate and clear gigabytes of coefficients.
      {"jpeg_progressive_promising_a_huge_picture", jpeg_read, kHugeProgressiveJpeg,
       "larger than its 187 bytes"},
  };
}

class StopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopTest, ThrowsNamingTheFile) {
  const StopCase& c = GetParam();
  test::load_archive({{"Demo/bad.img", c.file}});
  test::FailureRecorder recorder;
  data::VirtualFile file = data::vfile_open("Demo/bad.img", "rb");
  TextureEntry entry;
  try {
    c.reader(entry, file);
    // Reached only if the decoder returned. It records the failure without throwing a DemoError,
    // so the handler below does not swallow it.
    ADD_FAILURE() << "no stop";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "Demo/bad.img");
    EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.problem();
    EXPECT_NE(e.exit_code(), 0);
  }
  // A stop travels only as the exception; the hook must not hear of it too.
  EXPECT_TRUE(recorder.failures.empty());
  // The rewind has to happen on the throwing path as well.
  EXPECT_EQ(file->pos, file->start);
}

// The decoders' common ending hands on only a buffer of the size the upload will read.
TEST(ImageResult, FillsTheEntryOrRefusesABufferOfAnotherSize) {
  test::load_archive({{"Demo/a.img", kA}});
  data::VirtualFile file = data::vfile_open("Demo/a.img", "rb");
  // Moves off the start, so that the rewind checked at the end is real and not just the position
  // the file was opened at.
  data::vfile_seek(file, 2, 0);
  TextureEntry entry;
  // 2 x 1 pixels of 24 bits need 6 bytes and kA has 3.
  EXPECT_THROW(image_result(entry, file, 2, 1, 24, kA), core::DemoError);
  // Here the size does fit, 1 x 1 x 2 bytes, so it is the depth of 16 bits that is refused.
  EXPECT_THROW(image_result(entry, file, 1, 1, 16, {1, 2}), core::DemoError);
  // A refusal must leave the entry as it was, without a width that belongs to no delivered buffer.
  EXPECT_EQ(entry.width, 0);
  // Seeks again so the successful call also starts away from the beginning, whatever the refusals
  // did to the position.
  data::vfile_seek(file, 2, 0);
  EXPECT_EQ(image_result(entry, file, 1, 1, 24, kA), kA);
  EXPECT_EQ(entry.width, 1);
  EXPECT_EQ(entry.height, 1);
  EXPECT_EQ(entry.bits, 24);
  EXPECT_EQ(file->pos, file->start);
}

INSTANTIATE_TEST_SUITE_P(Images, StopTest, ::testing::ValuesIn(stop_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A wrong signature is neither a stop nor a reported failure, whereas the PNG stop cases above
// have the right signature and throw for what follows it.
TEST(PngRead, OtherSignatureGivesNoneWithoutMessage) {
  // A BMP under a PNG name: the content decides, not the extension.
  test::load_archive({{"a.png", bmp_file(1, 1, 24, kA, 0)}});
  test::FailureRecorder recorder;
  data::VirtualFile file = data::vfile_open("a.png", "rb");
  TextureEntry entry;
  EXPECT_FALSE(png_read(entry, file).has_value());
  EXPECT_TRUE(recorder.failures.empty());
  EXPECT_EQ(file->pos, file->start);
}

TEST(PngRead, RgbComesBlueFirstAndBottomUp) {
  // Two rows of one pixel: red on top, green below.
  test::load_archive({{"a.png", test::png_file(1, 2, 3, {255, 0, 0, 0, 255, 0})}});
  TextureEntry entry;
  const auto pixels = png_read(entry, data::vfile_open("a.png", "rb"));
  ASSERT_TRUE(pixels.has_value());
  // The green bottom row comes first, which shows the row order. Red, stored as 255, 0, 0, comes
  // out as 0, 0, 255, which shows the channel order; green alone would look the same either way.
  EXPECT_EQ(*pixels, (Bytes{0, 255, 0, 0, 0, 255}));
  EXPECT_EQ(entry.bits, 24);
}

// The JPEG decoder keeps the file's own order, the opposite of the PNG decoder in both rows and
// channels.
TEST(JpegRead, GreyAndColourComeTopDownRedFirst) {
  // Orange above blue, far enough apart from the seam for subsampled chroma.
  const Bytes orange = {200, 100, 20}, blue = {10, 20, 240};
  Bytes rgb;
  for (int i = 0; i < 16 * 32; ++i) {
    // The first 256 pixels are the top 16 rows of 16, so the seam lies halfway down the 32 rows.
    const Bytes& c = i < 16 * 16 ? orange : blue;
    rgb.insert(rgb.end(), c.begin(), c.end());
  }
  test::load_archive({{"c.jpg", test::jpeg_file(16, 32, 3, rgb)},
                      {"g.jpg", test::jpeg_file(8, 8, 1, Bytes(64, 90))}});
  // Shared by both decodes, so the 8 bits expected for the grey file also prove that the earlier
  // 24 are overwritten.
  TextureEntry entry;
  const auto colour = jpeg_read(entry, data::vfile_open("c.jpg", "rb"));
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(entry.width, 16);
  EXPECT_EQ(entry.height, 32);
  EXPECT_EQ(entry.bits, 24);
  ASSERT_EQ(colour->size(), rgb.size());
  // Byte offset of the first pixel in row 31: 31 x 16 x 3 = 1488, of 1536 in all.
  const size_t last_row = 31 * 16 * 3;
  for (size_t k = 0; k < 3; ++k) {
    // JPEG is lossy, so the colours are compared with a tolerance. Swapped channels would still be
    // far outside it, as 200 and 20 differ by 180.
    EXPECT_NEAR((*colour)[k], orange[k], 4) << k;
    EXPECT_NEAR((*colour)[last_row + k], blue[k], 4) << k;
  }
  const auto grey = jpeg_read(entry, data::vfile_open("g.jpg", "rb"));
  ASSERT_TRUE(grey.has_value());
  EXPECT_EQ(entry.bits, 8);
  ASSERT_EQ(grey->size(), 64u);
  EXPECT_NEAR((*grey)[0], 90, 2);
}

struct KindCase {
  const char* name;
  Bytes file;
  ImageKind kind;
};

TEST(ImageKind, RecognisesEachKindFromItsStartAndRewinds) {
  // The 0x80 in the run-length TGA is a run of one pixel.
  const KindCase cases[] = {
      {"bmp", bmp_file(1, 1, 24, kA, 0), IMAGE_BMP},
      {"tga_raw", tga_file(2, 1, 1, 24, kA), IMAGE_TGA},
      {"tga_rle", tga_file(10, 1, 1, 24, cat({{0x80}, kA})), IMAGE_TGA},
      {"png", test::png_file(1, 1, 3, kA), IMAGE_PNG},
      {"jpeg", test::jpeg_file(1, 1, 3, kA), IMAGE_JPEG},
  };
  for (const KindCase& c : cases) {
    // The name has no extension, so the kind can come only from the content.
    test::load_archive({{"x", c.file}});
    data::VirtualFile file = data::vfile_open("x", "rb");
    EXPECT_EQ(image_kind(file), c.kind) << c.name;
    // The decoder is handed the same file next and has to find its first byte.
    EXPECT_EQ(file->pos, file->start) << c.name;
  }
}

// Content that matches no kind throws instead of returning IMAGE_UNKNOWN, so the check is on the
// message and the file it names.
TEST(ImageKind, FilesOfNoKindStopNamingTheFile) {
  const KindCase cases[] = {
      // TGAs with an identification field, a colour map or grey pixels match neither header.
      {"tga_id_field", tga_file(2, 1, 1, 24, kA, 6), IMAGE_UNKNOWN},
      {"tga_colour_map", tga_file(2, 1, 1, 24, kA, 0, 1), IMAGE_UNKNOWN},
      {"tga_grey", tga_file(3, 1, 1, 8, {1}), IMAGE_UNKNOWN},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, IMAGE_UNKNOWN},
      {"one_byte", {'B'}, IMAGE_UNKNOWN},
  };
  for (const KindCase& c : cases) {
    test::load_archive({{"Demo/x.tga", c.file}});
    try {
      image_kind(data::vfile_open("Demo/x.tga", "rb"));
      ADD_FAILURE() << c.name << ": no stop";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), "Demo/x.tga") << c.name;
      EXPECT_NE(e.problem().find("is not a BMP, TGA, PNG or JPEG image"), std::string::npos)
          << e.problem();
    }
  }
  // The opening bytes are a JPEG's, so the file is recognised as one, but its header breaks off.
  // That gives a message of its own rather than the one for unknown files.
  test::load_archive({{"Demo/x.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0, 1, 2}}});
  try {
    image_kind(data::vfile_open("Demo/x.jpg", "rb"));
    ADD_FAILURE() << "no stop";
  } catch (const core::DemoError& e) {
    EXPECT_NE(e.problem().find("JPEG header cannot be read"), std::string::npos) << e.problem();
  }
}

// An empty file is the exception to the stops above: it is reported through the hook and
// IMAGE_UNKNOWN is returned without a throw.
TEST(ImageKind, EmptyFileReportsAndIsUnknown) {
  test::load_archive({{"empty", {}}});
  test::FailureRecorder recorder;
  EXPECT_EQ(image_kind(data::vfile_open("empty", "rb")), IMAGE_UNKNOWN);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].second, "File Header reading failed");
}

// Decodes made ahead on workers give what the decoders give in place, say nothing, and are
// handed out once each: the loader decodes anything else itself.
TEST(ImagePrefetch, HandsOutTheDecodersResultsOnceAndStaysQuietAboutFailures) {
  const Bytes rgb = iota(16 * 8 * 3);
  // The archive has to be filled before the prefetch starts, as the workers decode from it.
  test::load_archive({{"a.bmp", bmp_file(3, 2, 24, iota(18), 18)},
                      {"b.tga", tga_file(2, 2, 1, 32, iota(8))},
                      {"c.png", test::png_file(4, 2, 3, iota(24))},
                      {"d.jpg", test::jpeg_file(16, 8, 3, rgb)},
                      {"bad.tga", tga_file(2, 1, 1, 16, {1, 2})},
                      {"notes.txt", {'n', 'o', 't', 'e', 's', ' ', 'o', 'n', 'l', 'y'}}});
  test::FailureRecorder recorder;
  struct Case {
    const char* path;
    bool clean;
  };
  // The last three must come back empty for different reasons: a TGA depth the decoder refuses, a
  // file that is no image, and a path the archive does not hold.
  const Case cases[] = {{"a.bmp", true},       {"b.tga", true},    {"c.png", true},
                        {"d.jpg", true},       {"bad.tga", false}, {"notes.txt", false},
                        {"missing.png", false}};
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.path);
  {
    // The inner block ends the prefetch before the recorder is checked, so whatever was reported
    // during its lifetime is counted.
    ImagePrefetch ahead(paths, 3);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      std::optional<PrefetchedImage> got = ahead.take(c.path);
      if (!c.clean) {
        EXPECT_FALSE(got.has_value());
        continue;
      }
      ASSERT_TRUE(got.has_value());
      // Decodes the same file in place as the reference. This works after image_kind because that
      // call rewinds.
      data::VirtualFile file = data::vfile_open(c.path, "rb");
      TextureEntry entry;
      const ImageKind kind = image_kind(file);
      const std::optional<PixelBuffer> pixels = image_decode(entry, file, kind);
      ASSERT_TRUE(pixels.has_value());
      EXPECT_EQ(got->kind, kind);
      EXPECT_EQ(got->width, entry.width);
      EXPECT_EQ(got->height, entry.height);
      EXPECT_EQ(got->bits, entry.bits);
      EXPECT_EQ(got->pixels, *pixels);
      // The first take removes the result, so a second request for the same path finds nothing.
      EXPECT_FALSE(ahead.take(c.path).has_value()) << "handed out twice";
      EXPECT_EQ(file->pos, file->start) << "the archive's own entry is not moved";
    }
  }
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(recorder.failures.empty()) << recorder.failures.front().second;

  // Quietly, on any thread: the same as in place for a clean file, none for a failing one.
  data::ArchiveEntry copy = *data::vfile_open("c.png", "rb");
  std::optional<PrefetchedImage> quiet;
  // Joined at once, so the result is complete before this thread reads it. The worker gets its own
  // copy of the archive entry, which keeps its reading position apart from the archive's.
  std::thread([&] { quiet = image_decode_quietly(copy); }).join();
  ASSERT_TRUE(quiet.has_value());
  EXPECT_EQ(quiet->pixels.size(), 4u * 2u * 3u);
  // The 16-bit TGA that tga_read reports as invalid; here the same failure yields only an empty
  // result.
  data::ArchiveEntry bad = *data::vfile_open("bad.tga", "rb");
  EXPECT_FALSE(image_decode_quietly(bad).has_value());
  EXPECT_TRUE(recorder.failures.empty());

  // One picture is not worth a worker, and a prefetch left untaken ends without waiting on it.
  ImagePrefetch single({"c.png"});
  // Nothing is handed out although c.png decodes without trouble, so a caller must take an empty
  // result as "decode it yourself", not as a broken file.
  EXPECT_FALSE(single.take("c.png").has_value());
  { ImagePrefetch untaken(paths); }
  data::archive_close();
}

}  // namespace
}  // namespace zarvo::content
