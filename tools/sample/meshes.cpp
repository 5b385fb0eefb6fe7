// The sample demo's shapes.
#include "tools/sample/meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "content/lwo_reader.h"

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
Vec3 normalize(Vec3 a) {
  const float len = std::sqrt(dot(a, a));
  return len > 0 ? Vec3{a[0] / len, a[1] / len, a[2] / len} : a;
}

// Builds the points, UVs and triangles of an object, winding each triangle to face `outward`.
class Builder {
 public:
  Builder() { object_.uv_maps.push_back({}); }

  uint32_t point(Vec3 p, float u, float v) {
    const uint32_t index = uint32_t(object_.points.size());
    object_.points.push_back(p);
    object_.uv_maps[0].entries.push_back({index, u, v});
    return index;
  }

  // LightWave's clockwise-from-outside winding is the one whose (b - a) x (c - a) points out.
  void triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const auto& p = object_.points;
    const Vec3 n = cross(sub(p[b], p[a]), sub(p[c], p[a]));
    if (dot(n, outward) < 0) std::swap(b, c);
    object_.triangles.push_back({{a, b, c}, 0});
  }

  // A (cols + 1) x (rows + 1) lattice of `at(s, t)` for s, t in [0, 1], UV (s, t) scaled by
  // `repeat`, two triangles per cell facing `outward(s, t, position)`.
  void lattice(int cols, int rows, float repeat_u, float repeat_v,
               const std::function<Vec3(float, float)>& at,
               const std::function<Vec3(float, float, Vec3)>& outward) {
    const uint32_t base = uint32_t(object_.points.size());
    for (int j = 0; j <= rows; ++j) {
      for (int i = 0; i <= cols; ++i) {
        const float s = float(i) / float(cols), t = float(j) / float(rows);
        point(at(s, t), s * repeat_u, t * repeat_v);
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

  lw::LwoObjectDesc finish(float smoothing) {
    lw::LwoSurfaceDesc surface;
    surface.smoothing_angle = smoothing;
    object_.surfaces = {surface};
    return std::move(object_);
  }

  lw::LwoObjectDesc& object() { return object_; }

 private:
  lw::LwoObjectDesc object_;
};

// Smoothing angles in radians: curved shapes shade smooth; flat ones keep their edges sharp but
// still need an angle, since a surface without one gets no vertex normals.
constexpr float kSmooth = 1.4f;
constexpr float kFlat = 0.5f;

}  // namespace

lw::LwoObjectDesc floor_grid(float size, int cells, float repeat) {
  Builder b;
  b.lattice(
      cells, cells, repeat, repeat,
      [size](float s, float t) {
        return Vec3{(s - 0.5f) * size, 0, (t - 0.5f) * size};
      },
      [](float, float, Vec3) {
        return Vec3{0, 1, 0};
      });
  return b.finish(kFlat);
}

lw::LwoObjectDesc tiled_floor(const char* surface, std::array<float, 3> color) {
  lw::LwoObjectDesc floor = floor_grid(24, 24, 6);
  floor.tags = {surface};
  lw::LwoSurfaceDesc& s = floor.surfaces[0];
  s.name = surface;
  s.color = color;
  floor.clips.push_back(lw::still_clip("Demo/Tiles.jpg"));
  s.layers = {lw::image_layer(content::lwo_channel_name(content::kChannelColor),
                              uint32_t(floor.clips.size()), "Texture")};
  return floor;
}

lw::LwoObjectDesc column(float radius, float height, int segments) {
  Builder b;
  b.lattice(
      segments, 4, 2, 2,
      [=](float s, float t) {
        const float a = 2 * kPi * s;
        return Vec3{radius * std::cos(a), height * t, radius * std::sin(a)};
      },
      [](float, float, Vec3 p) {
        return Vec3{p[0], 0, p[2]};
      });
  const uint32_t centre = b.point({0, height, 0}, 0.5f, 0.5f);
  std::vector<uint32_t> rim;
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * kPi * float(i) / float(segments);
    rim.push_back(b.point({radius * std::cos(a), height, radius * std::sin(a)},
                          0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int i = 0; i < segments; ++i) {
    b.triangle(centre, rim[size_t(i)], rim[size_t((i + 1) % segments)], {0, 1, 0});
  }
  return b.finish(kSmooth);
}

lw::LwoObjectDesc sphere(float radius, int segments, int rings) {
  Builder b;
  b.lattice(
      segments, rings, 2, 1,
      [radius](float s, float t) {
        const float a = 2 * kPi * s, e = kPi * (t - 0.5f);
        return Vec3{radius * std::cos(e) * std::cos(a), radius * std::sin(e),
                    radius * std::cos(e) * std::sin(a)};
      },
      [](float, float, Vec3 p) { return p; });
  return b.finish(kSmooth);
}

lw::LwoObjectDesc torus_knot(float radius, float tube, int segments, int sides) {
  const auto curve = [radius](float s) {
    const float t = 2 * kPi * s;
    const float r = radius * (0.6f + 0.3f * std::cos(3 * t));
    return Vec3{r * std::cos(2 * t), radius * 0.35f * std::sin(3 * t), r * std::sin(2 * t)};
  };
  const auto frame_at = [curve](float s, Vec3* normal, Vec3* binormal) {
    const float d = 1e-3f;
    const Vec3 tangent = normalize(sub(curve(s + d), curve(s - d)));
    *normal = normalize(cross(tangent, {0, 1, 0}));
    *binormal = cross(tangent, *normal);
  };
  Builder b;
  b.lattice(
      segments, sides, 8, 1,
      [=](float s, float t) {
        Vec3 n, bn;
        frame_at(s, &n, &bn);
        const float a = 2 * kPi * t;
        const Vec3 c = curve(s);
        return Vec3{c[0] + tube * (n[0] * std::cos(a) + bn[0] * std::sin(a)),
                    c[1] + tube * (n[1] * std::cos(a) + bn[1] * std::sin(a)),
                    c[2] + tube * (n[2] * std::cos(a) + bn[2] * std::sin(a))};
      },
      [=](float s, float, Vec3 p) { return sub(p, curve(s)); });
  return b.finish(kSmooth);
}

lw::LwoObjectDesc panel(float width, float height) {
  Builder b;
  for (const float side : {-1.0f, 1.0f}) {
    b.lattice(
        1, 1, 1, 1,
        [=](float s, float t) {
          return Vec3{(s - 0.5f) * width * -side, (0.5f - t) * height, 0.001f * side};
        },
        [side](float, float, Vec3) {
          return Vec3{0, 0, side};
        });
  }
  return b.finish(kFlat);
}

lw::LwoObjectDesc cube(float size) {
  Builder b;
  const float h = size / 2;
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {-1.0f, 1.0f}) {
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      b.lattice(
          1, 1, 1, 1,
          [=](float s, float t) {
            Vec3 p{};
            p[size_t(axis)] = h * side;
            p[size_t(ua)] = (s - 0.5f) * size;
            p[size_t(va)] = (t - 0.5f) * size;
            return p;
          },
          [=](float, float, Vec3) {
            Vec3 n{};
            n[size_t(axis)] = side;
            return n;
          });
    }
  }
  return b.finish(kFlat);
}

