// Gradient noise tables and the noise functions that read them.
#include "procedural/noise.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/demo_random.h"

namespace zarvo::procedural {

namespace {

NoiseTables g_tables{};

// One random component: (r mod 8192 - 4096) / 4096, in [-1, 1).
float random_component() {
  return static_cast<float>(core::demo_rand() % 8192 - 4096) * 0.000244140625f;
}

// The cell of one coordinate: corners b0 and b1 on the lattice, offsets r0 from b0 and r1 from b1.
struct Lattice {
  int32_t b0, b1;
  float r0, r1;
};

Lattice lattice(float c) {
  float t = c + kNoiseOffset;
  // Outside the range of an int32 (or NaN) the cell number means nothing; converting it would be
  // undefined, so such a coordinate is taken as 0.
  if (!(t > -2.0e9f && t < 2.0e9f)) t = 0;
  const int32_t n = static_cast<int32_t>(t);
  Lattice l;
  l.b0 = n & kNoiseLatticeMask;
  l.b1 = (l.b0 + 1) & kNoiseLatticeMask;
  l.r0 = t - static_cast<float>(n);
  l.r1 = l.r0 - 1.0f;
  return l;
}

float s_curve(float r) {
  return r * r * (3.0f - 2.0f * r);
}

float lerp(float s, float a, float b) {
  return a + s * (b - a);
}

float at2(const float* g, float rx, float ry) {
  return rx * g[0] + ry * g[1];
}

float at3(const float* g, float rx, float ry, float rz) {
  return rx * g[0] + ry * g[1] + rz * g[2];
}

}  // namespace

const NoiseTables& noise_tables() {
  return g_tables;
}

void noise_reset() {
  std::memset(&g_tables, 0, sizeof g_tables);
}

void noise_init() {
  NoiseTables& t = g_tables;
  for (int i = 0; i < kNoiseTableSize; ++i) {
    t.permutation[i] = i;
    random_component();  // drawn and discarded: the table of one-dimensional noise is not kept
    float* g2 = t.gradient2[i];
    for (int k = 0; k < 2; ++k) g2[k] = random_component();
    // A zero draw has no direction; it stays zero (its corner then adds nothing).
    const float length = std::sqrt(g2[0] * g2[0] + g2[1] * g2[1]);
    if (length > 0) {
      g2[0] /= length;
      g2[1] /= length;
    }
    float* g3 = t.gradient3[i];
    for (int k = 0; k < 3; ++k) g3[k] = random_component();
    const float squared = g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2];
    if (squared > 0) {
      for (int k = 0; k < 3; ++k) g3[k] /= squared;
    }
  }
  for (int i = kNoiseTableSize - 1; i > 0; --i) {
    const int k = core::demo_rand() % kNoiseTableSize;
    std::swap(t.permutation[i], t.permutation[k]);
  }
  for (int i = 0; i < kNoiseTableSize + 2; ++i) {
    const int copy = kNoiseTableSize + i;
    t.permutation[copy] = t.permutation[i];
    std::memcpy(t.gradient2[copy], t.gradient2[i], sizeof t.gradient2[i]);
    std::memcpy(t.gradient3[copy], t.gradient3[i], sizeof t.gradient3[i]);
  }
}

float noise2(float x, float y) {
  const NoiseTables& t = g_tables;
  const Lattice lx = lattice(x), ly = lattice(y);
  const int32_t i = t.permutation[lx.b0];
  const int32_t j = t.permutation[lx.b1];
  const int32_t b00 = t.permutation[i + ly.b0];
  const int32_t b10 = t.permutation[j + ly.b0];
  const int32_t b01 = t.permutation[i + ly.b1];
  const int32_t b11 = t.permutation[j + ly.b1];
  const float sx = s_curve(lx.r0);
  const float sy = s_curve(ly.r0);
  const float a =
      lerp(sx, at2(t.gradient2[b00], lx.r0, ly.r0), at2(t.gradient2[b10], lx.r1, ly.r0));
  const float b =
      lerp(sx, at2(t.gradient2[b01], lx.r0, ly.r1), at2(t.gradient2[b11], lx.r1, ly.r1));
  return lerp(sy, a, b);
}

float noise3(float x, float y, float z) {
  const NoiseTables& t = g_tables;
  const Lattice lx = lattice(x), ly = lattice(y), lz = lattice(z);
  const int32_t i = t.permutation[lx.b0];
  const int32_t j = t.permutation[lx.b1];
  const int32_t b00 = t.permutation[i + ly.b0];
  const int32_t b10 = t.permutation[j + ly.b0];
  const int32_t b01 = t.permutation[i + ly.b1];
  const int32_t b11 = t.permutation[j + ly.b1];
  const float sx = s_curve(lx.r0);
  const float sy = s_curve(ly.r0);
  const float sz = s_curve(lz.r0);
  // One z plane of the cell: along x, then along y, as noise2 does.
  auto plane = [&](int32_t bz, float rz) {
    const float a = lerp(sx, at3(t.gradient3[b00 + bz], lx.r0, ly.r0, rz),
                         at3(t.gradient3[b10 + bz], lx.r1, ly.r0, rz));
    const float b = lerp(sx, at3(t.gradient3[b01 + bz], lx.r0, ly.r1, rz),
                         at3(t.gradient3[b11 + bz], lx.r1, ly.r1, rz));
    return lerp(sy, a, b);
  };
  const float c = plane(lz.b0, lz.r0);
  const float d = plane(lz.b1, lz.r1);
  return lerp(sz, c, d);
}

float tile_noise2(float x, float y, float w, float h) {
  return (x * ((h - y) * noise2(x - w, y) + y * noise2(x - w, y - h)) +
          (w - x) * ((h - y) * noise2(x, y) + y * noise2(x, y - h))) /
         (w * h);
}

float tile_noise3(float x, float y, float z, float w, float h, float d) {
  float sum = 0;
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      for (int c = 0; c < 2; ++c) {
        const float weight = (a ? x : w - x) * (b ? y : h - y) * (c ? z : d - z);
        sum += weight * noise3(x - static_cast<float>(a) * w, y - static_cast<float>(b) * h,
                               z - static_cast<float>(c) * d);
      }
    }
  }
  return sum / (w * h * d);
}

float turbulence2(float x, float y, float w, float h, float frequency) {
  float sum = 0;
  float f = frequency;
  do {
    sum += tile_noise2(f * x, f * y, f * w, f * h) / f;
    f *= 0.5f;
  } while (f >= 1.0f);
  return sum;
}

float turbulence3(float x, float y, float z, float w, float h, float d, float frequency) {
  float sum = 0;
  float f = frequency;
  do {
    sum += tile_noise3(f * x, f * y, f * z, f * w, f * h, f * d) / f;
    f *= 0.5f;
  } while (f >= 1.0f);
  return sum;
}

}  // namespace zarvo::procedural
