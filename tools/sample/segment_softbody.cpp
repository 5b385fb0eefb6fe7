// The soft-body segment of the sample demo: its objects and pictures. Generator only.
#include "tools/sample/segment_softbody.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/scene_kit.h"

namespace zarvo::tools::sample {

namespace {

Vec3 add(Vec3 a, Vec3 b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 sub(Vec3 a, Vec3 b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 scaled(Vec3 a, float s) {
  return {a[0] * s, a[1] * s, a[2] * s};
}
Vec3 cross(Vec3 a, Vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(Vec3 a, Vec3 b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 unit(Vec3 a) {
  return scaled(a, 1 / std::sqrt(dot(a, a)));
}

// The unit icosahedron with a vertex at each pole, the top one first, subdivided `levels` times
// onto the sphere: 10 x 4^levels + 2 points, each edge's midpoint shared by both its triangles.
struct UnitSphere {
  std::vector<Vec3> points;
  std::vector<std::array<uint32_t, 3>> triangles;
};

UnitSphere icosphere(int levels) {
  UnitSphere s;
  s.points.push_back({0, 1, 0});
  const float y = 1 / std::sqrt(5.0f), r = 2 / std::sqrt(5.0f);
  for (int ring = 0; ring < 2; ++ring) {
    for (int k = 0; k < 5; ++k) {
      const float a = 2 * kPi * (float(k) + 0.5f * float(ring)) / 5;
      s.points.push_back({r * std::cos(a), ring == 0 ? y : -y, r * std::sin(a)});
    }
  }
  s.points.push_back({0, -1, 0});
  for (uint32_t k = 0; k < 5; ++k) {
    const uint32_t u0 = 1 + k, u1 = 1 + (k + 1) % 5, l0 = 6 + k, l1 = 6 + (k + 1) % 5;
    s.triangles.push_back({0, u0, u1});
    s.triangles.push_back({u0, l0, u1});
    s.triangles.push_back({u1, l0, l1});
    s.triangles.push_back({11, l1, l0});
  }
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
    auto midpoint = [&](uint32_t a, uint32_t b) {
      const auto key = std::minmax(a, b);
      const auto found = midpoints.find(key);
      if (found != midpoints.end()) return found->second;
      const uint32_t index = uint32_t(s.points.size());
      s.points.push_back(unit(add(s.points[a], s.points[b])));
      midpoints.emplace(key, index);
      return index;
    };
    std::vector<std::array<uint32_t, 3>> finer;
    for (const auto& t : s.triangles) {
      const uint32_t ab = midpoint(t[0], t[1]), bc = midpoint(t[1], t[2]),
                     ca = midpoint(t[2], t[0]);
      finer.push_back({t[0], ab, ca});
      finer.push_back({ab, t[1], bc});
      finer.push_back({ca, bc, t[2]});
      finer.push_back({ab, bc, ca});
    }
    s.triangles = std::move(finer);
  }
  return s;
}

// The sphere's points moved by `shape` (unit direction to position), UVs from `uv` of the
// position, every triangle wound to face away from the origin (the shapes are star-shaped about
// it) as LightWave winds them, one smooth surface over all, showing clip 1 through the UV map.
lw::LwoObjectDesc body_object(int levels, const std::function<Vec3(Vec3)>& shape,
                              const std::function<std::array<float, 2>(Vec3)>& uv) {
  const UnitSphere sphere = icosphere(levels);
  lw::LwoObjectDesc o;
  o.uv_maps.push_back({});
  for (const Vec3& d : sphere.points) {
    const Vec3 p = shape(d);
    const auto [u, v] = uv(p);
    o.uv_maps[0].entries.push_back({uint32_t(o.points.size()), u, v});
    o.points.push_back(p);
  }
  for (std::array<uint32_t, 3> t : sphere.triangles) {
    const Vec3 a = o.points[t[0]], b = o.points[t[1]], c = o.points[t[2]];
    const Vec3 centroid = scaled(add(add(a, b), c), 1 / 3.0f);
    if (dot(cross(sub(b, a), sub(c, a)), centroid) < 0) std::swap(t[1], t[2]);
    o.triangles.push_back({t, 0});
  }
  lw::LwoSurfaceDesc surface;
  // Wide enough that no point of these gentle shapes gets a second normal (a second vertex).
  surface.smoothing_angle = 3.0f;
  surface.specularity = 0.5f;
  surface.glossiness = 0.4f;
  surface.layers = {lw::image_layer("COLR", 1, "Texture")};
  o.surfaces = {surface};
  return o;
}

}  // namespace

lw::LwoObjectDesc softbody_ball() {
  lw::LwoObjectDesc o = body_object(
      3, [](Vec3 d) { return d; },
      [](Vec3 p) {
        return std::array<float, 2>{1.5f * p[0] + 0.5f * p[2], 1.5f * p[1]};
      });
  o.clips = {lw::still_clip("Demo/SoftBody.png")};
  return o;
}

lw::LwoObjectDesc softbody_drop() {
  // Narrow at the top, where it hangs, full at the bottom.
  lw::LwoObjectDesc o = body_object(
      2,
      [](Vec3 d) {
        const float width = 0.45f + 0.55f * std::sqrt(0.5f * (1 - d[1]));
        return Vec3{width * d[0], d[1], width * d[2]};
      },
      [](Vec3 p) {
        return std::array<float, 2>{1.2f * (p[0] + p[2]), 2.0f * p[1]};
      });
  o.clips = {lw::still_clip("Demo/SoftBody2.png")};
  return o;
}

lw::LwoObjectDesc softbody_meta() {
  static const Vec3 kLobes[] = {
      {0.8f, 0.5f, 0.3f}, {-0.7f, 0.2f, 0.6f}, {0.1f, -0.8f, -0.5f}, {-0.3f, 0.6f, -0.8f}};
  lw::LwoObjectDesc o = body_object(
      3,
      [](Vec3 d) {
        float r = 0.8f;
        for (const Vec3& lobe : kLobes) {
          const float c = std::max(0.0f, dot(d, unit(lobe)));
          r += 0.35f * c * c * c * c;
        }
        return scaled(d, r);
      },
      [](Vec3 p) {
        return std::array<float, 2>{1.3f * p[0] - 0.4f * p[1], 1.3f * p[2] + 0.6f * p[1]};
      });
  o.clips = {lw::still_clip("Demo/Meta.png")};
  return o;
}

}  // namespace zarvo::tools::sample
