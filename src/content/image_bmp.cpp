// The BMP decoder. Load time only.
#include "content/image_bmp.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "content/texture.h"

namespace zarvo::content {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;  // BITMAPINFOHEADER; V4 and V5 headers extend it
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Bit fields that put the bytes in the same blue-green-red-alpha order as an uncompressed file.
bool standard_bitfields(const std::vector<uint8_t>& header) {
  return header.size() >= kInfoHeaderSize + 12 && le32(&header[40]) == 0x00FF0000u &&
         le32(&header[44]) == 0x0000FF00u && le32(&header[48]) == 0x000000FFu;
}

}  // namespace

std::optional<PixelBuffer> bmp_read(TextureEntry& entry, data::VirtualFile file) {
  uint8_t file_header[kFileHeaderSize];
  if (data::vfile_read(file_header, 1, sizeof file_header, file) != sizeof file_header) {
    return image_fail(file, "File Header reading failed");
  }
  if (file_header[0] != 'B' || file_header[1] != 'M')
    return image_fail(file, "This is not a BMP file");

  // Everything between the file header and the pixels: the info header and any palette.
  const int64_t header_size = int64_t(le32(&file_header[10])) - kFileHeaderSize;
  if (header_size < 0 || uint64_t(header_size) > image_bytes_left(file)) {
    return image_fail(file, "Bitmap Header reading failed");
  }
  std::vector<uint8_t> header;
  if (!image_allocate(header, uint64_t(header_size))) {
    return image_fail(file, "Not enought memory for header");
  }
  if (data::vfile_read(header.data(), 1, header.size(), file) != header.size()) {
    return image_fail(file, "Bitmap Header reading failed");
  }
  if (header.size() < kInfoHeaderSize || le32(&header[0]) < kInfoHeaderSize) {
    image_refuse(file, "BMP info header of " +
                           std::to_string(header.size() < 4 ? 0 : le32(&header[0])) +
                           " bytes is not supported (40 or more)");
  }

  const int32_t width = int32_t(le32(&header[4]));
  const int32_t height = int32_t(le32(&header[8]));
  const int bit_count = le16(&header[14]);
  const uint32_t compression = le32(&header[16]);
  const uint32_t image_size = le32(&header[20]);
  if (width <= 0 || height == 0 || height == INT32_MIN) {
    image_refuse(file, "BMP size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is not valid");
  }
  if (bit_count != 8 && bit_count != 24 && bit_count != 32) {
    image_refuse(file,
                 "BMP with " + std::to_string(bit_count) + " bits per pixel is not supported");
  }
  if (compression != kBiRgb &&
      !(compression == kBiBitfields && bit_count == 32 && standard_bitfields(header))) {
    image_refuse(file,
                 "compressed BMP (method " + std::to_string(compression) + ") is not supported");
  }

  // Stored rows are padded to 4 bytes. An image-size field of 0 is what uncompressed files
  // normally carry, so the padded row length comes from the width and the depth; a nonzero field
  // too small for padded rows marks a writer that packs them. The padding is dropped here so
  // that every decoder delivers packed rows, and the last row may go without it.
  const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  const uint64_t packed_row = (uint64_t(bit_count) * uint64_t(width) + 7) / 8;
  const uint64_t padded_row = (uint64_t(bit_count) * uint64_t(width) + 31) / 32 * 4;
  uint64_t stored_row = padded_row;
  if (image_size != 0) {
    if (image_size < rows * packed_row) {
      image_refuse(file, "BMP image size " + std::to_string(image_size) + " is too small for " +
                             std::to_string(width) + " x " + std::to_string(rows) + " pixels");
    }
    if (image_size < rows * padded_row) stored_row = packed_row;
  }
  // (rows - 1) * stored_row + packed_row bytes must be there, compared without overflow.
  const uint64_t left = image_bytes_left(file);
  if (packed_row > left || rows - 1 > (left - packed_row) / stored_row) {
    return image_fail(file, "Bitmap reading failed");
  }

  PixelBuffer pixels;
  if (!image_allocate(pixels, rows * packed_row)) {
    return image_fail(file, "Not enought memory for bitmap");
  }
  for (uint64_t r = 0; r < rows; ++r) {
    // A negative height means the file stores its rows top-down.
    const uint64_t target = height < 0 ? rows - 1 - r : r;
    uint8_t* row = pixels.data() + target * packed_row;
    if (data::vfile_read(row, 1, size_t(packed_row), file) != packed_row) {
      return image_fail(file, "Bitmap reading failed");
    }
    if (r + 1 < rows) data::vfile_seek(file, int32_t(stored_row - packed_row), 1);
  }

  return image_result(entry, file, uint32_t(width), uint32_t(rows), bit_count, std::move(pixels));
}

}  // namespace zarvo::content
