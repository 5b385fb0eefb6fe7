// Small image files built byte by byte and a recorder of the decoders' failure messages, for the
// image and texture tests (the archive to read them from is support/archive_fixture.h's).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/image.h"
#include "data/archive.h"
#include "support/archive_fixture.h"

namespace zarvo::test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A BMP with a 40-byte info header, `palette_bytes` of palette and the given pixel bytes as
// stored. `image_size` is the header field; `height` negative for a top-down file.
inline Bytes bmp_file(int32_t width, int32_t height, int bits, const Bytes& pixels,
                      uint32_t image_size, uint32_t palette_bytes = 0, uint32_t compression = 0) {
  Bytes out = {'B', 'M'};
  const uint32_t offset = 14 + 40 + palette_bytes;
  put32(out, offset + uint32_t(pixels.size()));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, uint32_t(width));
  put32(out, uint32_t(height));
  put16(out, 1);
  put16(out, uint32_t(bits));
  put32(out, compression);
  put32(out, image_size);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  out.insert(out.end(), palette_bytes, 0x77);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// `packed` rows of `width` pixels at `bits` laid out as a BMP stores them: each row padded to a
// multiple of 4 bytes with `fill`.
inline Bytes bmp_padded_rows(int32_t width, int bits, const Bytes& packed, uint8_t fill = 0xEE) {
  const size_t row = (size_t(width) * size_t(bits) + 7) / 8;
  const size_t stored = (row + 3) / 4 * 4;
  Bytes out;
  for (size_t at = 0; at < packed.size(); at += row) {
    out.insert(out.end(), packed.begin() + ptrdiff_t(at), packed.begin() + ptrdiff_t(at + row));
    out.insert(out.end(), stored - row, fill);
  }
  return out;
}

// A TGA with the 18-byte header (type 2 uncompressed, 10 run-length) followed by `data`.
inline Bytes tga_file(uint8_t type, uint16_t width, uint16_t height, uint8_t bits,
                      const Bytes& data, uint8_t id_length = 0, uint8_t colour_map = 0) {
  Bytes out = {id_length, colour_map, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(out, width);
  put16(out, height);
  out.push_back(bits);
  out.push_back(0);
  out.insert(out.end(), id_length, 'i');
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A PNG of 8-bit samples (1 grey, 2 grey-alpha, 3 RGB or 4 RGBA channels), rows top-down, red
// first, written by libpng with no gamma or background chunk.
Bytes png_file(uint32_t width, uint32_t height, int channels, const Bytes& pixels);
// A baseline JPEG (1 grey or 3 RGB channels, rows top-down) written by libjpeg at quality 100.
Bytes jpeg_file(uint32_t width, uint32_t height, int channels, const Bytes& pixels);

// Collects decoder failures for the lifetime of the recorder.
struct FailureRecorder {
  std::vector<std::pair<std::string, std::string>> failures;  // file, message
  FailureRecorder() {
    content::image_set_failure_hook([this](const std::string& file, const std::string& message) {
      failures.emplace_back(file, message);
    });
  }
  ~FailureRecorder() { content::image_set_failure_hook({}); }
  FailureRecorder(const FailureRecorder&) = delete;
  FailureRecorder& operator=(const FailureRecorder&) = delete;
};

}  // namespace zarvo::test
