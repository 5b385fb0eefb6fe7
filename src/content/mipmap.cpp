// Mip levels built on the processor. Load time.
#include "content/mipmap.h"

#include <algorithm>
#include <cmath>

namespace zarvo::content {

namespace {

// Where a texel of the smaller side samples the larger one: the two texels and the weight of
// the second, for every smaller texel.
struct Tap {
  int32_t first, second;
  int32_t weight;  // of the second, in 256ths
};

// The driver's filter in fixed point: rounded, with the shift flooring negative differences.
int32_t lerp8(int32_t a, int32_t b, int32_t weight) {
  // Halves round up whichever way the difference runs: from 10 to 13 at weight 128 gives 10 + (512
  // >> 8) = 12, and from 13 to 10 gives 13 + (-256 >> 8) = 12.
  return a + (((b - a) * weight + 128) >> 8);
}

std::vector<Tap> taps(int32_t from, int32_t to) {
  std::vector<Tap> out(static_cast<size_t>(to));
  const double scale = double(from) / double(to);
  for (int32_t i = 0; i < to; ++i) {
    // Texel centres lie at half positions, hence the two 0.5 shifts. From 5 to 2 the scale is 2.5
    // and the centres are 0.75 and 3.25: texels 0 and 1 at weight 192, then 3 and 4 at weight 64.
    const double centre = (i + 0.5) * scale - 0.5;
    const double floor = std::floor(centre);
    const int32_t first = std::clamp(int32_t(floor), 0, from - 1);
    // A side of 1 has no second texel; the clamp makes both taps texel 0.
    const int32_t second = std::clamp(int32_t(floor) + 1, 0, from - 1);
    // A fraction just under 1 can round to 256, at which lerp8 returns exactly the second texel.
    out[size_t(i)] = {first, second, int32_t(std::floor((centre - floor) * 256 + 0.5))};
  }
  return out;
}

}  // namespace

std::vector<uint8_t> mip_level_down(const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t channels) {
  if (width <= 0 || height <= 0 || channels <= 0) return {};
  const int32_t w = std::max(1, width / 2);
  const int32_t h = std::max(1, height / 2);
  const std::vector<Tap> across = taps(width, w);
  const std::vector<Tap> down = taps(height, h);
  const size_t stride = size_t(width) * size_t(channels);
  std::vector<uint8_t> out(size_t(w) * size_t(h) * size_t(channels));
  uint8_t* to = out.data();
  for (const Tap& y : down) {
    const uint8_t* row0 = pixels + size_t(y.first) * stride;
    const uint8_t* row1 = pixels + size_t(y.second) * stride;
    for (const Tap& x : across) {
      const size_t a = size_t(x.first) * size_t(channels);
      const size_t b = size_t(x.second) * size_t(channels);
      for (int32_t c = 0; c < channels; ++c) {
        // Each row is rounded to whole values before the rows are blended, so the order shows: 0,
        // 1 over 0, 0 gives 1 and 0, then 1.
        const int32_t top = lerp8(row0[a + c], row0[b + c], x.weight);
        const int32_t bottom = lerp8(row1[a + c], row1[b + c], x.weight);
        *to++ = uint8_t(lerp8(top, bottom, y.weight));
      }
    }
  }
  return out;
}

void texture_image_with_mipmaps(GLint internal_format, GLenum source_format, int32_t width,
                                int32_t height, int32_t channels, const uint8_t* pixels) {
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, source_format, GL_UNSIGNED_BYTE,
               pixels);
  std::vector<uint8_t> level;
  const uint8_t* from = pixels;
  // A side that reaches 1 stays there while the other keeps halving: 5 x 2, 2 x 1, 1 x 1.
  for (GLint i = 1; width > 1 || height > 1; ++i) {
    // From the second pass on, `from` points into `level`, so the result needs its own buffer
    // until the reading is done.
    std::vector<uint8_t> next = mip_level_down(from, width, height, channels);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    level = std::move(next);
    from = level.data();
    glTexImage2D(GL_TEXTURE_2D, i, internal_format, width, height, 0, source_format,
                 GL_UNSIGNED_BYTE, from);
  }
}

}  // namespace zarvo::content
