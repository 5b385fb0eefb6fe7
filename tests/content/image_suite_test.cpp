// The image decoders on the real image suites, each file compared pixel for pixel with PIL, an
// independent decoder, wherever the specified transformations leave the pixels unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "content/image.h"
#include "content/image_fixtures.h"
#include "content/texture.h"
#include "core/error.h"

namespace zarvo::content {
namespace {

using test::Bytes;

// Decodes real image files and holds each result against what the table expects of it. Each row of
// kCases becomes one test, which loads the file into an archive under its suite path, finds its
// kind, decodes it and then branches on the row's Expect value. Stops and reported failures end
// there, as do rows without a reference; the others run a Python script through a pipe and go to
// compare(). Our own size and depth checks come before the script is needed, so they work without
// Python.
enum class Expect {
  kExact,    // equals PIL's pixels in our layout
  kIndices,  // palette indices equal PIL's (gamma, if any, goes to the palette only)
  kGamma,    // equals PIL's pixels corrected for the file gamma and a screen gamma of 2.2
  kDecodes,  // decodes with the given bits; no independent reference for the result
  kFailure,  // the quoted failure message is reported
  kStop,     // core::DemoError naming the file; `text` is part of the problem
};

// One row of the table. Rows that stop or fail leave `bits` at 0, which is then not looked at, and
// must set `text`, because the test searches for it or compares with it. Rows that decode must set
// `bits`.
struct SuiteCase {
  const char* path;  // under images/
  Expect expect;
  // Depth of the decoded buffer, which can differ from the file's: basn0g16.png has 16-bit samples
  // and gives 8, and basn3p01.png has a palette and gives 24.
  int bits = 0;
  // For kStop a part of the problem text is enough; for kFailure it must be the whole message.
  const char* text = nullptr;
  const char* reference = nullptr;  // a picture of the file to compare with, where PIL cannot
                                    // decode the file itself
};

// clang-format off
const SuiteCase kCases[] = {
    // PngSuite. Most basic files carry a gamma chunk of 1.0, the interlaced ones none.
    {"png/pngsuite/basn0g01.png", Expect::kGamma, 8},
    {"png/pngsuite/basn0g02.png", Expect::kGamma, 8},
    {"png/pngsuite/basn0g04.png", Expect::kGamma, 8},
    {"png/pngsuite/basn0g08.png", Expect::kGamma, 8},
    {"png/pngsuite/basn0g16.png", Expect::kDecodes, 8},  // gamma applied before the 16 bits are cut
    {"png/pngsuite/basn2c08.png", Expect::kGamma, 24},
    {"png/pngsuite/basn2c16.png", Expect::kDecodes, 24},
    {"png/pngsuite/basn3p01.png", Expect::kGamma, 24},
    {"png/pngsuite/basn3p02.png", Expect::kGamma, 24},
    {"png/pngsuite/basn3p04.png", Expect::kGamma, 24},
    {"png/pngsuite/basn3p08.png", Expect::kIndices, 8},  // uploaded as luminance
    {"png/pngsuite/basn4a08.png", Expect::kStop, 0, "grey and alpha"},
    {"png/pngsuite/basn4a16.png", Expect::kStop, 0, "grey and alpha"},
    {"png/pngsuite/basn6a08.png", Expect::kGamma, 32},
    {"png/pngsuite/basn6a16.png", Expect::kDecodes, 32},
    // Transparency composited on a background chunk.
    {"png/pngsuite/ftbbn0g01.png", Expect::kDecodes, 8},
    {"png/pngsuite/ftbbn0g02.png", Expect::kDecodes, 8},
    {"png/pngsuite/ftbbn0g04.png", Expect::kDecodes, 8},
    {"png/pngsuite/ftbbn2c16.png", Expect::kDecodes, 24},
    {"png/pngsuite/ftbbn3p08.png", Expect::kDecodes, 24},
    {"png/pngsuite/ftbgn2c16.png", Expect::kDecodes, 24},
    {"png/pngsuite/ftbgn3p08.png", Expect::kDecodes, 24},
    {"png/pngsuite/ftbrn2c08.png", Expect::kDecodes, 24},
    {"png/pngsuite/ftbwn0g16.png", Expect::kDecodes, 8},
    {"png/pngsuite/ftbwn3p08.png", Expect::kDecodes, 24},
    {"png/pngsuite/ftbyn3p08.png", Expect::kDecodes, 24},
    {"png/pngsuite/ftp0n0g08.png", Expect::kGamma, 8},
    {"png/pngsuite/ftp0n2c08.png", Expect::kGamma, 24},
    {"png/pngsuite/ftp0n3p08.png", Expect::kIndices, 8},
    {"png/pngsuite/ftp1n3p08.png", Expect::kGamma, 32},
    // Interlaced, no gamma or background: exact.
    {"png/pngsuite/ibasn0g08.png", Expect::kExact, 8},
    {"png/pngsuite/ibasn0g16.png", Expect::kExact, 8},
    {"png/pngsuite/ibasn2c08.png", Expect::kExact, 24},
    {"png/pngsuite/ibasn2c16.png", Expect::kExact, 24},
    {"png/pngsuite/ibasn3p08.png", Expect::kIndices, 8},
    {"png/pngsuite/ibasn4a08.png", Expect::kStop, 0, "grey and alpha"},
    {"png/pngsuite/ibasn4a16.png", Expect::kStop, 0, "grey and alpha"},
    {"png/pngsuite/ibasn6a08.png", Expect::kExact, 32},
    {"png/pngsuite/ibasn6a16.png", Expect::kExact, 32},
    {"png/pngsuite/iftbbn2c16.png", Expect::kExact, 32},
    {"png/pngsuite/iftbbn3p08.png", Expect::kExact, 32},
    {"png/pngsuite/iftbgn2c16.png", Expect::kExact, 32},
    {"png/pngsuite/iftbgn3p08.png", Expect::kExact, 32},
    {"png/pngsuite/iftbrn2c08.png", Expect::kExact, 32},
    {"png/pngsuite/iftbwn0g16.png", Expect::kStop, 0, "grey and alpha"},
    {"png/pngsuite/iftbwn3p08.png", Expect::kExact, 32},
    {"png/pngsuite/iftbyn3p08.png", Expect::kExact, 32},
    {"png/pngsuite/iftp0n0g08.png", Expect::kExact, 8},
    {"png/pngsuite/iftp0n2c08.png", Expect::kExact, 24},
    {"png/pngsuite/iftp0n3p08.png", Expect::kIndices, 8},
    {"png/pngsuite/iftp1n3p08.png", Expect::kExact, 32},
    {"png/pngsuite/interlaced/ibasn0g01.png", Expect::kExact, 8},
    {"png/pngsuite/interlaced/ibasn0g02.png", Expect::kExact, 8},
    {"png/pngsuite/interlaced/ibasn0g04.png", Expect::kExact, 8},
    {"png/pngsuite/interlaced/ibasn3p01.png", Expect::kExact, 24},
    {"png/pngsuite/interlaced/ibasn3p02.png", Expect::kExact, 24},
    {"png/pngsuite/interlaced/ibasn3p04.png", Expect::kExact, 24},
    {"png/pngsuite/interlaced/iftbbn0g01.png", Expect::kStop, 0, "grey and alpha"},
    {"png/pngsuite/interlaced/iftbbn0g02.png", Expect::kStop, 0, "grey and alpha"},
    {"png/pngsuite/interlaced/iftbbn0g04.png", Expect::kStop, 0, "grey and alpha"},

    // bmpsuite: uncompressed 8-, 24- and 32-bit files decode, everything else stops.
    {"bmp/bmpsuite/g/pal1.bmp", Expect::kStop, 0, "1 bits per pixel"},
    {"bmp/bmpsuite/g/pal1bg.bmp", Expect::kStop, 0, "1 bits per pixel"},
    {"bmp/bmpsuite/g/pal1wb.bmp", Expect::kStop, 0, "1 bits per pixel"},
    {"bmp/bmpsuite/g/pal4.bmp", Expect::kStop, 0, "4 bits per pixel"},
    {"bmp/bmpsuite/g/pal4rle.bmp", Expect::kStop, 0, "4 bits per pixel"},
    {"bmp/bmpsuite/g/pal8.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/pal8-0.bmp", Expect::kIndices, 8},  // image size 0, rows padded
    {"bmp/bmpsuite/g/pal8nonsquare.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/pal8os2.bmp", Expect::kStop, 0, "info header of 12 bytes"},
    {"bmp/bmpsuite/g/pal8rle.bmp", Expect::kStop, 0, "compressed BMP (method 1)"},
    {"bmp/bmpsuite/g/pal8topdown.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/pal8v4.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/pal8v5.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/pal8w124.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/pal8w125.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/pal8w126.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/g/rgb16-565.bmp", Expect::kStop, 0, "16 bits per pixel"},
    {"bmp/bmpsuite/g/rgb16-565pal.bmp", Expect::kStop, 0, "16 bits per pixel"},
    {"bmp/bmpsuite/g/rgb16.bmp", Expect::kStop, 0, "16 bits per pixel"},
    {"bmp/bmpsuite/g/rgb24.bmp", Expect::kExact, 24},
    {"bmp/bmpsuite/g/rgb24pal.bmp", Expect::kExact, 24},
    {"bmp/bmpsuite/g/rgb32.bmp", Expect::kExact, 32},
    {"bmp/bmpsuite/g/rgb32bf.bmp", Expect::kStop, 0, "compressed BMP (method 3)"},
    {"bmp/bmpsuite/q/pal4rletrns.bmp", Expect::kStop, 0, "4 bits per pixel"},
    {"bmp/bmpsuite/q/pal8offs.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/q/pal8os2v2.bmp", Expect::kIndices, 8},
    {"bmp/bmpsuite/q/pal8oversizepal.bmp", Expect::kDecodes, 8},  // PIL refuses its palette
    {"bmp/bmpsuite/q/pal8rletrns.bmp", Expect::kStop, 0, "compressed BMP (method 1)"},
    {"bmp/bmpsuite/q/rgb16-231.bmp", Expect::kStop, 0, "16 bits per pixel"},
    {"bmp/bmpsuite/q/rgb24jpeg.bmp", Expect::kStop, 0, "0 bits per pixel"},
    {"bmp/bmpsuite/q/rgb24largepal.bmp", Expect::kExact, 24},
    {"bmp/bmpsuite/q/rgb24png.bmp", Expect::kStop, 0, "0 bits per pixel"},
    {"bmp/bmpsuite/q/rgb32fakealpha.bmp", Expect::kExact, 32},
    {"bmp/bmpsuite/q/rgba32.bmp", Expect::kStop, 0, "compressed BMP (method 3)"},
    {"bmp/bmpsuite/q/rgba32abf.bmp", Expect::kStop, 0, "compressed BMP (method 6)"},
    {"bmp/bmpsuite/b/badbitcount.bmp", Expect::kStop, 0, "30000 bits per pixel"},
    {"bmp/bmpsuite/b/badheadersize.bmp", Expect::kStop, 0, "1 bits per pixel"},
    {"bmp/bmpsuite/b/badpalettesize.bmp", Expect::kDecodes, 8},  // the palette is not read
    {"bmp/bmpsuite/b/badplanes.bmp", Expect::kStop, 0, "1 bits per pixel"},
    {"bmp/bmpsuite/b/badrle.bmp", Expect::kStop, 0, "compressed BMP (method 1)"},
    {"bmp/bmpsuite/b/badwidth.bmp", Expect::kStop, 0, "is not valid"},
    {"bmp/bmpsuite/b/pal8badindex.bmp", Expect::kDecodes, 8},  // indices are not looked up
    {"bmp/bmpsuite/b/reallybig.bmp", Expect::kStop, 0, "too small"},
    {"bmp/bmpsuite/b/rletopdown.bmp", Expect::kStop, 0, "compressed BMP (method 1)"},
    {"bmp/bmpsuite/b/shortfile.bmp", Expect::kStop, 0, "1 bits per pixel"},
    {"bmp/vgl_6434_0018a.bmp", Expect::kExact, 24},  // odd width: padded rows in the file

    // TGA: only true colour with the plain header; a nonzero origin or an ID field is no TGA.
    {"tga/pillow/200x32_rgb_bl_raw.tga", Expect::kExact, 24},
    {"tga/pillow/200x32_rgb_bl_rle.tga", Expect::kExact, 24},
    {"tga/pillow/200x32_rgba_bl_raw.tga", Expect::kExact, 32},
    {"tga/pillow/200x32_rgba_bl_rle.tga", Expect::kExact, 32},
    {"tga/pillow/200x32_rgb_tl_raw.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/pillow/200x32_rgba_tl_rle.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/pillow/200x32_l_bl_raw.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/pillow/200x32_p_bl_raw.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/pillow/1x1_l_bl_rle.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/pillow/cross_scan_line.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/pillow/tga_id_field.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/pillow/rgba16.tga", Expect::kFailure, 0, "Invalid TGA file"},
    {"tga/truevision/bottom_left.tga", Expect::kExact, 32, nullptr,
     "tga/truevision/ref/bottom_left.tga.png"},
    {"tga/truevision/bottom_right.tga", Expect::kExact, 32, nullptr,
     "tga/truevision/ref/bottom_right.tga.png"},
    {"tga/truevision/top_left.tga", Expect::kExact, 32, nullptr,
     "tga/truevision/ref/top_left.tga.png"},
    {"tga/truevision/top_right.tga", Expect::kExact, 32, nullptr,
     "tga/truevision/ref/top_right.tga.png"},
    {"tga/truevision/b5-attrib.tga", Expect::kFailure, 0, "Invalid TGA file"},
    {"tga/truevision/b5-noattrib.tga", Expect::kFailure, 0, "Invalid TGA file"},
    {"tga/truevision/utc24.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},
    {"tga/truevision/ctc24.tga", Expect::kStop, 0, "is not a BMP, TGA, PNG or JPEG"},

    // JPEG: everything libjpeg decodes to grey or colour.
    {"jpeg/testorig.jpg", Expect::kExact, 24},
    {"jpeg/testimgint.jpg", Expect::kExact, 24},
    {"jpeg/testimgari.jpg", Expect::kExact, 24},
    {"jpeg/hopper.jpg", Expect::kExact, 24},
    {"jpeg/hopper_gray.jpg", Expect::kExact, 8},
    {"jpeg/hopper_16bit_qtables.jpg", Expect::kExact, 24},
    {"jpeg/iptc.jpg", Expect::kExact, 24},
    {"jpeg/pil_sample_rgb.jpg", Expect::kExact, 24},
    {"jpeg/app13.jpg", Expect::kExact, 24},
    {"jpeg/orientation_rectangle.jpg", Expect::kExact, 24},
    {"jpeg/flower.jpg", Expect::kExact, 24},
    {"jpeg/truncated_jpeg.jpg", Expect::kStop, 0, "Premature end"},
    {"jpeg/monkey12.jpg", Expect::kStop, 0, "JPEG header cannot be read"},
    {"jpeg/pil_sample_cmyk.jpg", Expect::kStop, 0, "4 colour components"},
};
// clang-format on

const std::filesystem::path kImages = std::filesystem::path(ZARVO_TESTDATA_DIR) / "images";

// What the script sends back: a text line with the four numbers, then width * height * channels
// raw bytes. The tests take a gamma of 0 to mean that the file has no gamma chunk.
struct Reference {
  int width = 0, height = 0, channels = 0;
  double gamma = 0;
  Bytes pixels;
};

// PIL's decode of `path` in our layout (see pil_decode.py).
bool pil_decode(const std::filesystem::path& path, const char* reference, Reference* out) {
  // Each argument stands in single quotes so that the shell leaves spaces in paths alone.
  std::string command =
      std::string("'") + ZARVO_PIL_PYTHON + "' '" + ZARVO_PIL_SCRIPT + "' '" + path.string() + "'";
  // The script gets the reference picture as a second argument, and just for rows that name one;
  // its path is relative to the images directory, like the row's own path.
  if (reference != nullptr) command += " '" + (kImages / reference).string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  // The newline is taken with fgetc and not through the format string. White space in a scanf
  // format swallows any run of white space, so a first pixel byte of 0x20 or 0x0A would vanish and
  // shift the rest of the picture.
  bool ok = std::fscanf(pipe, "%d %d %d %lf", &out->width, &out->height, &out->channels,
                        &out->gamma) == 4 &&
            std::fgetc(pipe) == '\n';
  if (ok) {
    // Casting the first factor makes the whole product size_t, so a large picture does not
    // overflow int.
    out->pixels.resize(size_t(out->width) * out->height * out->channels);
    // A short read counts as a failure, so a script that dies halfway cannot pass off a partly
    // filled buffer as a picture.
    ok = std::fread(out->pixels.data(), 1, out->pixels.size(), pipe) == out->pixels.size();
  }
  // pclose stands first so that it runs even when reading failed; with the operands swapped, `ok`
  // being false would skip it and leave the pipe open and the child process unreaped.
  return pclose(pipe) == 0 && ok;
}

// PNG gamma correction as libpng does it for 8-bit samples.
uint8_t gamma_corrected(uint8_t v, double file_gamma) {
  // With a file gamma of 1.0 the exponent is 1 / 2.2, so 128 becomes 255 * 0.731 = 186.4 and is
  // rounded to 186, while 0 and 255 stay as they are. A file gamma of 1 / 2.2 gives the exponent 1
  // and changes nothing. The gamma must be above 0, which the test asserts before it calls
  // compare().
  return uint8_t(std::floor(255.0 * std::pow(v / 255.0, 1.0 / (file_gamma * 2.2)) + 0.5));
}

// Compares our buffer with PIL's pixel by pixel; a 32-bit BMP against PIL's RGB compares the
// colour bytes only (the fourth byte is unused in those files).
void compare(const SuiteCase& c, const PixelBuffer& ours, int our_channels, const Reference& ref) {
  // A fatal assertion leaves just this function, which is enough here because the caller does
  // nothing after it.
  ASSERT_TRUE(ref.channels == our_channels || (our_channels == 4 && ref.channels == 3))
      << "PIL has " << ref.channels << " channels, we have " << our_channels;
  const size_t count = size_t(ref.width) * ref.height;
  // The loop below indexes `ours` without further checks, so its size must match the reference's
  // pixel count first.
  ASSERT_EQ(ours.size(), count * our_channels);
  int mismatches = 0;
  // The limit keeps a wholly wrong picture from flooding the log. It is tested between pixels
  // while mismatches are counted per channel, so the last pixel looked at can push the count past
  // five.
  for (size_t p = 0; p < count && mismatches < 5; ++p) {
    // Running over the reference's channels is what leaves out our fourth byte when PIL has three:
    // `ours` still advances by four bytes per pixel and `ref` by three.
    for (int k = 0; k < ref.channels; ++k) {
      const int mine = ours[p * our_channels + k];
      int theirs = ref.pixels[p * ref.channels + k];
      // Alpha is linear coverage and gets no gamma correction, so the fourth channel is compared
      // as PIL delivered it.
      const bool colour = !(ref.channels == 4 && k == 3);
      if (c.expect == Expect::kGamma && colour)
        theirs = gamma_corrected(uint8_t(theirs), ref.gamma);
      // The corrected value is recomputed here in floating point, so it may land one step away
      // from the decoder's own rounding. The other expectations involve no arithmetic on our side
      // and must match to the bit.
      const int tolerance = c.expect == Expect::kGamma ? 1 : 0;
      if (std::abs(mine - theirs) > tolerance) {
        ADD_FAILURE() << "pixel " << p << " channel " << k << ": " << mine << " vs PIL " << theirs;
        ++mismatches;
      }
    }
  }
}

// Needs no set-up of its own; it just carries the table row to the test body.
class ImageSuiteTest : public ::testing::TestWithParam<SuiteCase> {};

// The order of the checks matters: a stop is settled in the catch block, a reported failure next,
// then size and depth, and the comparison with PIL last.
TEST_P(ImageSuiteTest, DecodesAsSpecifiedOrRefuses) {
  const SuiteCase& c = GetParam();
  const std::filesystem::path path = kImages / c.path;
  // A checkout without the image suites skips these tests instead of failing them.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "image suites not present";

  // The archive holds this one file under the row's path, which is why a stop can be checked
  // against c.path below.
  test::load_archive({{c.path, test::read_file(path)}});
  // Must exist before the decoder runs, or a failure reported during decoding would not be
  // recorded.
  test::FailureRecorder recorder;
  data::VirtualFile file = data::vfile_open(c.path, "rb");
  TextureEntry entry;
  std::optional<PixelBuffer> pixels;
  try {
    // Finding the kind belongs inside the try as well: files that match no format already stop in
    // image_kind, as the rows with "is not a BMP, TGA, PNG or JPEG" expect.
    pixels = image_decode(entry, file, image_kind(file));
  } catch (const core::DemoError& e) {
    // An unexpected stop ends the test here with its message, before `text`, which is null for
    // rows that should decode, is used.
    ASSERT_EQ(c.expect, Expect::kStop) << "unexpected stop: " << e.message();
    EXPECT_EQ(e.file(), c.path);
    EXPECT_NE(e.problem().find(c.text), std::string::npos) << e.problem();
    return;
  }
  // Reached when nothing was thrown, so a row that expects a stop has failed at this point.
  ASSERT_NE(c.expect, Expect::kStop) << "decoded where a stop was expected";
  if (c.expect == Expect::kFailure) {
    EXPECT_FALSE(pixels.has_value());
    // Asserted and not just expected, since the next line reads the first element.
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].second, c.text);
    return;
  }
  ASSERT_TRUE(pixels.has_value());
  EXPECT_TRUE(recorder.failures.empty());
  EXPECT_EQ(entry.bits, c.bits);
  // The buffer is tightly packed, with no row padding: 200 x 32 pixels at 24 bits must give 200 *
  // 32 * 3 = 19200 bytes.
  ASSERT_EQ(pixels->size(), size_t(entry.width) * entry.height * size_t(entry.bits / 8));

