// Pictures the player wrote, read back for the tests with libpng's own reader (apart from the
// program's decoders).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zarvo::test {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // RGBA, top row first

  // RGBA of pixel (x, y).
  std::array<int, 4> at(int x, int y) const;
};

// The PNG file at `path`; an empty picture (width 0) when it cannot be read.
Picture read_png(const std::filesystem::path& path);

}  // namespace zarvo::test
