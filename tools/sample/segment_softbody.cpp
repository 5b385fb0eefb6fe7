// The soft-body segment of the sample demo: its objects and pictures. Generator only.
#include "tools/sample/segment_softbody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "content/image_writer.h"
#include "procedural/softbody.h"
#include "tools/sample/image_encoders.h"
#include "tools/sample/meshes.h"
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

// ---- Pictures ----

uint8_t byte_of(float v) {
  return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
}

// A square picture from `colour(u, v)` (RGB, or RGBA when it returns four values), u and v in
// [0, 1), rows top first.
template <class F>
std::vector<uint8_t> picture_png(int size, F colour) {
  std::vector<uint8_t> pixels;
  int channels = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const auto c = colour((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
      channels = int(c.size());
      for (float channel : c) pixels.push_back(byte_of(channel));
    }
  }
  return content::png_encode(pixels.data(), size, size, channels);
}

// How far inside a cell of `cells` to the side (u, v) lies: 0 on its edge, 0.5 at its centre.
float inside_cell(float u, float v, int cells) {
  const float fu = u * float(cells) - std::floor(u * float(cells));
  const float fv = v * float(cells) - std::floor(v * float(cells));
  return std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
}

Vec3 mix(Vec3 a, Vec3 b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Coral and cream squares with soft seams: every stretch and squash of the ball shows.
std::vector<uint8_t> ball_picture() {
  return picture_png(256, [](float u, float v) {
    const int cells = 4;
    const bool coral = (int(u * cells) + int(v * cells)) % 2 == 0;
    const Vec3 base = coral ? Vec3{0.95f, 0.35f, 0.3f} : Vec3{1.0f, 0.92f, 0.75f};
    const float seam = std::min(1.0f, inside_cell(u, v, cells) * 14);
    return mix({0.35f, 0.1f, 0.15f}, base, seam);
  });
}

// Teal and white bands across the drops: they spread as a drop stretches under its thread.
std::vector<uint8_t> drop_picture() {
  return picture_png(128, [](float, float v) {
    const float band = 0.5f + 0.5f * std::cos(v * 2 * kPi * 3);
    return mix({0.05f, 0.45f, 0.55f}, {0.9f, 1.0f, 0.95f}, band * band);
  });
}

// Yellow dots on violet for the blob in the box.
std::vector<uint8_t> blob_picture() {
  return picture_png(256, [](float u, float v) {
    const int cells = 6;
    const float du = u * cells - std::floor(u * cells) - 0.5f;
    const float dv = v * cells - std::floor(v * cells) - 0.5f;
    const float dot = std::clamp((0.3f - std::sqrt(du * du + dv * dv)) * 20, 0.0f, 1.0f);
    return mix({0.85f, 0.35f, 0.8f}, {1.0f, 0.9f, 0.3f}, dot);
  });
}

// The glass of the blob's box, added to what is behind it: faint panes with bright rims.
std::vector<uint8_t> box_picture() {
  return picture_png(128, [](float u, float v) {
    const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    const float rim = std::clamp(1 - edge * 10, 0.0f, 1.0f);
    const float glow = 0.08f + 0.8f * rim * rim;
    return Vec3{0.5f * glow, 0.8f * glow, glow};
  });
}

// ---- Scenes ----
//
// Neither scene turns fog on: their settings rows' height fog would darken the lower half of
// the picture, where the bodies land.

// Where the ball is over the first `seconds` of its scene: the centre of its particles, in the
// coordinates of its null (at the origin), sampled every 0.1 s. It comes from the simulation
// itself with the "SoftBody" row's parameters, stepped as the effect steps it, so that the
// camera that follows it stays on it.
std::vector<Vec3> ball_path(float seconds) {
  const lw::LwoObjectDesc o = softbody_ball();
  std::vector<float> points;
  std::vector<uint16_t> indices;
  for (const Vec3& p : o.points) points.insert(points.end(), p.begin(), p.end());
  for (const auto& t : o.triangles) {
    for (uint32_t c : t.corners) indices.push_back(uint16_t(c));
  }
  const float centre[3] = {0, 1, 0}, gravity[3] = {5, -9.81f, 0};
  procedural::SoftBody body;
  procedural::softbody_build(body, centre, gravity, 2.2f, 4, 35100, 60, 586320, points, indices);
  procedural::softbody_reset(body, gravity, 586320);
  std::vector<Vec3> path;
  const int steps = int(seconds * 50);
  for (int i = 0; i <= steps; ++i) {
    if (i % 5 == 0) {
      Vec3 c = {0, 0, 0};
      for (const procedural::SoftParticle& p : body.particles) {
        c = add(c, {p.position[0], p.position[1], p.position[2]});
      }
      path.push_back(scaled(c, 1 / float(body.particle_count)));
    }
    procedural::softbody_forces(body);
    procedural::softbody_step(body, procedural::SOFT_STEP_HEUN, 0.0045f);
    procedural::softbody_set_pressure(body, 700000);
  }
  return path;
}

// The path's point at `t` seconds, between its samples.
Vec3 along(const std::vector<Vec3>& path, float t) {
  const float at = std::clamp(t * 10, 0.0f, float(path.size() - 1));
  const size_t i = std::min(size_t(at), path.size() - 2);
  return mix(path[i], path[i + 1], at - float(i));
}

constexpr float kSoftBodySeconds = 8;

// The drops hang from threads: where each null stands, and so where its drop's pinned tip is
// (4 + 2.2 above it, by the rows' centre and scale).
struct Drop {
  const char* name;
  Vec3 position;
};
const Drop kDrops[] = {
    {"SoftBody2", {-9, 0, 7}}, {"SoftBody3", {-3, 0, 11}}, {"SoftBody4", {4, 0, 9}}};
constexpr float kTipHeight = 4 + 2.2f;
constexpr float kCeiling = 12;

lw::SceneFile softbody_room() {
  const std::vector<Vec3> path = ball_path(kSoftBodySeconds + 1);
  lw::SceneFile s;
  // The floor and the wall are the box the ball is held in: y = -2.5 and x = 20.5.
  s.items.push_back(object("Demo/SoftFloor.lwo", {0.25f, -2.5f, 0}));
  lw::ItemBlock wall = object("Demo/SoftWall.lwo", {20.5f, 4, 0});
  wall.motion[3] = lw::constant_envelope(kPi / 2);
  s.items.push_back(wall);
  for (const Drop& d : kDrops) {
    s.items.push_back(
        object("Demo/SoftThread.lwo", {d.position[0], d.position[1] + kTipHeight, d.position[2]}));
  }
  s.items.push_back(lw::null_item("SoftBody"));
  for (const Drop& d : kDrops) {
    lw::ItemBlock null = lw::null_item(d.name);
    for (int axis = 0; axis < 3; ++axis) {
      null.motion[size_t(axis)] = lw::constant_envelope(d.position[size_t(axis)]);
    }
    s.items.push_back(null);
  }
  lw::LightBlock key = light(0, {-6, 14, -12}, {1, 0.95f, 0.85f}, 1.0f);
  point_at(key, {4, 0, 4});
  lw::LightBlock fill = light(1, {10, 6, -8}, {0.5f, 0.7f, 1}, 0.7f);
  s.lights = {key, fill};
  s.cameras = {
      camera(
          "Follow",
          [path](float t) {
            const Vec3 b = along(path, t);
            return Vec3{b[0] * 0.7f - 3, 2, -12};
          },
          [path](float t) {
            const Vec3 b = along(path, t);
            return Vec3{b[0], b[1] + 0.5f, b[2]};
          },
          1.6f),
      camera("Wide", glide({-6, 4, -21}, {7, 3, -19}, kSoftBodySeconds), still({4, 1.5f, 6}), 1.4f),
  };
  s.backdrop = {0.12f, 0.14f, 0.2f};
  return s;
}

// The blob's box: centred on its null, turning about all three axes at once.
constexpr Vec3 kBoxCentre = {0, 4.5f, 0};

void turn_box(lw::ItemBlock& item) {
  for (int axis = 0; axis < 3; ++axis) {
    item.motion[size_t(axis)] = lw::constant_envelope(kBoxCentre[size_t(axis)]);
  }
  item.motion[3] = sampled([](float t) { return 2 * kPi * t / 9; }, 0.5f, kShapeLinear);
  item.motion[4] = sampled([](float t) { return 0.6f * std::sin(0.7f * t); }, 0.25f);
  item.motion[5] = sampled([](float t) { return 0.4f * std::sin(0.5f * t + 1); }, 0.25f);
}

lw::SceneFile softbody_box() {
  lw::SceneFile s;
  lw::ItemBlock null = lw::null_item("SoftSkrzynia");
  turn_box(null);
  s.items.push_back(null);
  lw::ItemBlock box = object("Demo/SoftBox.lwo", kBoxCentre);
  turn_box(box);
  s.items.push_back(box);
  lw::LightBlock key = light(0, {-4, 10, -14}, {1, 0.95f, 0.9f}, 1.2f);
  point_at(key, kBoxCentre);
  lw::LightBlock rim = light(1, {0, 14, 2}, {0.7f, 0.6f, 1}, 0.9f);
  s.lights = {key, rim};
  s.cameras = {camera("Orbit", orbit(17, 2, -0.4f, 0.18f, kBoxCentre), still(kBoxCentre), 1.5f)};
  s.backdrop = {0.1f, 0.08f, 0.16f};
  return s;
}

// ---- Objects of the scenes ----

lw::LwoSurfaceDesc& named_surface(lw::LwoObjectDesc& o, const std::string& name) {
  o.tags = {name};
  o.surfaces[0].name = name;
  return o.surfaces[0];
}

lw::LwoLayerDesc clip_layer(lw::LwoObjectDesc& o, const std::string& channel,
                            const std::string& path) {
  o.clips.push_back(lw::still_clip(path));
  return lw::image_layer(channel, uint32_t(o.clips.size()), "Texture");
}

std::vector<data::PackEntry> scene_objects() {
  std::vector<data::PackEntry> out;
  auto add_object = [&out](const char* path, const lw::LwoObjectDesc& o) {
    out.push_back({path, lw::lwo_object_bytes(o)});
  };
  lw::LwoObjectDesc floor = floor_grid(41, 16, 8);
  {
    lw::LwoSurfaceDesc& s = named_surface(floor, "SoftFloor");
    // Matt: the floor fills half the picture, and a highlight per pixel of it costs more than
    // the bodies on it.
    s.color = {1, 1, 1};
    s.layers = {clip_layer(floor, "COLR", "Demo/Tiles.jpg")};
  }
  add_object("Demo/SoftFloor.lwo", floor);
  lw::LwoObjectDesc wall = panel(40, 12);
  {
    lw::LwoSurfaceDesc& s = named_surface(wall, "SoftWall");
    s.color = {0.6f, 0.65f, 0.75f};
    s.layers = {clip_layer(wall, "COLR", "Demo/Marble.bmp")};
  }
  add_object("Demo/SoftWall.lwo", wall);
  lw::LwoObjectDesc thread = column(0.08f, kCeiling - kTipHeight, 6);
  {
    lw::LwoSurfaceDesc& s = named_surface(thread, "SoftThread");
    s.color = {0.9f, 0.9f, 0.8f};
    s.specularity = 0.5f;
  }
  add_object("Demo/SoftThread.lwo", thread);
  lw::LwoObjectDesc box = cube(8);
  {
    lw::LwoSurfaceDesc& s = named_surface(box, "SoftBox");
    s.color = {0.9f, 0.95f, 1};
    s.specularity = 0.9f;
    s.glossiness = 0.8f;
    lw::LwoLayerDesc glass = clip_layer(box, "TRNL", "Demo/SoftBox.png");
    glass.opacity_type = 7;  // additive: the rims light up, the clear panes add next to nothing
    s.layers = {glass};
  }
  add_object("Demo/SoftBox.lwo", box);
  add_object("Demo/SoftBody.lwo", softbody_ball());
  add_object("Demo/SoftBody2.lwo", softbody_drop());
  add_object("Demo/Meta.lwo", softbody_meta());
  return out;
}

}  // namespace

Segment softbody_segment() {
  Segment seg;
  seg.scenes = {{"SoftRoom", "Demo/SoftBody.lws", softbody_room},
                {"SoftBox", "Demo/SoftSkrzynia.lws", softbody_box}};
  seg.plays = {{"SoftRoom", "Follow", 0, 0, 4000},
               {"SoftRoom", "Wide", 4000, 4000, 4000},
               {"SoftBox", "Orbit", 8000, 0, 6000}};
  seg.length_ms = 14000;
  seg.files = scene_objects();
  seg.files.push_back({"Demo/SoftBody.png", ball_picture()});
  seg.files.push_back({"Demo/SoftBody2.png", drop_picture()});
  seg.files.push_back({"Demo/Meta.png", blob_picture()});
  seg.files.push_back({"Demo/SoftBox.png", box_picture()});
  return seg;
}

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
