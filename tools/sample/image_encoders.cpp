// Encoders of the sample demo's JPEG, BMP and TGA pictures.
#include "tools/sample/image_encoders.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace zarvo::tools::sample {

namespace {

// Packs a picture into the bytes of a JPEG, BMP or TGA file in memory. Each encoder first runs
// check(), on which all later pixel indexing relies. JPEG goes through libjpeg one row at a time;
// BMP and TGA write their headers with put16() and put32(), low byte first, then share
// put_bgr_rows() for the pixels.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Appends the rows bottom up with red and blue swapped, as both BMP and TGA store them.
void put_bgr_rows(std::vector<uint8_t>& out, const Picture& p, size_t row_padding) {
  for (int y = p.height - 1; y >= 0; --y) {
    const uint8_t* row = &p.pixels[size_t(y) * size_t(p.width) * size_t(p.channels)];
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = row + size_t(x) * size_t(p.channels);
      out.push_back(px[2]);
      out.push_back(px[1]);
      out.push_back(px[0]);
      if (p.channels == 4) out.push_back(px[3]);
    }
    // BMP passes the bytes that fill up its rows, TGA passes 0.
    out.insert(out.end(), row_padding, 0);
  }
}

// Demanding positive sizes and an exact byte count keeps every row and pixel offset computed later
// inside the vector.
void check(const Picture& p) {
  if (p.width <= 0 || p.height <= 0 || (p.channels != 3 && p.channels != 4) ||
      p.pixels.size() != size_t(p.width) * size_t(p.height) * size_t(p.channels)) {
    throw std::invalid_argument("picture is not RGB or RGBA of its size");
  }
}

}  // namespace

std::vector<uint8_t> jpeg_encode(const Picture& picture, int quality) {
  check(picture);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The error handler must be in place before jpeg_create_compress(), which can already report
  // errors.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one and enlarges it as needed. The pointer and size are
  // final only after jpeg_finish_compress().
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(picture.width);
  cinfo.image_height = JDIMENSION(picture.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and must precede the quality call, since it would
  // reset the quantisation tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(picture.width) * 3);
  // jpeg_write_scanlines() advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = &picture.pixels[size_t(cinfo.next_scanline) * size_t(picture.width) *
                                         size_t(picture.channels)];
    for (int x = 0; x < picture.width; ++x) {
      // Copies three channels whatever the source has, so alpha is dropped.
      for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = src[x * picture.channels + c];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Copied out before the free below: jpeg_destroy_compress() leaves this buffer to the caller.
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

std::vector<uint8_t> bmp_encode(const Picture& picture) {
  check(picture);
  const uint32_t packed_row = uint32_t(picture.width * picture.channels);
  // BMP rows fill whole groups of four bytes: five RGB pixels take 15 bytes and are stored as 16.
  // RGBA rows need no padding.
  const uint32_t padded_row = (packed_row + 3) / 4 * 4;
  const uint32_t image_size = padded_row * uint32_t(picture.height);
  constexpr uint32_t kHeaders = 14 + 40;
  std::vector<uint8_t> out;
  out.reserve(kHeaders + image_size);
  out.push_back('B');
  out.push_back('M');
  put32(out, kHeaders + image_size);
  put32(out, 0);
  // The pixels start right after the two headers, at byte 54.
  put32(out, kHeaders);
  put32(out, 40);
  put32(out, uint32_t(picture.width));
  put32(out, uint32_t(picture.height));  // positive: bottom-up rows
  put16(out, 1);
  put16(out, uint32_t(picture.channels * 8));
  put32(out, 0);  // BI_RGB
  put32(out, image_size);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  // No palette: 24 and 32 bit pixels carry their own colours.
  put32(out, 0);
  put32(out, 0);
  put_bgr_rows(out, picture, padded_row - packed_row);
  return out;
}

std::vector<uint8_t> tga_encode(const Picture& picture) {
  check(picture);
  // The header has 16 bits for each side, so put16() would store a width of 65536 as 0.
  if (picture.width > 0xFFFF || picture.height > 0xFFFF) {
    throw std::invalid_argument("TGA pictures are at most 65535 pixels wide and high");
  }
  // The 2 marks uncompressed true colour. With the six bytes added below, the header is 18 bytes
  // long.
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // no id, no colour map
  put16(out, uint32_t(picture.width));
  put16(out, uint32_t(picture.height));
  out.push_back(uint8_t(picture.channels * 8));
  out.push_back(picture.channels == 4 ? 8 : 0);  // alpha bits; origin bottom left
  put_bgr_rows(out, picture, 0);
  return out;
}

}  // namespace zarvo::tools::sample
