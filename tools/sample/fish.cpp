// The sample's fish, whale, wave ball and wave box, and their skins.
#include "tools/sample/fish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace zarvo::tools::sample {

namespace {

namespace lw = lightwave;
using Vec3 = std::array<float, 3>;

constexpr float kPi = 3.14159265f;

Vec3 sub(Vec3 a, Vec3 b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 cross(Vec3 a, Vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(Vec3 a, Vec3 b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Points with their UVs, and triangles wound as LightWave winds them: clockwise seen from
// outside, (b - a) x (c - a) pointing out.
class Mesh {
 public:
  Mesh() { o_.uv_maps.push_back({}); }

  uint32_t point(Vec3 p, float u, float v) {
    const auto index = uint32_t(o_.points.size());
    o_.points.push_back(p);
    o_.uv_maps[0].entries.push_back({index, u, v});
    return index;
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const auto& p = o_.points;
    if (dot(cross(sub(p[b], p[a]), sub(p[c], p[a])), outward) < 0) std::swap(b, c);
    o_.triangles.push_back({{a, b, c}, 0});
  }
  // A (cols + 1) x (rows + 1) lattice of at(s, t), s and t in [0, 1], with uv(s, t, point),
  // facing outward(s, t, point).
  void lattice(int cols, int rows, const std::function<Vec3(float, float)>& at,
               const std::function<std::array<float, 2>(float, float, Vec3)>& uv,
               const std::function<Vec3(float, float, Vec3)>& outward) {
    const auto base = uint32_t(o_.points.size());
    for (int j = 0; j <= rows; ++j) {
      for (int i = 0; i <= cols; ++i) {
        const float s = float(i) / float(cols), t = float(j) / float(rows);
        const Vec3 p = at(s, t);
        const auto c = uv(s, t, p);
        point(p, c[0], c[1]);
      }
    }
    auto index = [&](int i, int j) { return base + uint32_t(j * (cols + 1) + i); };
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < cols; ++i) {
        const float s = (float(i) + 0.5f) / float(cols), t = (float(j) + 0.5f) / float(rows);
        const Vec3 out = outward(s, t, at(s, t));
        triangle(index(i, j), index(i + 1, j), index(i + 1, j + 1), out);
        triangle(index(i, j), index(i + 1, j + 1), index(i, j + 1), out);
      }
    }
  }
  // Both faces of a thin fin: the lattice twice, `gap` apart along `side`.
  void fin(int cols, int rows, const std::function<Vec3(float, float)>& at,
           const std::function<std::array<float, 2>(float, float, Vec3)>& uv, Vec3 side,
           float gap) {
    for (float sign : {1.0f, -1.0f}) {
      const Vec3 out = {side[0] * sign, side[1] * sign, side[2] * sign};
      lattice(
          cols, rows,
          [&](float s, float t) {
            const Vec3 p = at(s, t);
            return Vec3{p[0] + out[0] * gap, p[1] + out[1] * gap, p[2] + out[2] * gap};
          },
          uv, [out](float, float, Vec3) { return out; });
    }
  }
  lw::LwoObjectDesc finish(float smoothing) {
    lw::LwoSurfaceDesc surface;
    surface.smoothing_angle = smoothing;
    o_.surfaces = {surface};
    return std::move(o_);
  }

 private:
  lw::LwoObjectDesc o_;
};

// Thickness along a body, 0 at the nose (s = 0), greatest near a third, a thin stalk at s = 1.
float profile(float s) {
  return 2.7f * std::sqrt(s) * std::pow(1 - s, 1.2f) + 0.1f * s;
}

// A superellipse: round at squareness 0, boxy towards 1.
float shaped(float c, float squareness) {
  const float e = 1 - 0.8f * squareness;
  return std::copysign(std::pow(std::fabs(c), e), c);
}

// A closed body from the nose at x = 0 to a capped stalk at x = end, of half-height height x
// profile and half-width width x profile; u = x x u_per_x, v = 1 on the back, 0 on the belly.
void body(Mesh& m, float end, float height, float width, float squareness, int rings, int sides,
          float u_per_x) {
  const uint32_t nose = m.point({0, 0, 0}, 0, 0.5f);
  std::vector<uint32_t> previous;
  for (int i = 1; i <= rings; ++i) {
    const float s = float(i) / float(rings);
    const float x = end * s, f = profile(s);
    std::vector<uint32_t> ring;
    for (int k = 0; k < sides; ++k) {
      const float a = 2 * kPi * float(k) / float(sides);
      const float y = height * f * shaped(std::cos(a), squareness);
      const float z = width * f * shaped(std::sin(a), squareness);
      ring.push_back(m.point({x, y, z}, x * u_per_x, 0.5f + 0.5f * std::cos(a)));
    }
    for (int k = 0; k < sides; ++k) {
      const int n = (k + 1) % sides;
      const float a = 2 * kPi * (float(k) + 0.5f) / float(sides);
      const Vec3 out = {0, std::cos(a), std::sin(a)};
      if (previous.empty()) {
        m.triangle(nose, ring[size_t(k)], ring[size_t(n)], {-1, out[1], out[2]});
      } else {
        m.triangle(previous[size_t(k)], ring[size_t(k)], ring[size_t(n)], out);
        m.triangle(previous[size_t(k)], ring[size_t(n)], previous[size_t(n)], out);
      }
    }
    previous = ring;
  }
  const uint32_t stalk = m.point({end * 1.02f, 0, 0}, end * 1.02f * u_per_x, 0.5f);
  for (int k = 0; k < sides; ++k) {
    m.triangle(previous[size_t(k)], previous[size_t((k + 1) % sides)], stalk, {1, 0, 0});
  }
}

// One RGB picture from a function of (u, v) in [0, 1], v = 1 on the top row.
template <class F>
Picture paint(int size, F colour) {
  Picture p;
  p.width = p.height = size;
  p.channels = 3;
  p.pixels.reserve(size_t(size * size * 3));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::array<float, 3> c =
          colour((float(x) + 0.5f) / float(size), 1 - (float(y) + 0.5f) / float(size));
      for (float channel : c) {
        p.pixels.push_back(uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255 + 0.5f));
      }
    }
  }
  return p;
}

