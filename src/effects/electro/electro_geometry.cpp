// Electro geometry: the surface and ribbon routines and their triangle lists.
#include "effects/electro/electro_geometry.h"

#include <cmath>

#include "content/envelope.h"
#include "core/demo_random.h"
#include "effects/electro/complex.h"

namespace zarvo::effects::electro {

namespace {

// One array per routine, shared by every slot that uses it (see ElectroRoutine).
ElectroVertex g_blob[kGridVertices];
ElectroVertex g_exp[kGridVertices];
ElectroVertex g_cos[kGridVertices];
ElectroVertex g_sin[kGridVertices];
ElectroVertex g_tan[kGridVertices];
ElectroVertex g_cot[kGridVertices];
ElectroVertex g_ring[kGridVertices];
ElectroVertex g_ribbon[kRibbonVertices];

constexpr float kGridStep = 0.025641026f;  // 1/39: 40 samples span a range end to end

bool reversed(const content::EffectInstance& slot) {
  return slot.param[7].as_int() != 0;
}

// Pattern time T: seconds x `forward`, or x `backward` for a reversed slot.
float pattern_time(const content::EffectInstance& slot, int32_t time_ms, float forward,
                   float backward) {
  const float seconds = static_cast<float>(time_ms) * 0.001f;
  return seconds * (reversed(slot) ? backward : forward);
}
float surface_time(const content::EffectInstance& slot, int32_t time_ms) {
  return pattern_time(slot, time_ms, 0.2f, -0.33333334f);
}

// Which way the glow band runs: across v, glow_coord = (b, 0.4a); or across u, (0.4a, b).
enum class Band { across_v, across_u };

// The walk every surface shares: 40 rows from u0 by du/39, each of 40 vertices from v0 by dv/39;
// `shape.row(u)` computes what a row shares, `shape.vertex(v, position)` the position. a and b
// are u and v rescaled to -1 .. 1 over their ranges.
template <class Shape>
const ElectroVertex* grid_walk(ElectroVertex* out, const content::EffectInstance& slot, float T,
                               Band band, Shape& shape) {
  const float u0 = slot.param[20].as_float(), du = slot.param[21].as_float();
  const float v0 = slot.param[22].as_float(), dv = slot.param[23].as_float();
  const float su = du * kGridStep, sv = dv * kGridStep;
  const float drift = T * 0.8f * 1.82f;  // rounded to single precision before the subtraction
  const float depth = T * 0.8f;
  float u = u0;
  for (int row = 0; row < kGridSide; ++row) {
    shape.row(u);
    const float a = (u - u0) / du * 2 - 1;
    float v = v0;
    for (int col = 0; col < kGridSide; ++col) {
      ElectroVertex& o = out[row * kGridSide + col];
      shape.vertex(v, o.position);
      const float b = (v - v0) / dv * 2 - 1;
      o.turbulence_coord[0] = a;
      o.turbulence_coord[1] = drift - std::fabs(b);
      o.turbulence_coord[2] = depth;
      if (band == Band::across_v) {
        o.glow_coord[0] = b;
        o.glow_coord[1] = a * 0.4f;
      } else {
        o.glow_coord[0] = a * 0.4f;
        o.glow_coord[1] = b;
      }
      v += sv;
    }
    u += su;
  }
  return out;
}

// A unit sphere whose radius ripples: r = 1 + 0.5 w sin(6v) cos(4u + w).
struct BlobShape {
  float w;
  float cu = 0, su = 0, c4 = 0;
  void row(float u) {
    cu = std::cos(u);
    su = std::sin(u);
    c4 = std::cos(4 * u + w);
  }
  void vertex(float v, float* p) const {
    const float r = std::sin(6 * v) * w * c4 * 0.5f + 1;
    const float cv = std::cos(v);
    p[0] = cu * cv * r;
    p[1] = su * cv * r;
    p[2] = std::sin(v) * r;
  }
};

// The five complex surfaces: f(u, v) gives x and z, the height is 0.3 sin(20T + v) cos(20T + u).
template <class F>
struct ComplexShape {
  float T;
  F f;
  float u = 0, cw = 0;
  void row(float row_u) {
    u = row_u;
    cw = std::cos(20 * T + u);
  }
  void vertex(float v, float* p) const {
    const Complex z = f(u, v, T);
    p[0] = z.re;
    p[1] = std::sin(20 * T + v) * cw * 0.3f;
    p[2] = z.im;
  }
};

template <class F>
const ElectroVertex* complex_surface(ElectroVertex* out, const content::EffectInstance& slot,
                                     int32_t time_ms, F f) {
  ComplexShape<F> shape{surface_time(slot, time_ms), f};
  return grid_walk(out, slot, shape.T, Band::across_u, shape);
}

// A ring of radius rho(u) = 1 + 0.5 cos(3u (0.1w + 0.5)) at height 0.5 sin 4u, turning with T.
struct RingShape {
  float T, w;
  float u = 0, s4 = 0, rho = 0;
  void row(float row_u) {
    u = row_u;
    s4 = std::sin(4 * u);
    rho = std::cos(u * (0.1f * w + 0.5f) * 3) * 0.5f + 1;
  }
  void vertex(float v, float* p) const {
    const float phi = (u + T) + v;
    p[0] = std::cos(phi) * rho;
    p[1] = 0.5f * s4;
    p[2] = std::sin(phi) * rho;
  }
};

struct Vec3 {
  float x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(float s, Vec3 a) {
  return {s * a.x, s * a.y, s * a.z};
}
Vec3 operator/(Vec3 a, float s) {
  return {a.x / s, a.y / s, a.z / s};
}
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of length 0 stays 0 (a null that does not move has no tangent: its ribbon has no
// width) rather than becoming NaN.
Vec3 normalise(Vec3 a) {
  const float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  if (len == 0) return a;
  return {a.x / len, a.y / len, a.z / len};
}

// The null's position at `seconds`, turned to the drawing's axes: (-x, y, -z).
Vec3 path_at(const content::EffectInstance& slot, float seconds) {
  return {-content::envelope_evaluate(slot.channels[0], seconds),
          content::envelope_evaluate(slot.channels[1], seconds),
          -content::envelope_evaluate(slot.channels[2], seconds)};
}

void store(ElectroVertex& o, Vec3 p, float turb_s, float turb_t, float turb_r, float glow_s,
           float glow_t) {
  o.position[0] = p.x;
  o.position[1] = p.y;
  o.position[2] = p.z;
  o.turbulence_coord[0] = turb_s;
  o.turbulence_coord[1] = turb_t;
  o.turbulence_coord[2] = turb_r;
  o.glow_coord[0] = glow_s;
  o.glow_coord[1] = glow_t;
}

}  // namespace

const ElectroVertex* grid_blob(const content::EffectInstance& slot, int32_t time_ms, const float*) {
  const float T = surface_time(slot, time_ms);
  BlobShape shape{reversed(slot) ? 0.2f : std::sin(4 * T)};
  return grid_walk(g_blob, slot, T, Band::across_v, shape);
}

const ElectroVertex* grid_exp(const content::EffectInstance& slot, int32_t time_ms, const float*) {
  const float T = surface_time(slot, time_ms);
  ComplexShape shape{T, [](float u, float v, float t) { return complex_exp({v, u + t}); }};
  return grid_walk(g_exp, slot, T, Band::across_v, shape);
}

const ElectroVertex* grid_cos(const content::EffectInstance& slot, int32_t time_ms, const float*) {
  return complex_surface(g_cos, slot, time_ms, [](float u, float v, float t) {
    return complex_cos({10 * t + v, u});
  });
}

const ElectroVertex* grid_sin(const content::EffectInstance& slot, int32_t time_ms, const float*) {
  return complex_surface(g_sin, slot, time_ms, [](float u, float v, float t) {
    return complex_sin({10 * t + v, u});
  });
}

const ElectroVertex* grid_tan(const content::EffectInstance& slot, int32_t time_ms, const float*) {
  return complex_surface(g_tan, slot, time_ms, [](float u, float v, float t) {
    return complex_tan({u + t, v});
  });
}

const ElectroVertex* grid_cot(const content::EffectInstance& slot, int32_t time_ms, const float*) {
  return complex_surface(g_cot, slot, time_ms, [](float u, float v, float t) {
    return complex_cot({u + t, v});
  });
}

const ElectroVertex* grid_ring(const content::EffectInstance& slot, int32_t time_ms, const float*) {
  const float T = pattern_time(slot, time_ms, 0.5f, -0.5f);
  RingShape shape{T, reversed(slot) ? 0.2f : std::sin(T)};
  return grid_walk(g_ring, slot, T, Band::across_v, shape);
}

const ElectroVertex* ribbon_path(const content::EffectInstance& slot, int32_t time_ms,
                                 const float* camera) {
  // Later users in the same frame see the reseeded sequence; nothing is drawn here.
  core::demo_srand(0);
  const float span = slot.param[21].as_float() * 0.005291005f;  // 1/189 of the time span
  const float T = pattern_time(slot, time_ms, 0.71428573f, -0.71428573f);
  const float drift = T * 0.8f * 1.82f;
  const float depth = T * 0.8f;
  float s = slot.param[20].as_float();
  for (int k = 0; k < kRibbonSamples; ++k) {
    const int n = kRibbonSamples - k;
    const Vec3 p = path_at(slot, s + T);
    const Vec3 ahead = path_at(slot, s + T + span);
    const Vec3 tangent = normalise((p - ahead) / span);
    const Vec3 view = camera != nullptr
                          ? normalise({p.x + camera[0], p.y - camera[1], p.z + camera[2]})
                          : Vec3{0, 1, 1};
    // Narrow at both ends: from 0 up to 1 over the first ten samples, down to 1/9 at the last.
    float w = 1;
    if (n >= 181) {
      w = static_cast<float>(k) * 0.11111111f;
    } else if (n <= 9) {
      w = static_cast<float>(n) * 0.11111111f;
    }
    const Vec3 side = w * cross(tangent, view);
    const float turb_s = static_cast<float>(k) * 0.01058201f - 1;
    const float glow_t = static_cast<float>(k) * 0.0042328043f - 1;
    ElectroVertex* o = &g_ribbon[k * 3];
    store(o[0], p - side, turb_s, drift - 1.1f, depth, -1.1f, glow_t);
    store(o[1], p, turb_s, drift, depth, 0, glow_t);
    store(o[2], p + side, turb_s, drift - 1.1f, depth, 1.1f, glow_t);
    s += span;
  }
  return g_ribbon;
}

void grid_indices(std::span<uint16_t, kGridIndices> out, bool pole_gap) {
  size_t i = 0;
  for (int j = 0; j < kGridSide - 1; ++j) {
    for (int k = 0; k < kGridSide - 1; ++k) {
      const auto a = static_cast<uint16_t>(j * kGridSide + k);
      if (pole_gap && k >= 18 && k <= 21) {
        const auto first = static_cast<uint16_t>(j * kGridSide);
        for (int n = 0; n < 6; ++n) out[i++] = first;
        continue;
      }
      const uint16_t quad[6] = {a,
                                static_cast<uint16_t>(a + 1),
                                static_cast<uint16_t>(a + kGridSide + 1),
                                static_cast<uint16_t>(a + kGridSide + 1),
                                static_cast<uint16_t>(a + kGridSide),
                                a};
      for (uint16_t q : quad) out[i++] = q;
    }
  }
}

void ribbon_indices(std::span<uint16_t, kRibbonIndices> out) {
  size_t i = 0;
  for (int h = 0; h < kRibbonSamples - 1; ++h) {
    for (int l = 0; l < 2; ++l) {
      const auto t = static_cast<uint16_t>(3 * h + l);
      const uint16_t pair[6] = {t,
                                static_cast<uint16_t>(t + 1),
                                static_cast<uint16_t>(t + 4),
                                static_cast<uint16_t>(t + 4),
                                static_cast<uint16_t>(t + 3),
                                t};
      for (uint16_t q : pair) out[i++] = q;
    }
  }
}

}  // namespace zarvo::effects::electro
