#include "render/glow_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo::render {

namespace {

// The weights of the glow programs' taps: the centre, then the pairs at one to six spacings.
constexpr float kCentreWeight = 0.22f;
constexpr float kTapWeights[6] = {0.17f, 0.12f, 0.08f, 0.05f, 0.02f, 0.01f};

// A bilinear lookup at texel-space position `u` (texel centres at i + 0.5) in fixed point with
// eight fraction bits, as the rasteriser forms it: the first texel and the next one's weight.
struct Lookup {
  int32_t texel, weight;  // weight 0 to 255, of 256
};
Lookup lookup(float u) {
  const int32_t fixed = static_cast<int32_t>(std::floor(u * 256.0f)) - 128;
  return {fixed >> 8, fixed & 255};
}

// The 8-bit linear blend of two texels.
int32_t blend(int32_t a, int32_t b, int32_t weight) {
  return a + (((b - a) * weight) >> 8);
}

// The furthest texel a tap may blend; a spacing that reaches further is not the glow's.
constexpr int32_t kMaxReach = 64;

// The blur as one kernel: every pixel's taps sit at the same fractions of a texel, so the
// twelve bilinear lookups and the centre fold into weights of the texels from `low` to `high`
// around it, in 16-bit fixed point.
struct Kernel {
  int32_t low = 0, high = 0;
  int32_t weights[2 * kMaxReach + 2] = {};
  int32_t at(int32_t d) const { return weights[d + kMaxReach]; }
};

Kernel kernel_of(float spacing) {
  float w[2 * kMaxReach + 2] = {};
  float* w0 = w + kMaxReach;
  w0[0] = kCentreWeight;
  Kernel k;
  for (int tap = 0; tap < 12; ++tap) {
    const float offset = static_cast<float>(tap < 6 ? tap + 1 : -(tap - 5)) * spacing;
    const Lookup l = lookup(0.5f + offset);
    const int32_t texel = l.texel;
    if (texel < -kMaxReach || texel + 1 > kMaxReach) continue;
    const float next = static_cast<float>(l.weight) / 256.0f;
    w0[texel] += kTapWeights[tap % 6] * (1 - next);
    w0[texel + 1] += kTapWeights[tap % 6] * next;
    k.low = std::min(k.low, texel);
    k.high = std::max(k.high, texel + 1);
  }
  for (int32_t d = k.low; d <= k.high; ++d) {
    k.weights[d + kMaxReach] = static_cast<int32_t>(std::lround(w0[d] * 65536.0f));
  }
  return k;
}

uint8_t store(int32_t sum) {
  return static_cast<uint8_t>(std::min((sum + 32768) >> 16, 255));
}

// The first and one past the last texel of a row that are not 0; first == end when none is.
struct Span {
  int32_t first = 0, end = 0;
  bool empty() const { return first >= end; }
};
Span span_of(const uint8_t* row, int32_t width) {
  int32_t first = 0, end = width;
  while (first < width && row[first] == 0) ++first;
  if (first == width) return {};
  while (row[end - 1] == 0) --end;
  return {first, end};
}

// dst[x] for x from x0 to x1 (exclusive): the sum of the kernel's weight d times line(d)[x]
// over its texels d, where line(d) is null for a line of zeros.
template <typename Line>
void add_lines(const Kernel& k, int32_t x0, int32_t x1, const Line& line, int32_t* sum,
               uint8_t* dst) {
  const int32_t n = x1 - x0;
  int32_t* acc = sum + x0;
  std::memset(acc, 0, sizeof(int32_t) * static_cast<size_t>(n));
  for (int32_t d = k.low; d <= k.high; ++d) {
    const auto* src = line(d);
    if (src == nullptr) continue;
    src += x0;
    const int32_t kd = k.at(d);
    for (int32_t i = 0; i < n; ++i) acc[i] += kd * static_cast<int32_t>(src[i]);
  }
  for (int32_t i = 0; i < n; ++i) dst[x0 + i] = store(acc[i]);
}

}  // namespace

