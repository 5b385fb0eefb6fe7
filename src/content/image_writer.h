// Writing pictures: PNG files from pixel buffers, for stills of the demo and for the sample
// demo's images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::content {

// Writes `pixels` (rows top first, `channels` 1, 3 or 4 bytes per pixel) as an 8-bit PNG file.
// Returns false and sets `error` when the file cannot be written.
bool png_write_file(const std::string& path, const uint8_t* pixels, int width, int height,
                    int channels, std::string* error);

// The same into memory.
std::vector<uint8_t> png_encode(const uint8_t* pixels, int width, int height, int channels);

}  // namespace zarvo::content