  // These rows have no reference to compare with, so a buffer of the right size and depth, with no
  // failure reported, is all they prove.
  if (c.expect == Expect::kDecodes) return;
  // Placed after our own checks, so a build without the Python setting still tests that the file
  // decodes, and skips the pixel comparison alone.
  if (std::string(ZARVO_PIL_PYTHON).empty()) GTEST_SKIP() << "no Python with PIL";
  Reference ref;
  ASSERT_TRUE(pil_decode(path, c.reference, &ref)) << "PIL could not decode " << path;
  EXPECT_EQ(entry.width, ref.width);
  EXPECT_EQ(entry.height, ref.height);
  if (c.expect == Expect::kGamma) {
    // Shows that the row is in the right class and keeps gamma_corrected() from dividing by zero.
    ASSERT_GT(ref.gamma, 0) << "no gamma chunk";
  } else if (c.expect == Expect::kExact) {
    // The decoder would correct the pixels of a file with a gamma chunk while PIL's stay raw, so
    // such a file does not belong under kExact. Rows with kIndices get neither check, because
    // there the gamma touches the palette and not the indices.
    EXPECT_EQ(ref.gamma, 0) << "a gamma chunk changes pixels";
  }
  // Dividing the depth by 8 gives the channels per pixel: 1 for 8 bits, 3 for 24 and 4 for 32.
  compare(c, *pixels, entry.bits / 8, ref);
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique.
// "bmp/bmpsuite/g/pal8-0.bmp" turns into "bmp_bmpsuite_g_pal8_0_bmp", so two paths that differ in
// punctuation alone would clash.
INSTANTIATE_TEST_SUITE_P(Suites, ImageSuiteTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.path;
  for (char& ch : name) {
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

}  // namespace
}  // namespace zarvo::content
