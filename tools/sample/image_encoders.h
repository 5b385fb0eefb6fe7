// Encoders of the three picture formats the sample demo stores besides PNG: JPEG (through
// libjpeg), BMP and TGA, in the forms the player's decoders read. Run by the generator only.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvo::tools::sample {

// A picture in memory: rows top first, `channels` bytes per pixel (3 RGB or 4 RGBA).
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;
};

// Baseline JPEG of an RGB picture at `quality` (1 to 100). The alpha of an RGBA picture is dropped.
std::vector<uint8_t> jpeg_encode(const Picture& picture, int quality);

// Uncompressed BMP with a 40-byte info header: 24 bits for RGB, 32 bits for RGBA, rows bottom up
// and padded to 4 bytes, the padded size in the header.
std::vector<uint8_t> bmp_encode(const Picture& picture);

// Uncompressed TGA (type 2): 24 bits for RGB, 32 bits with 8 alpha bits for RGBA, rows bottom up.
std::vector<uint8_t> tga_encode(const Picture& picture);

}  // namespace zarvo::tools::sample