void glow_mask_shrink(const uint8_t* rgba, int32_t width, int32_t height, int32_t ds,
                      int32_t out_width, int32_t out_height, GlowMask& out) {
  out.width = out_width;
  out.height = out_height;
  out.texels.resize(static_cast<size_t>(out_width) * static_cast<size_t>(out_height));
  if (width <= 0 || height <= 0) {
    std::fill(out.texels.begin(), out.texels.end(), 0);
    return;
  }
  // Along each axis every output texel's two source texels, clamped, and the weight of the
  // second; the same for every row (or column).
  struct Pair {
    int32_t first, second, weight;
  };
  const auto pairs = [ds](int32_t count, int32_t size, std::vector<Pair>& into) {
    into.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const Lookup l = lookup((static_cast<float>(i) + 0.5f) * static_cast<float>(ds));
      into[static_cast<size_t>(i)] = {std::clamp(l.texel, 0, size - 1),
                                      std::clamp(l.texel + 1, 0, size - 1), l.weight};
    }
  };
  thread_local std::vector<Pair> across, down;
  pairs(out_width, width, across);
  pairs(out_height, height, down);
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < out_height; ++y) {
    const Pair& py = down[static_cast<size_t>(y)];
    const uint8_t* low = rgba + static_cast<size_t>(py.first) * row_bytes + 3;
    const uint8_t* high = rgba + static_cast<size_t>(py.second) * row_bytes + 3;
    uint8_t* dst = out.texels.data() + static_cast<size_t>(y) * static_cast<size_t>(out_width);
    for (int32_t x = 0; x < out_width; ++x) {
      const Pair& px = across[static_cast<size_t>(x)];
      const size_t a = static_cast<size_t>(px.first) * 4, b = static_cast<size_t>(px.second) * 4;
      const int32_t bottom = blend(low[a], low[b], px.weight);
      const int32_t top = blend(high[a], high[b], px.weight);
      dst[x] = static_cast<uint8_t>(blend(bottom, top, py.weight));
    }
  }
}

void glow_mask_blur(const GlowMask& in, bool vertical, float spacing, GlowMask& out) {
  const int32_t width = in.width, height = in.height;
  out.width = width;
  out.height = height;
  out.texels.assign(in.texels.size(), 0);
  if (width <= 0 || height <= 0) return;
  const Kernel k = kernel_of(spacing);
  const size_t w = static_cast<size_t>(width);
  const auto row = [&](int32_t y) { return in.texels.data() + static_cast<size_t>(y) * w; };
  // Each output line adds whole shifted lines of texels, so that the inner loops run along
  // memory; only the part of a line that the mask's texels reach is worked.
  thread_local std::vector<int32_t> sum, line;
  thread_local std::vector<Span> spans;
  sum.resize(w);
  if (!vertical) {
    // A row with its border: clamped before the start, 0 past the end.
    line.assign(static_cast<size_t>(width + k.high - k.low), 0);
    int32_t* l = line.data() - k.low;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* src = row(y);
      const Span s = span_of(src, width);
      if (s.empty()) continue;
      for (int32_t i = k.low; i < 0; ++i) l[i] = src[0];
      for (int32_t i = 0; i < width; ++i) l[i] = src[i];
      const int32_t x0 = std::max(s.first - k.high, 0), x1 = std::min(s.end - k.low, width);
      add_lines(
          k, x0, x1, [&](int32_t d) { return l + d; }, sum.data(),
          out.texels.data() + static_cast<size_t>(y) * w);
    }
    return;
  }
  spans.resize(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) spans[static_cast<size_t>(y)] = span_of(row(y), width);
  for (int32_t y = 0; y < height; ++y) {
    // The rows this one blends, below the first clamped to it, past the last 0.
    Span reach{width, 0};
    for (int32_t d = k.low; d <= k.high; ++d) {
      const int32_t from = std::max(y + d, 0);
      if (from >= height) break;
      const Span s = spans[static_cast<size_t>(from)];
      if (s.empty()) continue;
      reach = {std::min(reach.first, s.first), std::max(reach.end, s.end)};
    }
    if (reach.empty()) continue;
    add_lines(
        k, reach.first, reach.end,
        [&](int32_t d) -> const uint8_t* {
          const int32_t from = std::max(y + d, 0);
          return from < height ? row(from) : nullptr;
        },
        sum.data(), out.texels.data() + static_cast<size_t>(y) * w);
  }
}

}  // namespace zarvo::render
