// The sample's fractal segment: the glowing Julia volume turning above the hall floor, the two
// small ones circling each other, and the blue brain, each keyed by the scene file its settings
// row names. Generator only.
#include <cmath>

#include "tools/sample/scene_kit.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {

namespace {

lw::ItemBlock volume_null(const char* name, Vec3 at, float scale) {
  lw::ItemBlock item = lw::null_item(name);
  for (int axis = 0; axis < 3; ++axis) {
    item.motion[size_t(axis)] = lw::constant_envelope(at[size_t(axis)]);
    item.motion[size_t(6 + axis)] = lw::constant_envelope(scale);
  }
  return item;
}

// The volume's slices face the camera but are stacked along the scene's z, so the cameras look
// along +z, from in front of the volume, where the stack is seen through its depth. Every pixel
// of a slice quad costs a 3D texture lookup 50 times over on a software rasteriser: the volumes
// stay about a third of the picture high.
lw::SceneFile one_fractal() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  ring_of(s, "Demo/Column.lwo", 8, 12, 0, 0.2f);
  lw::ItemBlock fractal = volume_null("4DFractal", {0, 2, 0}, 1.7f);
  spin(fractal, 14);
  spin(fractal, 21, 4);
  s.items.push_back(fractal);
  ring_of(s, "Demo/Orb.lwo", 3, 2.6f, 0.5f, 0.6f);
  lw::LightBlock key = light(0, {0, 6, -6}, {0.6f, 0.85f, 1}, 0.9f);
  point_at(key, {0, 0, 0});
  lw::LightBlock under = light(1, {0, 2, -1.5f}, {0.5f, 1, 0.9f}, 0.8f);
  under.intensity_envelope = beat_pulse(0.5f, 1.1f, 2);
  s.lights = {key, under};
  s.cameras = {
      camera("Front", glide({-2.4f, 3, -11}, {0.4f, 2.4f, -9}, 2), still({0, 2, 0})),
      camera("Swing", orbit(8.5f, 2.4f, -0.45f, 0.3f), still({0, 1.9f, 0})),
  };
  s.backdrop = {0.01f, 0.06f, 0.1f};
  fog(s, {0.02f, 0.12f, 0.16f}, 5, 22);
  return s;
}

lw::SceneFile two_fractals() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  ring_of(s, "Demo/Glass.lwo", 4, 3.6f, 1, 0.5f);
  for (int k = 0; k < 2; ++k) {
    lw::ItemBlock small = volume_null(k == 0 ? "Small_4DFractal_1" : "Small_4DFractal_2", {}, 1.1f);
    const float phase = kPi * float(k);
    follow(small, [=](float t) {
      const float a = phase + 0.8f * t;
      return Vec3{1.2f * std::cos(a), 2 + 0.45f * std::sin(a), 0.3f * std::sin(a)};
    });
    spin(small, k == 0 ? 9 : -11);
    spin(small, 13, 5);
    s.items.push_back(small);
  }
  lw::LightBlock key = light(0, {0, 6, -6}, {0.9f, 0.8f, 1}, 0.9f);
  point_at(key, {0, 0, 0});
  s.lights = {key};
  s.cameras = {
      camera("Pair", glide({1.5f, 2.9f, -8.5f}, {-0.6f, 2.4f, -7.4f}, 4), still({0, 2, 0})),
  };
  s.backdrop = {0.05f, 0.03f, 0.1f};
  fog(s, {0.05f, 0.04f, 0.12f}, 5, 22);
  return s;
}

lw::SceneFile brain() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  lw::ItemBlock b = volume_null("3DBrain", {0, 2.1f, 0}, 1.7f);
  spin(b, 18);
  s.items.push_back(b);
  ring_of(s, "Demo/Orb.lwo", 5, 3.2f, 0.6f, 0);
  lw::LightBlock key = light(0, {0, 6, -6}, {0.7f, 0.7f, 1}, 0.8f);
  point_at(key, {0, 0, 0});
  s.lights = {key};
  s.cameras = {
      camera("Push", glide({0, 2.6f, -10.5f}, {0.3f, 2.3f, -9}, 4), still({0, 2.1f, 0})),
  };
  s.backdrop = {0.03f, 0.02f, 0.08f};
  fog(s, {0.04f, 0.02f, 0.1f}, 5, 20);
  return s;
}

// The shadow windows of the two settings rows that cast shadows, and the colour envelopes of the
// pair's row: a slow desaturation and a balance towards teal.
std::vector<data::PackEntry> fractal_files() {
  std::vector<data::PackEntry> out;
  auto add = [&out](const std::string& path, const lw::EnvelopeBlock& e) {
    out.push_back({path, bytes(lw::envelope_file_text(e))});
  };
  for (const char* stem : {"Demo/Shadow_scena_fraktalem", "Demo/Shadow_scena_z_fraktalami"}) {
    const std::string s = stem;
    add(s + "X.env", lw::constant_envelope(0));
    add(s + "Y.env", lw::constant_envelope(6));
    add(s + "Z.env", lw::constant_envelope(0));
    add(s + "W.env", lw::constant_envelope(7));
  }
  add("Demo/Obwiednia_Desaturate.env", sampled([](float t) { return 1.15f - 0.04f * t; }));
  add("Demo/Obwiednia_Desaturate3.env", lw::constant_envelope(0));
  add("Demo/Obwiednia_Balance.env", sampled([](float t) { return 0.02f + 0.01f * t; }));
  return out;
}

}  // namespace

Segment fractal_segment() {
  Segment seg;
  seg.scenes = {
      {"Fractal", "Demo/Scena_z_fraktalem.lws", one_fractal},
      {"Fractals", "Demo/Scena_z_fraktalami.lws", two_fractals},
      {"Brain", "Demo/Mozgowie.lws", brain},
  };
  seg.plays = {
      {"Fractal", "Front", 0, 0, 2000},
      {"Fractal", "Swing", 2000, 2000, 2000},
      {"Fractals", "Pair", 4000, 0, 4000},
      {"Brain", "Push", 8000, 0, 4000},
  };
  seg.length_ms = 12000;
  seg.files = fractal_files();
  return seg;
}

}  // namespace zarvo::tools::sample
