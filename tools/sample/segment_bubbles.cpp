// The sample's bubbles segment: a seabed where every bubble stream of the binding table rises at
// once. Two streams climb from the sand; a whale circling overhead blows five delayed streams
// from its back; a statue's bust breathes from its nose, ears and mouth and stands in wide
// curtains of bubbles; a diver swims round it trailing his own. The path streams' envelope files
// are written here. Generator only.
#include <cmath>
#include <string>
#include <vector>

#include "tools/lightwave/lwo_writer.h"
#include "tools/sample/meshes.h"
#include "tools/sample/scene_kit.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {

namespace {

constexpr int32_t kLength = 16000;  // eight bars: long enough for the last whale stream (14 s)

// ---- Objects ----

// Appends `part`, each point scaled by `scale` and moved by `offset`, to `into`: one layer, the
// first UV map and `into`'s surface.
void merge(lw::LwoObjectDesc& into, const lw::LwoObjectDesc& part, Vec3 scale, Vec3 offset) {
  const uint32_t base = uint32_t(into.points.size());
  for (const auto& p : part.points) {
    into.points.push_back(
        {p[0] * scale[0] + offset[0], p[1] * scale[1] + offset[1], p[2] * scale[2] + offset[2]});
  }
  for (const lw::LwoUvEntry& e : part.uv_maps[0].entries) {
    into.uv_maps[0].entries.push_back({e.point + base, e.u, e.v});
  }
  for (lw::LwoTriangleDesc t : part.triangles) {
    for (uint32_t& c : t.corners) c += base;
    t.tag = 0;
    into.triangles.push_back(t);
  }
}

// `o` without its bone weights, as one named surface.
lw::LwoObjectDesc& named(lw::LwoObjectDesc& o, const std::string& name) {
  o.weight_maps.clear();
  o.tags = {name};
  o.surfaces.resize(1);
  o.surfaces[0].name = name;
  return o;
}

// A whale along +z (the head), 5 long, with flukes at the tail.
lw::LwoObjectDesc whale() {
  lw::LwoObjectDesc o = serpent(5, 1.0f, 1);
  named(o, "WhaleSkin");
  merge(o, cube(1), {1.9f, 0.07f, 0.55f}, {0, 0, -0.1f});
  lw::LwoSurfaceDesc& s = o.surfaces[0];
  s.color = {0.55f, 0.65f, 0.75f};
  s.specularity = 0.5f;
  s.glossiness = 0.5f;
  o.clips = {lw::still_clip("Demo/Scales.png")};
  s.layers = {lw::image_layer("COLR", 1, "Texture")};
  return o;
}

// A diver along +z: body, a brass helmet at the head end and a tank on his back, each closed.
lw::LwoObjectDesc diver() {
  lw::LwoObjectDesc o = serpent(1.7f, 0.3f, 1);
  named(o, "DiverSuit");
  merge(o, sphere(0.26f, 20, 10), {1, 1, 1}, {0, 0.05f, 1.75f});
  merge(o, sphere(0.12f, 12, 8), {1, 1, 3.5f}, {0, 0.3f, 0.9f});  // the tank, closed
  lw::LwoSurfaceDesc& s = o.surfaces[0];
  s.color = {0.85f, 0.65f, 0.3f};
  s.specularity = 0.9f;
  s.glossiness = 0.8f;
  o.clips = {lw::still_clip("Demo/Env1.png")};
  lw::LwoLayerDesc reflection = lw::image_layer("REFL", 1, "");
  reflection.projection = 2;    // spherical
  reflection.opacity_type = 3;  // multiply
  s.layers = {reflection};
  return o;
}

// Sand: the marble's grain, spread thin, under the caustics' moving light. Two layers, where the
// tiled floor of the main programme has five: this floor fills most of the picture.
lw::LwoObjectDesc sand() {
  lw::LwoObjectDesc o = floor_grid(36, 18, 9);
  named(o, "Sand");
  lw::LwoSurfaceDesc& s = o.surfaces[0];
  s.color = {0.75f, 0.72f, 0.6f};
  s.specularity = 0.2f;
  o.clips = {lw::still_clip("Demo/Marble.bmp"), lw::sequence_clip("Demo/Caustics", ".png", 3, 16)};
  lw::LwoLayerDesc caustics = lw::image_layer("SPEC", 2, "");
  caustics.projection = 0;    // planar, from above
  caustics.opacity_type = 7;  // additive
  caustics.opacity = 0.7f;
  s.layers = {lw::image_layer("COLR", 1, "Texture"), caustics};
  return o;
}

// Where the bust's features are, in the statue's own space: its head is a sphere of 0.9 round
// (0, 3.9, 0), facing -z (towards the cameras in front of it).
constexpr Vec3 kHead = {0, 3.9f, 0};
constexpr float kHeadRadius = 0.9f;
constexpr Vec3 kNose = {0, 3.9f, -1.12f};
constexpr Vec3 kLeftEar = {-0.95f, 3.95f, 0};
constexpr Vec3 kRightEar = {0.95f, 3.95f, 0};
constexpr Vec3 kMouth = {0, 3.45f, -0.82f};

// A marble bust on a pedestal: plinth, shoulders, neck, head, nose and ears, each closed.
lw::LwoObjectDesc statue() {
  lw::LwoObjectDesc o = cube(1);
  named(o, "StatueMarble");
  for (auto& p : o.points) p = {p[0] * 1.5f, p[1] * 2.2f + 1.1f, p[2] * 1.5f};  // the plinth
  merge(o, sphere(1, 24, 12), {1.1f, 0.55f, 0.8f}, {0, 2.6f, 0});               // shoulders
  merge(o, sphere(0.34f, 16, 8), {1, 1.5f, 1}, {0, 3.1f, 0});                   // neck
  merge(o, sphere(kHeadRadius, 28, 14), {0.92f, 1.05f, 1}, kHead);
  merge(o, sphere(0.16f, 10, 6), {0.7f, 1.1f, 1.5f}, {0, 3.95f, -0.92f});
  merge(o, sphere(0.2f, 10, 6), {0.5f, 1.2f, 1}, {-0.85f, 3.95f, 0});
  merge(o, sphere(0.2f, 10, 6), {0.5f, 1.2f, 1}, {0.85f, 3.95f, 0});
  lw::LwoSurfaceDesc& s = o.surfaces[0];
  s.color = {0.6f, 0.64f, 0.6f};
  s.specularity = 0.3f;
  s.glossiness = 0.5f;
  o.clips = {lw::still_clip("Demo/Marble.bmp")};
  s.layers = {lw::image_layer("COLR", 1, "Texture")};
  return o;
}

// ---- The scene ----

constexpr Vec3 kStatueAt = {0, 0, 6};

Vec3 plus(Vec3 a, Vec3 b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

// The whale circles the statue at 7 round, 8 up, a turn in 40 s, heading along its path.
Vec3 whale_path(float t) {
  const float a = 2.6f + t * 2 * kPi / 40;
  return {kStatueAt[0] + 7 * std::sin(a), 8 + 0.4f * std::sin(t * 0.7f),
          kStatueAt[2] + 7 * std::cos(a)};
}

// `p` moved `by` further out from the statue's axis and `up` higher.
Vec3 outward(Vec3 p, float by, float up) {
  const float dx = p[0] - kStatueAt[0], dz = p[2] - kStatueAt[2];
  const float r = std::sqrt(dx * dx + dz * dz);
  return {p[0] + dx / r * by, p[1] + up, p[2] + dz / r * by};
}

// The diver swims a slow circle round the statue, a little below its head.
Vec3 diver_path(float t) {
  const float a = -0.6f - t * 2 * kPi / 30;
  return {kStatueAt[0] + 3.4f * std::sin(a), 2.6f + 0.25f * std::sin(t * 1.3f),
          kStatueAt[2] + 3.4f * std::cos(a)};
}

// Heading along a path (the object's +z points where it goes).
lw::EnvelopeBlock heading_along(const Path& path) {
  float last = 0;
  return sampled([&](float t) {
    const Vec3 p = path(t), q = path(t + 0.05f);
    float h, pitch;
    aim({q[0] - p[0], q[1] - p[1], q[2] - p[2]}, &h, &pitch);
    last = unwrap(last, h);
    return last;
  });
}

lw::ItemBlock stream(const char* name, Vec3 at, uint32_t parent = 0) {
  lw::ItemBlock n = lw::null_item(name);
  for (int axis = 0; axis < 3; ++axis)
    n.motion[size_t(axis)] = lw::constant_envelope(at[size_t(axis)]);
  n.parent = parent;
  return n;
}

// A stream under a parent is placed at (-x, y, -z) of the parent's frame: this null position puts
// it at `local` there.
Vec3 under_parent(Vec3 local) {
  return {-local[0], local[1], -local[2]};
}

lw::SceneFile seabed() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/BubbleSand.lwo", {0, 0, 4}));
  s.items.push_back(object("Demo/BubbleStatue.lwo", kStatueAt));

  const uint32_t whale_ref = lw::item_ref(uint32_t(s.items.size()));
  lw::ItemBlock w = object("Demo/BubbleWhale.lwo", {});
  follow(w, whale_path);
  w.motion[3] = heading_along(whale_path);
  s.items.push_back(w);

  const uint32_t diver_ref = lw::item_ref(uint32_t(s.items.size()));
  lw::ItemBlock d = object("Demo/BubbleDiver.lwo", {});
  follow(d, diver_path);
  d.motion[3] = heading_along(diver_path);
  d.motion[5] = sampled([](float t) { return 0.12f * std::sin(t * 1.3f); });
  s.items.push_back(d);

  // Sixteen streams: the most a scene's slots hold. The longer floor stream's bubbles grow to
  // two units across: it stands far to the side, out of the close shots.
  s.items.push_back(stream("Bubbles", {-8, 0, 0}));
  s.items.push_back(stream("Bubbles_dluzsze", {-24, 0, 20}));
  // The whale's blowhole, behind it along its back, and its mouth; the last one blows from the
  // start, the others from 3, 6.7 and 14 s.
  s.items.push_back(stream("Bubbles_Whale", under_parent({0, 0.7f, 3.6f}), whale_ref));
  s.items.push_back(stream("Bubbles_Whale2", under_parent({0, 0.8f, 2.6f}), whale_ref));
  s.items.push_back(stream("Bubbles_Whale3", under_parent({0, 0.2f, 4.9f}), whale_ref));
  s.items.push_back(stream("Bubbles_Whale4", under_parent({0, 0.7f, 1.6f}), whale_ref));
  s.items.push_back(stream("Bubbles_Whale5", under_parent({0, 0.6f, 3.1f}), whale_ref));
  // Curtains round the statue: a wide one behind it, one falling off its left shoulder, a ring
  // widening at its right.
  s.items.push_back(stream("Bubbles_Dziad", plus(kStatueAt, {0, 0, 2.6f})));
  s.items.push_back(stream("Bubbles_Dziad_Spada", plus(kStatueAt, {-1.1f, 2.7f, 0.6f})));
  s.items.push_back(stream("Bubbles_Dziad_Spada_Bok", plus(kStatueAt, {2.8f, 0, 1.2f})));
  s.items.push_back(stream("Bubbles_Nurek", under_parent({0, 0.3f, 1.85f}), diver_ref));
  s.items.push_back(stream("Bubbles_Nos1", plus(kStatueAt, plus(kNose, {-0.06f, -0.08f, 0}))));
  s.items.push_back(stream("Bubbles_Nos2", plus(kStatueAt, plus(kNose, {0.06f, -0.08f, 0}))));
  s.items.push_back(stream("Bubbles_Ucho1", plus(kStatueAt, kLeftEar)));
  s.items.push_back(stream("Bubbles_Ucho2", plus(kStatueAt, kRightEar)));
  s.items.push_back(stream("Bubbles_Usta", plus(kStatueAt, kMouth)));

  // The first light faces the cameras' side of things; the bubbles are lit by it too.
  lw::LightBlock sun = light(0, {0, 12, -8}, {0.7f, 0.9f, 1}, 1);
  point_at(sun, kStatueAt);
  lw::LightBlock glow = light(1, {0, 14, 6}, {0.4f, 0.8f, 0.9f}, 0.9f);  // from the surface
  lw::LightBlock warm = light(1, {3, 3, 2}, {1, 0.75f, 0.5f}, 0.5f);
  s.lights = {sun, glow, warm};

  const Vec3 head = plus(kStatueAt, kHead);
  s.cameras = {
      camera("Seabed", glide({-1.5f, 1.4f, -10}, {1.5f, 2.4f, -8.5f}, 4), still({0, 4, 5}), 2.8f),
      camera("Face", glide({1.6f, 4.5f, 0.6f}, {-1.2f, 4.3f, 0.8f}, 8), still(head), 3.4f),
      camera(
          "Diver", [](float t) { return outward(diver_path(t + 0.9f), 4.2f, 1.2f); },
          [](float t) {
            return plus(diver_path(t), {0, 0.8f, 0});
          },
          2.4f),
      camera(
          "Whale", [](float t) { return outward(whale_path(t - 1.5f), 10, 2.5f); },
          [](float t) {
            return plus(whale_path(t), {0, 1.2f, 0});
          },
          2.4f),
  };
  s.backdrop = {0.01f, 0.08f, 0.12f};
  fog(s, {0.02f, 0.16f, 0.2f}, 6, 28);
  return s;
}

// ---- The path streams' envelopes: X, Y and Z against the bubble's rise ----

struct PathFiles {
  const char* stem;
  std::function<Vec3(float)> path;
};

std::vector<data::PackEntry> path_files() {
  // A stream without a parent runs along the scene's x and z turned round (see under_parent):
  // -z there is towards the statue's back, +z out of its face.
  const PathFiles paths[] = {
      // The diver's bubbles wobble up from his helmet.
      {"Demo/bable_nurek_",
       [](float r) {
         return Vec3{0.08f * std::sin(r * 1.1f), 0.2f * r, 0.06f * std::cos(r * 0.9f)};
       }},
      // From the nose: out in front of the face, then up.
      {"Demo/bable_z_nosa_",
       [](float r) {
         return Vec3{0.015f * r + 0.03f * std::sin(r * 1.2f), 0.1f * r, 0.25f * std::sqrt(r)};
       }},
      {"Demo/bable_z_nosa2_",
       [](float r) {
         return Vec3{-0.015f * r + 0.03f * std::sin(r * 1.3f), 0.1f * r, 0.25f * std::sqrt(r)};
       }},
      // From the ears: out to the sides (the left ear's side is +x here).
      {"Demo/bable_z_ucha_",
       [](float r) {
         return Vec3{0.3f * std::sqrt(r), 0.11f * r, 0.04f * std::sin(r * 1.1f)};
       }},
      {"Demo/bable_z_ucha2_",
       [](float r) {
         return Vec3{-0.3f * std::sqrt(r), 0.11f * r, 0.04f * std::cos(r * 1.1f)};
       }},
      // From the mouth: a stream that curls forward and up.
      {"Demo/bable_z_ust_",
       [](float r) {
         return Vec3{0.05f * std::sin(r * 1.2f), 0.09f * r, 0.35f * std::sqrt(r)};
       }},
  };
  std::vector<data::PackEntry> out;
  for (const PathFiles& p : paths) {
    const char* axes[] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
      // The rise runs from 0 to the path rows' top (50, or 10): a key at every unit, linear on.
      // Evaluation walks the keys from the first, so every bubble pays for the keys below it.
      lw::EnvelopeBlock e;
      for (int k = 0; k <= 50; ++k) {
        const float r = float(k);
        e.keys.push_back({p.path(r)[size_t(axis)], r, kShapeTcb, {}});
      }
      e.pre = 1;
      e.post = 5;
      out.push_back({std::string(p.stem) + axes[axis] + ".env", bytes(lw::envelope_file_text(e))});
    }
  }
  return out;
}

}  // namespace

Segment bubbles_segment() {
  Segment seg;
  // An underwater row: fog by height, caustics and glow, a cool grade.
  seg.scenes = {{"Bubbles", "Demo/Scena_z_nurkiem2.lws", seabed}};
  seg.plays = {
      {"Bubbles", "Seabed", 0, 0, 4000},
      {"Bubbles", "Face", 4000, 4000, 4000},
      {"Bubbles", "Diver", 8000, 8000, 4000},
      {"Bubbles", "Whale", 12000, 12000, 4000},
  };
  seg.length_ms = kLength;
  seg.files = path_files();
  seg.files.push_back({"Demo/BubbleSand.lwo", lw::lwo_object_bytes(sand())});
  seg.files.push_back({"Demo/BubbleWhale.lwo", lw::lwo_object_bytes(whale())});
  seg.files.push_back({"Demo/BubbleDiver.lwo", lw::lwo_object_bytes(diver())});
  seg.files.push_back({"Demo/BubbleStatue.lwo", lw::lwo_object_bytes(statue())});
  return seg;
}

}  // namespace zarvo::tools::sample