float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

lw::LwoObjectDesc fish(const FishShape& f) {
  Mesh m;
  const float l = f.length;
  const float stalk = 0.84f * l;
  body(m, stalk, f.height, f.width, f.squareness, f.rings, f.sides, 1 / l);
  auto along = [l](float, float, Vec3 p) { return std::array<float, 2>{p[0] / l, 0.5f}; };

  // Fins as fine as the body: a coarse fish (for big schools) gets coarse fins.
  const int fin = f.rings >= 10 ? 4 : f.rings >= 7 ? 2 : 1;
  // The tail: forked, its middle shorter than its tips.
  m.fin(
      fin, fin,
      [=](float s, float t) {
        const float across = 2 * t - 1;
        const float x = l * (0.8f + 0.2f * s * (0.55f + 0.45f * std::fabs(across)));
        return Vec3{x, across * f.tail * (0.15f + 0.85f * s), 0};
      },
      along, {0, 0, 1}, 0.003f * l);
  if (f.dorsal > 0) {
    m.fin(
        fin, std::max(1, fin / 2),
        [=](float s, float t) {
          const float x = l * (0.3f + 0.25f * s + 0.1f * t * t);
          const float top = f.height * profile(x / stalk) * 0.9f;
          return Vec3{x, top + t * f.dorsal * std::sin(kPi * s), 0};
        },
        along, {0, 0, 1}, 0.003f * l);
  }
  if (f.fins > 0) {
    for (float side : {1.0f, -1.0f}) {
      m.fin(
          2, 1,
          [=](float s, float t) {
            const float x = l * 0.24f + s * f.fins * (0.4f + 0.6f * t);
            const float root = f.width * profile(x / stalk) * 0.8f;
            return Vec3{x + t * f.fins * 0.3f, -f.height * 0.3f - t * f.fins * 0.5f,
                        side * (root + t * f.fins)};
          },
          along, {0, 1, 0}, 0.002f * l);
    }
  }
  return m.finish(1.0f);
}

lw::LwoObjectDesc whale(float length) {
  Mesh m;
  constexpr float kU = 2.6f;  // u at the tail
  const float stalk = 0.86f * length;
  body(m, stalk, 0.13f * length, 0.12f * length, 0.1f, 16, 16, kU / length);
  m.fin(
      4, 4,
      [=](float s, float t) {
        const float across = 2 * t - 1;
        const float x = length * (0.84f + 0.16f * s * (0.7f + 0.3f * std::fabs(across)));
        return Vec3{x, 0, across * length * 0.17f * (0.2f + 0.8f * s)};
      },
      [=](float, float, Vec3 p) {
        return std::array<float, 2>{p[0] * kU / length, 0.5f};
      },
      {0, 1, 0}, 0.004f * length);
  // Flippers, down and back from the chest.
  for (float side : {1.0f, -1.0f}) {
    m.fin(
        2, 2,
        [=](float s, float t) {
          const float x = length * (0.22f + 0.1f * s + 0.12f * t);
          return Vec3{x, -length * (0.05f + 0.06f * t),
                      side * length * (0.09f * profile(x / stalk) + 0.18f * t)};
        },
        [=](float, float, Vec3 p) {
          return std::array<float, 2>{p[0] * kU / length, 0.2f};
        },
        {0, 1, 0}, 0.004f * length);
  }
  return m.finish(1.0f);
}

