// The sample's electro segment: a dark hall of columns ("Demo/Scena_perceptron.lws") where every
// electro item glows at least once. A rippling blob in a larger reversed shell and a twisted ring
// hang at the centre; the six complex-function sheets and the second large blob stand around
// them; the four ribbons trail along looping paths through the hall. Generator only.
#include <cmath>

#include "tools/sample/image_encoders.h"
#include "tools/sample/meshes.h"
#include "tools/sample/scene_kit.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {

namespace {

constexpr float kCentreHeight = 1.8f;
constexpr const char* kHallFloor = "Demo/ElectroFloor.lwo";

// Dark matt tiles: the floor fills the lower half of every shot, and the bump, parallax,
// specular and caustics layers of the main programme's floor cost more there than all the
// glowing items together.
std::vector<uint8_t> hall_floor() {
  return lw::lwo_object_bytes(tiled_floor("HallTiles", {0.6f, 0.65f, 0.8f}));
}
constexpr int32_t kBehaviorRepeat = 2;

// An electro null standing at `position`, scaled evenly by `scale`.
lw::ItemBlock electro_null(const char* name, Vec3 position, float scale) {
  lw::ItemBlock item = lw::null_item(name);
  for (int axis = 0; axis < 3; ++axis) {
    item.motion[size_t(axis)] = lw::constant_envelope(position[size_t(axis)]);
    item.motion[size_t(6 + axis)] = lw::constant_envelope(scale);
  }
  return item;
}

// One turn of a loop every `period` seconds, repeated before and after it: a ribbon reads its
// path at times well before 0 (the long grey trail up to 16 s back).
lw::EnvelopeBlock looping(const std::function<float(float)>& f, float period) {
  lw::EnvelopeBlock e;
  constexpr int kSteps = 24;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = period * float(i) / kSteps;
    e.keys.push_back({f(t), t, kShapeTcb, {}});
  }
  e.pre = e.post = kBehaviorRepeat;
  return e;
}

// A ribbon's null on a closed path through the hall: a tilted ellipse of radii `rx`, `rz` around
// the centre, bobbing `bob` up and down twice a turn. A ribbon is a unit to either side of its
// path, and only its centre line glows; the null's scale narrows it to kRibbonWidth (its path is
// written that much larger, so it keeps its size), which saves shading the dark rest.
constexpr float kRibbonWidth = 0.22f;
lw::ItemBlock ribbon_null(const char* name, float rx, float rz, float bob, float period,
                          float phase) {
  lw::ItemBlock item = lw::null_item(name);
  const float w = 2 * kPi / period, k = 1 / kRibbonWidth;
  item.motion[0] = looping([=](float t) { return k * rx * std::sin(w * t + phase); }, period);
  item.motion[1] = looping(
      [=](float t) { return k * (kCentreHeight + bob * std::sin(2 * (w * t + phase))); }, period);
  item.motion[2] = looping([=](float t) { return k * rz * std::cos(w * t + phase); }, period);
  for (int axis = 6; axis < 9; ++axis)
    item.motion[size_t(axis)] = lw::constant_envelope(kRibbonWidth);
  return item;
}

