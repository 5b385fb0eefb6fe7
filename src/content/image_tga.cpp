// The TGA decoder. Load time only.
#include "content/image_tga.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "content/texture.h"

namespace zarvo::content {

namespace {

constexpr uint8_t kUncompressed = 2;
constexpr uint8_t kRunLength = 10;
// A packet byte keeps its count in the low 7 bits as count minus one, so one packet covers 1 to
// 128 pixels.
constexpr uint64_t kMaxPacketPixels = 128;

// A short read counts as failure, so callers never go on with a partly filled buffer.
bool read_exact(void* destination, size_t bytes, data::VirtualFile file) {
  return data::vfile_read(destination, 1, bytes, file) == bytes;
}

}  // namespace

std::optional<PixelBuffer> tga_read(TextureEntry& entry, data::VirtualFile file) {
  uint8_t header[12];
  if (!read_exact(header, sizeof header, file))
    return image_fail(file, "Could not read file header");
  // Only this byte of the twelve is looked at. Pixel data is taken to follow directly after the 18
  // header bytes, which fits files image_kind accepts, whose other eleven bytes are zero.
  const uint8_t type = header[2];
  if (type != kUncompressed && type != kRunLength)
    return image_fail(file, "Not supported TGA format");

  uint8_t info[6];
  if (!read_exact(info, sizeof info, file)) return image_fail(file, "File Header reading failed");
  // Sizes are little-endian 16-bit values: bytes 0x80 0x02 give 640.
  const uint32_t width = uint32_t(info[0] | info[1] << 8);
  const uint32_t height = uint32_t(info[2] | info[3] << 8);
  const int bits = info[4];
  if (width == 0 || height == 0 || (bits != 24 && bits != 32)) {
    return image_fail(file, "Invalid TGA file");
  }

  const size_t pixel_bytes = size_t(bits / 8);
  const uint64_t pixel_count = uint64_t(width) * height;
  // Never allocate for pixels the rest of the file cannot hold: raw pixels take their size, and
  // a run-length packet of 1 + pixel_bytes bytes gives at most 128 pixels.
  const uint64_t left = image_bytes_left(file);
  if (type == kUncompressed && pixel_count * pixel_bytes > left) {
    return image_fail(file, "TGA reading failed");
  }
  // The + 1 makes up for the division rounding down. With 10 bytes left at 24 bits, 10 / 4 + 1 = 3
  // packets, so more than 384 pixels is refused.
  if (type == kRunLength && pixel_count > (left / (1 + pixel_bytes) + 1) * kMaxPacketPixels) {
    return image_fail(file, "Could not read RLE header");
  }

  PixelBuffer pixels;
  if (!image_allocate(pixels, pixel_count * pixel_bytes)) {
    return image_fail(file, "Not enought memory for TGA");
  }

  if (type == kUncompressed) {
    if (!read_exact(pixels.data(), pixels.size(), file))
      return image_fail(file, "TGA reading failed");
  } else {
    // Decoded pixel n lands at position pixel_count - 1 - n: the image comes out turned.
    uint64_t n = 0;
    // n runs on across packets and rows are not tracked, so a packet may cross the end of a row.
    while (n < pixel_count) {
      uint8_t packet;
      if (!read_exact(&packet, 1, file)) return image_fail(file, "Could not read RLE header");
      const bool run = (packet & 0x80) != 0;
      // The top bit marks a run: 0x80 gives 1 and 0xFF gives 128. Without it, 0x00 gives 1 and
      // 0x7F gives 128.
      const uint64_t count = run ? uint64_t(packet) - 127 : uint64_t(packet) + 1;
      // Must come before any pixel is stored: with n past pixel_count - 1 the unsigned target
      // index below would wrap and the write would land outside the buffer.
      if (n + count > pixel_count) return image_fail(file, "Too many pixels read");
      uint8_t pixel[4];
      // A run stores its pixel once, so it is read here; a raw packet reads each pixel inside the
      // loop.
      if (run && !read_exact(pixel, pixel_bytes, file))
        return image_fail(file, "TGA reading failed");
      for (uint64_t k = 0; k < count; ++k, ++n) {
        // For 4 pixels of 3 bytes, n = 0 writes at offset 9 and n = 3 at offset 0.
        uint8_t* target = pixels.data() + (pixel_count - 1 - n) * pixel_bytes;
        if (run) {
          std::memcpy(target, pixel, pixel_bytes);
        } else if (!read_exact(target, pixel_bytes, file)) {
          return image_fail(file, "TGA reading failed");
        }
      }
    }
  }

  return image_result(entry, file, width, height, bits, std::move(pixels));
}

}  // namespace zarvo::content