lw::LwoObjectDesc wave_ball(float radius) {
  Mesh m;
  m.lattice(
      32, 16,
      [radius](float s, float t) {
        const float a = 2 * kPi * s, e = kPi * (t - 0.5f);
        return Vec3{radius * std::cos(e) * std::cos(a), radius * std::sin(e),
                    radius * std::cos(e) * std::sin(a)};
      },
      [radius](float, float t, Vec3 p) {
        return std::array<float, 2>{p[0] / radius + 1, t};
      },
      [](float, float, Vec3 p) { return p; });
  return m.finish(1.2f);
}

lw::LwoObjectDesc wave_box(float size) {
  Mesh m;
  const float h = size / 2;
  // Each face: a grid over two axes at +-h on the third.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      Vec3 out = {0, 0, 0};
      out[size_t(axis)] = sign;
      m.lattice(
          10, 10,
          [=](float s, float t) {
            Vec3 p;
            p[size_t(axis)] = sign * h;
            p[size_t(a)] = (s - 0.5f) * size;
            p[size_t(b)] = (t - 0.5f) * size;
            return p;
          },
          [=](float s, float t, Vec3 p) {
            return std::array<float, 2>{(p[0] / size + 0.5f) * 2, axis == 1 ? t : s};
          },
          [out](float, float, Vec3) { return out; });
    }
  }
  return m.finish(0.2f);
}

Picture fish_skin(int size) {
  return paint(size, [](float u, float v) -> std::array<float, 3> {
    // Belly pale, back dark, a bright line along the side, darker bars across the back.
    const float back = smoothstep(0.45f, 0.9f, v);
    const float line = std::exp(-std::pow((v - 0.6f) / 0.03f, 2.0f));
    const float bars = back * 0.25f * (0.5f + 0.5f * std::sin(u * 40));
    float shade = 1 - 0.65f * back - bars + 0.35f * line;
    // Gill edge and eye near the nose.
    shade -= 0.25f * std::exp(-std::pow((u - 0.16f) / 0.008f, 2.0f)) * (v > 0.3f && v < 0.8f);
    const float eye = std::hypot((u - 0.06f) * 2.5f, v - 0.66f);
    if (eye < 0.05f) shade = eye < 0.03f ? 0.05f : 1.1f;
    return {shade * 0.95f, shade * 0.98f, shade};
  });
}

Picture whale_skin(int size) {
  return paint(size, [](float u, float v) -> std::array<float, 3> {
    const float back = smoothstep(0.35f, 0.7f, v);
    // Throat grooves under the head, pale spots on the back.
    const float grooves = (v < 0.3f) * 0.15f * (0.5f + 0.5f * std::sin(v * 120));
    const float spots =
        back * 0.12f * std::pow(0.5f + 0.5f * std::sin(u * 53) * std::sin(v * 37), 4.0f);
    const float shade = 0.85f - 0.55f * back - grooves + spots;
    return {shade * 0.8f, shade * 0.88f, shade};
  });
}

Picture metal_plates(int size) {
  return paint(size, [](float u, float v) -> std::array<float, 3> {
    // Riveted plates, four by four.
    const float pu = u * 4 - std::floor(u * 4), pv = v * 4 - std::floor(v * 4);
    const float seam = std::min({pu, 1 - pu, pv, 1 - pv});
    float shade = 0.55f + 0.35f * smoothstep(0.0f, 0.06f, seam) + 0.06f * std::sin((u + v) * 90);
    const float rivet =
        std::min({std::hypot(pu - 0.1f, pv - 0.1f), std::hypot(pu - 0.9f, pv - 0.1f),
                  std::hypot(pu - 0.1f, pv - 0.9f), std::hypot(pu - 0.9f, pv - 0.9f)});
    if (rivet < 0.04f) shade = 0.95f;
    return {shade, shade * 0.97f, shade * 0.92f};
  });
}

Picture sand(int size) {
  return paint(size, [](float u, float v) -> std::array<float, 3> {
    // Ripples across the floor, bent a little; whole periods keep it tileable.
    const float bend = 0.08f * std::sin(2 * kPi * (2 * u + v));
    const float ripple = 0.5f + 0.5f * std::sin(2 * kPi * (6 * v + bend * 4));
    const float grain = 0.05f * std::sin(2 * kPi * 37 * u) * std::sin(2 * kPi * 41 * v);
    const float shade = 0.62f + 0.22f * ripple + grain;
    return {shade, shade * 0.93f, shade * 0.78f};
  });
}

Picture rock(int size) {
  return paint(size, [](float u, float v) -> std::array<float, 3> {
    float n = 0, amplitude = 0.5f;
    for (int octave = 1; octave <= 4; ++octave) {
      const float f = 2 * kPi * float(1 << octave);
      n += amplitude * std::sin(f * u + 1.3f * float(octave)) *
           std::sin(f * v + 0.7f * float(octave));
      amplitude *= 0.5f;
    }
    const float shade = 0.45f + 0.35f * n;
    return {shade * 0.9f, shade, shade * 0.95f};
  });
}

}  // namespace zarvo::tools::sample