lw::SceneFile electro_hall() {
  lw::SceneFile s;
  // The floor and columns only catch the fog and the lights: the glow is added light, drawn over
  // them where it is in front.
  s.items.push_back(object(kHallFloor, {0, 0, 0}));
  ring_of(s, "Demo/Column.lwo", 10, 11, 0, 0.2f);

  // The heart: the rippling blob inside its reversed shell (seen through everything), ringed.
  s.items.push_back(electro_null("ElectroBlob", {0, kCentreHeight, 0}, 0.5f));
  lw::ItemBlock shell = electro_null("ElectroBlobWiekszy", {0, kCentreHeight, 0}, 0.8f);
  spin(shell, 12);
  s.items.push_back(shell);
  // The ring folds its band over itself many times in long thin triangles, each shaded in whole
  // blocks of pixels: at the shell's size it alone cost more than every other item together.
  lw::ItemBlock ring = electro_null("ElectroBlobThorus", {0, kCentreHeight, 0}, 0.55f);
  ring.motion[5] = sampled([](float t) { return 0.35f * std::sin(0.6f * t); });
  s.items.push_back(ring);

  // Around it the sheets of the complex functions, each about as wide as the blob, and the
  // second large blob; every one turns slowly.
  struct Sheet {
    const char* name;
    float scale;
  };
  const Sheet sheets[] = {{"ElectroExp", 0.2f},          {"ElectroSin", 0.19f},
                          {"ElectroCos", 0.19f},         {"ElectroTan", 0.3f},
                          {"ElectroTan2", 0.3f},         {"ElectroCot", 0.15f},
                          {"ElectroBlobWiekszy2", 0.42f}};
  constexpr int kSheets = int(std::size(sheets));
  for (int i = 0; i < kSheets; ++i) {
    const float a = 2 * kPi * float(i) / kSheets;
    const float y = kCentreHeight + 0.5f * std::sin(3 * a);
    lw::ItemBlock sheet =
        electro_null(sheets[i].name, {4.2f * std::sin(a), y, 4.2f * std::cos(a)}, sheets[i].scale);
    spin(sheet, i % 2 ? 9 : -11);
    s.items.push_back(sheet);
  }

  // Ribbons on four loops through the hall; the reversed grey one trails ten seconds of its path.
  s.items.push_back(ribbon_null("ElectroCurve", 2.6f, 2.6f, 0.8f, 6, 0));
  s.items.push_back(ribbon_null("ElectroCurveGray", 5.8f, 3.2f, 1.0f, 16, 1.5f));
  s.items.push_back(ribbon_null("ElectroCurveGray2", 3.4f, 5.6f, 1.2f, 9, 3));
  s.items.push_back(ribbon_null("ElectroCurveGray3", 6.0f, 6.0f, 0.5f, 7, 4.5f));

  lw::LightBlock key = light(0, {0, 8, -9}, {0.45f, 0.55f, 1}, 0.6f);
  point_at(key, {0, 0, 0});
  lw::LightBlock heart = light(1, {0, kCentreHeight, 0}, {0.5f, 0.7f, 1}, 1);
  heart.intensity_envelope = beat_pulse(0.5f, 1.4f);
  heart.falloff_type = 1;
  heart.range = 9;
  s.lights = {key, heart};
  s.cameras = {
      camera("Orbit", orbit(9.5f, 2.4f, 0.3f, 0.22f), still({0, kCentreHeight, 0})),
      camera("Close", glide({-2.5f, 3, -7.5f}, {2.5f, 1.6f, -6.5f}, 8),
             still({0, kCentreHeight, 0}), 2.6f),
      camera("High", orbit(9, 5, 2, -0.3f), still({0, 1.2f, 0}), 3),
  };
  s.backdrop = {0.01f, 0.01f, 0.04f};
  fog(s, {0.02f, 0.02f, 0.08f}, 8, 30);
  return s;
}

// The surfaces' colour map: across it (the surfaces' u) from electric blue to violet and back,
// down it (v) a little brighter in the middle. The glow raises it to the fourth power, and its
// alpha, which the scene's white glow spreads around it, grows with the eighth: these stay well
// below white, or the glow washes every item out into a white blur.
Picture surface_colours(int size) {
  Picture p{size, size, 3, {}};
  for (int y = 0; y < size; ++y) {
    const float v = float(y) / float(size - 1);
    const float lift = 0.9f + 0.1f * std::sin(kPi * v);
    for (int x = 0; x < size; ++x) {
      const float violet = 0.5f - 0.5f * std::cos(2 * kPi * float(x) / float(size - 1));
      const float rgb[3] = {0.52f + 0.2f * violet, 0.62f - 0.18f * violet, 0.88f};
      for (float c : rgb) p.pixels.push_back(uint8_t(std::lround(255 * c * lift)));
    }
  }
  return p;
}

// The ribbons' colour map: the centre line (s = 0) a pale blue, the edges (s = 1) blue turning
// to cyan along the ribbon (t).
Picture ribbon_colours(int size) {
  Picture p{size, size, 3, {}};
  for (int y = 0; y < size; ++y) {
    const float t = float(y) / float(size - 1);
    const float edge[3] = {0.55f, 0.65f + 0.2f * t, 0.98f};
    const float centre[3] = {0.78f, 0.84f, 0.95f};
    for (int x = 0; x < size; ++x) {
      const float s = float(x) / float(size - 1);
      for (int c = 0; c < 3; ++c) {
        p.pixels.push_back(uint8_t(std::lround(255 * (centre[c] * (1 - s) + edge[c] * s))));
      }
    }
  }
  return p;
}

}  // namespace

Segment electro_segment() {
  Segment seg;
  seg.scenes.push_back({"Electro", "Demo/Scena_perceptron.lws", electro_hall});
  seg.plays = {
      {"Electro", "Orbit", 0, 0, 4000},
      {"Electro", "Close", 4000, 4000, 2000},
      {"Electro", "High", 6000, 6000, 2000},
  };
  seg.length_ms = 8000;
  seg.files = {
      {kHallFloor, hall_floor()},
      {"Demo/Kolorki.JPG", jpeg_encode(surface_colours(64), 95)},
      {"Demo/Kolorki2.JPG", jpeg_encode(ribbon_colours(64), 95)},
  };
  return seg;
}

}  // namespace zarvo::tools::sample
