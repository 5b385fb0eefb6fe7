// zarvo-tool montage: pictures of one size laid out in a grid, for contact sheets of a demo.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/image_writer.h"
#include "tools/sample/image_encoders.h"
#include "tools/tool_commands.h"

namespace zarvo::tools {

namespace {

constexpr int kGutter = 4;  // dark pixels between and around the pictures
constexpr int kJpegQuality = 85;

const char* const kUsage =
    "usage: zarvo-tool montage OUT COLUMNS PICTURE.png...\n"
    "Lays the pictures (PNG, all of one size) out in rows of COLUMNS, left to right, and writes\n"
    "the sheet to OUT: JPEG when OUT ends in .jpg, PNG otherwise.\n";

// Three bytes per pixel with no padding between rows, so row y starts at y * width * 3;
// run_montage relies on this when it copies rows.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows top first
};

// Reads in two steps: the header gives the size, then the pixels are decoded into a buffer made to
// fit. On failure `error` holds libpng's message.
bool read_png(const char* path, Rgb* out, std::string* error) {
  png_image image;
  // libpng expects the structure zeroed, apart from the version, before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    *error = image.message;
    return false;
  }
  // Must come before PNG_IMAGE_SIZE, which works from the format: as RGB, 640x480 needs 640 * 480
  // * 3 = 921600 bytes.
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) == 0) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

// Case matters here, so a sheet named "OUT.JPG" is written as PNG.
bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

int run_montage(int argc, char** argv) {
  if (argc > 0 && std::strcmp(argv[0], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // atoi gives 0 for text that is not a number, which the test below refuses along with zero and
  // negative counts.
  const int columns = argc >= 2 ? std::atoi(argv[1]) : 0;
  if (argc < 3 || columns < 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string out = argv[0];
  // OUT and COLUMNS take the first two arguments, so picture i - 2 comes from argv[i].
  std::vector<Rgb> pictures(static_cast<size_t>(argc - 2));
  for (int i = 2; i < argc; ++i) {
    std::string error;
    Rgb& p = pictures[static_cast<size_t>(i - 2)];
    if (!read_png(argv[i], &p, &error)) {
      std::fprintf(stderr, "zarvo-tool montage: %s: %s\n", argv[i], error.c_str());
      return 1;
    }
    // The first picture is compared with itself and sets the size for the rest.
    if (p.width != pictures[0].width || p.height != pictures[0].height) {
      std::fprintf(stderr, "zarvo-tool montage: %s: %dx%d, not the first picture's %dx%d\n",
                   argv[i], p.width, p.height, pictures[0].width, pictures[0].height);
      return 1;
    }
  }
  const int count = static_cast<int>(pictures.size());
  const int w = pictures[0].width, h = pictures[0].height;
  // Rounds up so that a part-filled last row counts: 7 pictures in 3 columns give (7 + 2) / 3 = 3
  // rows.
  const int rows = (count + columns - 1) / columns;
  // With fewer pictures than columns the sheet shrinks to fit them: 2 pictures with COLUMNS 5 make
  // it 2 wide.
  const int cols = count < columns ? count : columns;
  sample::Picture sheet;
  // Each picture brings the gutter on its right, and the last term adds the left edge: 3 columns
  // of 320 give 3 * 324 + 4 = 976.
  sheet.width = cols * (w + kGutter) + kGutter;
  sheet.height = rows * (h + kGutter) + kGutter;
  sheet.channels = 3;
  // Fills the sheet with dark grey, which stays visible in the gutters and in the unused cells of
  // the last row.
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 16);
  for (int i = 0; i < count; ++i) {
    // Picture 4 of a 3-column sheet with w = 320 goes to column 1, row 1, so x0 = 4 + 324 = 328.
    const int x0 = kGutter + (i % columns) * (w + kGutter);
    const int y0 = kGutter + (i / columns) * (h + kGutter);
    for (int y = 0; y < h; ++y) {
      // Copied row by row because a row of the sheet is longer than a row of the picture.
      std::memcpy(&sheet.pixels[(static_cast<size_t>(y0 + y) * sheet.width + x0) * 3],
                  &pictures[static_cast<size_t>(i)].pixels[static_cast<size_t>(y) * w * 3],
                  static_cast<size_t>(w) * 3);
    }
  }
  if (ends_with(out, ".jpg")) {
    const std::vector<uint8_t> bytes = sample::jpeg_encode(sheet, kJpegQuality);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    // A file that did not open and a short write both count as not written.
    const bool written =
        f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr && std::fclose(f) != 0) return 1;
    if (!written) {
      std::fprintf(stderr, "zarvo-tool montage: %s: cannot be written\n", out.c_str());
      return 1;
    }
    return 0;
  }
  std::string error;
  if (!content::png_write_file(out, sheet.pixels.data(), sheet.width, sheet.height, 3, &error)) {
    std::fprintf(stderr, "zarvo-tool montage: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace zarvo::tools