lw::LwoObjectDesc serpent(float length, float radius, int bones) {
  Builder b;
  // Round at both ends, where the rings close to a point: an open end would let a camera look
  // into the tube, where only its back faces are, and the body would seem drawn inside out.
  // Thickest behind the head (t near 1), thinning to the tail.
  const auto thickness = [radius](float t) {
    return radius * 1.3f * std::sqrt(std::max(0.0f, std::sin(kPi * t))) * (0.45f + 0.55f * t);
  };
  b.lattice(
      20, bones * 8, 1, float(bones),
      [=](float s, float t) {
        const float a = 2 * kPi * s;
        const float r = thickness(t);
        return Vec3{r * std::cos(a), r * 0.8f * std::sin(a), length * t};
      },
      [](float, float, Vec3 p) {
        return Vec3{p[0], p[1], 0};
      });
  lw::LwoObjectDesc& o = b.object();
  // Bone k spans [k, k + 1] * length / bones; a point belongs to the bone it lies on and blends
  // into its neighbour over the half nearer to it.
  for (int k = 0; k < bones; ++k) o.weight_maps.push_back({"Bone" + std::to_string(k), {}});
  const float span = length / float(bones);
  for (uint32_t p = 0; p < o.points.size(); ++p) {
    const float x = o.points[p][2] / span - 0.5f;  // bone centres at whole numbers
    const int k0 = std::clamp(int(std::floor(x)), 0, bones - 1);
    const int k1 = std::min(k0 + 1, bones - 1);
    const float f = std::clamp(x - float(k0), 0.0f, 1.0f);
    if (k0 == k1) {
      o.weight_maps[size_t(k0)].entries.push_back({p, 1});
    } else {
      o.weight_maps[size_t(k0)].entries.push_back({p, 1 - f});
      o.weight_maps[size_t(k1)].entries.push_back({p, f});
    }
  }
  return b.finish(kSmooth);
}

}  // namespace zarvo::tools::sample
