/*
 * Encodes raw pixels as PNG through libpng, collecting the output in a vector that can then be
 * written to disk. The file writer encodes the whole picture before it opens the path, so a failed
 * encode leaves an existing file untouched. An empty vector is the only sign of failure passed
 * between the two steps.
 */
#include "content/image_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zarvo::content {

namespace {

// The io pointer is the output vector registered with png_set_write_fn; libpng hands over its
// bytes in file order.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Does nothing because the vector needs no flushing; given a null callback, libpng may use its
// stdio flush, which expects a FILE.
void flush(png_structp) {}

}  // namespace

std::vector<uint8_t> png_encode(const uint8_t* pixels, int width, int height, int channels) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // setjmp runs only once both structs exist. Later libpng errors jump back here, and the partial
  // output is dropped for an empty result.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  const int type = channels == 1   ? PNG_COLOR_TYPE_GRAY
                   : channels == 3 ? PNG_COLOR_TYPE_RGB
                                   : PNG_COLOR_TYPE_RGBA;
  png_set_write_fn(png, &out, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are tightly packed: at 10 pixels and 3 channels, row 2 starts at byte 60.
  const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * row));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool png_write_file(const std::string& path, const uint8_t* pixels, int width, int height,
                    int channels, std::string* error) {
  const std::vector<uint8_t> bytes = png_encode(pixels, width, height, channels);
  if (bytes.empty()) {
    if (error != nullptr) *error = "the picture could not be encoded";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out buffered data, so a full disk may show up only here; it also runs after a
  // failed fwrite, to release the handle.
  if (f != nullptr && std::fclose(f) != 0) written = false;
  if (!written && error != nullptr) *error = std::strerror(errno);
  return written;
}

}  // namespace zarvo::content
