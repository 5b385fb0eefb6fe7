// The sample demo's scenes and script.
#include "tools/sample/sample_scenes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/sample/font_atlas.h"
#include "tools/sample/login_timing.h"
#include "tools/sample/meshes.h"
#include "tools/sample/sample_clips.h"
#include "tools/sample/scene_kit.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {

namespace {

// The hall of columns: the chrome knot, cubes jumping on the beat.
lw::SceneFile temple() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  ring_of(s, "Demo/Column.lwo", 6, 4.2f, 0, 0.5f);
  lw::ItemBlock knot = object("Demo/Knot.lwo", {0, 1.7f, 0});
  spin(knot, 8);
  knot.motion[5] = sampled([](float t) { return 0.3f * std::sin(t * 0.8f); });
  pulse_scale(knot, 1, 1.08f, 2);
  s.items.push_back(knot);
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * kPi * float(i) / 8;
    lw::ItemBlock cube = object("Demo/Cube.lwo", {2.5f * std::sin(a), 0.25f, 2.5f * std::cos(a)});
    // Every other cube jumps on the off beats.
    const float offset = (i % 2) * kBeat;
    cube.motion[1] = sampled(
        [offset](float t) {
          const float phase = std::fmod(t + offset, 2 * kBeat) / (2 * kBeat);
          return 0.25f + 0.9f * std::sin(kPi * phase) * std::sin(kPi * phase);
        },
        kBeat / 4);
    spin(cube, i % 2 ? 3 : -3);
    s.items.push_back(cube);
  }
  lw::LightBlock sun = light(0, {0, 8, -6}, {1, 0.85f, 0.7f}, 0.9f);
  point_at(sun, {0, 0, 0});
  lw::LightBlock flash = light(1, {0, 5, -3}, {0.6f, 0.8f, 1}, 1);
  flash.intensity_envelope = beat_pulse(0.4f, 1.2f);
  lw::LightBlock lamp = light(1, {-3, 2.5f, 2}, {1, 0.4f, 0.2f}, 0.8f);
  lamp.falloff_type = 1;
  lamp.range = 9;
  s.lights = {sun, flash, lamp};
  s.cameras = {
      camera("Crane", glide({0, 0.6f, -10}, {3.5f, 4.5f, -7.5f}, 8), still({0, 1.4f, 0})),
      camera("Orbit", orbit(7.5f, 2.8f, 0.6f, 0.25f), still({0, 1.2f, 0})),
      camera("Sunset", orbit(5.5f, 1.2f, 3.6f, -0.2f), still({0, 1.8f, 0}), 2.6f),
  };
  s.backdrop = {0.25f, 0.3f, 0.45f};
  fog(s, {0.35f, 0.35f, 0.5f}, 6, 30);
  return s;
}

// The leaping hall's group of knots hops around a centre that wanders over the floor; its shadow
// window follows the centre.
Vec3 leap_centre(float t) {
  return {1.8f * std::sin(0.3f * t), 0, 1.2f * std::sin(0.45f * t + 0.5f)};
}
// What the leaping hall's cameras look at: the middle of the hops above the group's centre.
Vec3 leap_target(float t) {
  const Vec3 c = leap_centre(t);
  return {c[0], 1, c[2]};
}
// Half the side of the leaping hall's shadow window: it breathes, always wider than the group.
float leap_window(float t) {
  return 3.6f + 0.5f * std::sin(0.7f * t);
}
constexpr int kLeapers = 4;
constexpr float kLeapHeight = 2.2f;  // the top of a hop above the floor

Vec3 leaper_path(int i, float t) {
  const Vec3 c = leap_centre(t);
  const float a = 2 * kPi * float(i) / kLeapers + 0.35f * t;
  // One hop every two beats, each leaper half a beat after the last.
  const float phase = std::fmod(t + float(i) * kBeat / 2, 2 * kBeat) / (2 * kBeat);
  const float hop = std::sin(kPi * phase);
  return {c[0] + 1.6f * std::sin(a), 0.45f + kLeapHeight * hop, c[2] + 1.6f * std::cos(a)};
}

// Glass spheres bobbing over a floor lit by caustics, chrome in the middle, shadows below.
lw::SceneFile water() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  lw::ItemBlock knot = object("Demo/Knot.lwo", {0, 1.4f, 0});
  spin(knot, -10);
  s.items.push_back(knot);
  for (int i = 0; i < 4; ++i) {
    const float a = 2 * kPi * float(i) / 4 + 0.4f;
    lw::ItemBlock glass = object("Demo/Glass.lwo", {});
    follow(glass, [=](float t) {
      return Vec3{3 * std::sin(a + t * 0.3f), 1.3f + 0.5f * std::sin(t * 1.5f + float(i)),
                  3 * std::cos(a + t * 0.3f)};
    });
    spin(glass, 6 + float(i));
    s.items.push_back(glass);
  }
  lw::LightBlock a = light(1, {}, {0.3f, 0.9f, 1}, 1.2f);
  for (int axis = 0; axis < 3; ++axis) {
    a.motion[size_t(axis)] =
        sampled([=](float t) { return orbit(3, 3, 0, 0.9f)(t)[size_t(axis)]; });
  }
  lw::LightBlock b = light(1, {}, {1, 0.3f, 0.8f}, 1);
  for (int axis = 0; axis < 3; ++axis) {
    b.motion[size_t(axis)] =
        sampled([=](float t) { return orbit(3, 2, kPi, 0.9f)(t)[size_t(axis)]; });
  }
  lw::LightBlock sky = light(0, {0, 10, 0}, {0.5f, 0.7f, 0.9f}, 0.8f);
  point_at(sky, {0.5f, 0, 1});
  s.lights = {sky, a, b};
  s.cameras = {
      camera("Glide", glide({-6, 3.5f, -8}, {5, 1.6f, -5}, 8), still({0, 1, 0})),
      camera("Close", orbit(4, 3.6f, -0.5f, 0.35f), still({0, 1, 0}), 2.4f),
  };
  s.backdrop = {0.02f, 0.18f, 0.25f};
  fog(s, {0.05f, 0.25f, 0.3f}, 4, 20);
  return s;
}

// Chrome knots leaping over the tiles inside a shadow window that follows the group. Loaded under
// two settings rows: with soft shadows, which deepen as a knot rises and fade as it lands, and
// with hard ones.
lw::SceneFile leap() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  ring_of(s, "Demo/Column.lwo", 6, 6, 0, 0.3f);
  for (int i = 0; i < kLeapers; ++i) {
    lw::ItemBlock knot = object("Demo/Knot.lwo", {});
    follow(knot, [i](float t) { return leaper_path(i, t); });
    knot.motion[6] = knot.motion[7] = knot.motion[8] = lw::constant_envelope(0.45f);
    spin(knot, i % 2 ? 3 : -3);
    // A somersault on every hop.
    knot.motion[4] = sampled([](float t) { return kPi * t / (2 * kBeat); }, kBeat / 4);
    s.items.push_back(knot);
  }
  lw::LightBlock sun = light(0, {0, 8, -6}, {1, 0.9f, 0.75f}, 0.9f);
  point_at(sun, {0, 0, 0});
  lw::LightBlock lamp = light(1, {0, 4, 0}, {0.4f, 0.7f, 1}, 0.8f);
  lamp.intensity_envelope = beat_pulse(0.5f, 1.2f, 2);
  s.lights = {sun, lamp};
  s.cameras = {
      camera("High", orbit(7.5f, 5, 0.3f, 0.25f), leap_target),
      camera("Low", orbit(7, 2.4f, 2.2f, -0.3f), leap_target, 2.8f),
  };
  s.backdrop = {0.2f, 0.25f, 0.35f};
  fog(s, {0.3f, 0.35f, 0.45f}, 6, 30);
  return s;
}

// The serpent swims a circle between the columns; one camera with depth of field.
lw::SceneFile serpent_scene() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  ring_of(s, "Demo/Column.lwo", 6, 4.2f, 0, 0);
  lw::ItemBlock snake = object("Demo/Serpent.lwo", {});
  const Path swim = [](float t) {
    const float a = t * 0.6f;
    return Vec3{2.3f * std::sin(a), 0.9f + 0.25f * std::sin(t * 2), -2.3f * std::cos(a)};
  };
  follow(snake, swim);
  float last = 0;
  snake.motion[3] = sampled([&](float t) {
    const Vec3 p = swim(t), q = swim(t + 0.05f);
    float h, pitch;
    aim({q[0] - p[0], q[1] - p[1], q[2] - p[2]}, &h, &pitch);
    last = unwrap(last, h);
    return last;
  });
  const float span = kSerpentLength / kSerpentBones;
  for (int k = 0; k < kSerpentBones; ++k) {
    lw::BoneBlock bone;
    bone.name = "Spine" + std::to_string(k);
    bone.weight_map = "Bone" + std::to_string(k);
    bone.rest_position = {0, 0, k == 0 ? 0 : span};
    bone.rest_length = span;
    if (k > 0) bone.parent = lw::bone_ref(uint32_t(s.items.size()), uint32_t(k - 1));
    for (int axis = 0; axis < 3; ++axis) {
      bone.motion[size_t(axis)] = lw::constant_envelope(bone.rest_position[size_t(axis)]);
    }
    // A travelling wave, stronger towards the tail, twice a beat.
    bone.motion[3] = sampled(
        [k](float t) { return 0.25f * std::sin(2 * kPi * t / (2 * kBeat) - float(k) * 1.1f); },
        kBeat / 4);
    snake.bones.push_back(bone);
  }
  s.items.push_back(snake);
  lw::LightBlock sun = light(0, {0, 8, -6}, {1, 0.9f, 0.8f}, 1);
  point_at(sun, {0.3f, 0, 0.5f});
  lw::LightBlock fill = light(1, {0, 3, 0}, {0.3f, 1, 0.6f}, 0.7f);
  lw::LightBlock warm = light(1, {4, 4, -4}, {1, 0.7f, 0.4f}, 0.8f);
  s.lights = {sun, fill, warm};
  lw::CameraBlock follow_cam = camera(
      "Follow",
      [swim](float t) {
        const Vec3 p = swim(t - 0.8f);
        return Vec3{p[0] * 1.9f, 1.8f, p[2] * 1.9f};
      },
      swim, 2.6f);
  // The focus (distance x the settings row's depth scale 0.06) racks from the serpent, 2.7 units
  // away, to the columns behind it and back.
  follow_cam.depth_of_field = true;
  follow_cam.focal_distance_envelope = lw::EnvelopeBlock{{{0.16f, 0, kShapeLinear, {}},
                                                          {0.16f, 1.2f, kShapeTcb, {}},
                                                          {0.5f, 3, kShapeTcb, {}},
                                                          {0.5f, 5.5f, kShapeTcb, {}},
                                                          {0.16f, 7, kShapeTcb, {}}}};
  follow_cam.lens_fstop = 32;
  s.cameras = {follow_cam, camera("Side", still({0.5f, 2.4f, 0.3f}), swim, 2.4f)};
  s.backdrop = {0.12f, 0.2f, 0.18f};
  fog(s, {0.15f, 0.25f, 0.2f}, 5, 25);
  return s;
}

// Glowing orbs circling the core, pulsing with the kick. The null in the middle has no children:
// items parented to a null do not show in the player as it stands (a mesh parent works; the
// finale has one).
lw::SceneFile orbs() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  lw::ItemBlock hub = lw::null_item("OrbitPivot");
  hub.motion[1] = lw::constant_envelope(1.6f);
  spin(hub, 6);
  s.items.push_back(hub);
  for (int i = 0; i < 6; ++i) {
    const float a = 2 * kPi * float(i) / 6;
    lw::ItemBlock orb = object("Demo/Orb.lwo", {});
    follow(orb, [=](float t) {
      const float b = a + 2 * kPi * t / 6;
      return Vec3{2.4f * std::sin(b), 1.6f + 0.6f * std::sin(t * 2 + float(i)), 2.4f * std::cos(b)};
    });
    pulse_scale(orb, 0.8f, 1.25f);
    s.items.push_back(orb);
  }
  lw::ItemBlock core = object("Demo/Orb.lwo", {0, 1.6f, 0});
  pulse_scale(core, 1.4f, 1.9f, 2);
  s.items.push_back(core);
  ring_of(s, "Demo/Cube.lwo", 12, 5, 0.25f, 0);
  lw::LightBlock glow = light(1, {0, 1.6f, 0}, {1, 0.6f, 0.2f}, 1);
  glow.intensity_envelope = beat_pulse(0.8f, 2);
  lw::LightBlock rim = light(0, {0, 6, -8}, {0.5f, 0.6f, 1}, 0.8f);
  point_at(rim, {0, 0, 0});
  s.lights = {rim, glow};
  s.cameras = {
      camera("Spin", orbit(7, 2.2f, 0, 0.5f), still({0, 1.4f, 0})),
      camera("Top", orbit(2.5f, 7, 1, -0.3f), still({0, 1, 0}), 2.4f),
  };
  s.backdrop = {0.08f, 0.04f, 0.12f};
  fog(s, {0.1f, 0.05f, 0.15f}, 6, 25);
  return s;
}

// Screens showing the plasma, one image sequence in a faster texture cycle.
lw::SceneFile screens() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  for (int i = -1; i <= 1; ++i) {
    lw::ItemBlock screen = object("Demo/Screen.lwo", {float(i) * 3.4f, 1.7f, std::fabs(float(i))});
    screen.motion[3] = lw::constant_envelope(float(i) * 0.45f);
    s.items.push_back(screen);
  }
  lw::ItemBlock knot = object("Demo/Knot.lwo", {0, 0.9f, -2.5f});
  spin(knot, 5);
  knot.motion[6] = knot.motion[7] = knot.motion[8] = lw::constant_envelope(0.5f);
  s.items.push_back(knot);
  ring_of(s, "Demo/Cube.lwo", 10, 6, 0.25f, 0.3f);
  lw::LightBlock key = light(0, {0, 6, -8}, {1, 1, 1}, 0.8f);
  point_at(key, {0, 0, 0});
  lw::LightBlock lamp = light(1, {0, 3, -3}, {0.8f, 0.3f, 1}, 1);
  lamp.intensity_envelope = beat_pulse(0.5f, 1.4f);
  s.lights = {key, lamp};
  s.cameras = {
      camera("Dolly", glide({0, 1.8f, -9}, {0, 1.6f, -4.5f}, 8), still({0, 1.6f, 0})),
      camera("Tilt", glide({-5, 0.5f, -5}, {5, 3, -5}, 8), still({0, 1.5f, 0.5f})),
  };
  s.backdrop = {0.05f, 0.05f, 0.08f};
  return s;
}

// A terminal in the dark: its settings row's glow mode 2 keeps only what glows (the screen's mask
// and the orbs), each in a green halo.
lw::SceneFile login() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  s.items.push_back(object("Demo/Terminal.lwo", {0, 1.7f, 0}));
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * kPi * float(i) / 5;
    lw::ItemBlock orb = object("Demo/Orb.lwo", {});
    follow(orb, [=](float t) {
      const float b = a + t * 0.9f;
      return Vec3{2.2f * std::sin(b), 1.7f + 1.1f * std::cos(b * 2), -0.8f + 0.9f * std::cos(b)};
    });
    pulse_scale(orb, 0.5f, 0.75f);
    s.items.push_back(orb);
  }
  // The typed session on the terminal, just in front of it: 33 columns of 0.2 and 21 lines 0.28
  // apart, scaled to fill the panel's width and centred on it, its first column at the null.
  lw::ItemBlock terminal = lw::null_item("Typing_Login");
  constexpr float kTextScale = 0.42f;
  const Vec3 text_at = {-3.1f * kTextScale, 2.95f - 0.2f * kTextScale, -0.02f};
  for (int axis = 0; axis < 3; ++axis) {
    terminal.motion[size_t(axis)] = lw::constant_envelope(text_at[size_t(axis)]);
    terminal.motion[size_t(6 + axis)] = lw::constant_envelope(kTextScale);
  }
  s.items.push_back(terminal);
  lw::LightBlock key = light(0, {0, 4, -8}, {0.8f, 1, 0.9f}, 1);
  point_at(key, {0, 1.5f, 0});
  s.lights = {key};
  // Close enough for the glyphs to outgrow the glow's blur: the cameras show some 29 columns and
  // 15 lines, and follow the typing down the terminal.
  auto typed_line_y = [=](float t) {
    const float line = float(login_line_at(int32_t(t * 1000)));
    return text_at[1] + kTextScale * (0.1f - 0.28333333f * line);
  };
  auto framing = [=](float t) { return std::min(2.15f, typed_line_y(t) + 0.45f); };
  s.cameras = {
      camera(
          "Dolly",
          [=](float t) {
            const float e = std::min(t / 2, 1.0f), ease = e * e * (3 - 2 * e);
            return Vec3{0.5f - 0.5f * ease, framing(t) + 0.2f * (1 - ease), -4.8f + 1.35f * ease};
          },
          [=](float t) {
            return Vec3{0, framing(t), 0};
          }),
      camera(
          "Orbit",
          [=](float t) {
            const float a = -0.25f + 0.12f * (t - 2);
            return Vec3{3.45f * std::sin(a), framing(t), -3.45f * std::cos(a)};
          },
          [=](float t) {
            return Vec3{0, framing(t), 0};
          }),
  };
  s.backdrop = {0.02f, 0.05f, 0.03f};
  return s;
}

// Everything at once: a scene path the settings table does not know, so its fallback row applies.
lw::SceneFile finale() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  ring_of(s, "Demo/Column.lwo", 8, 5, 0, 0.2f);
  lw::ItemBlock knot = object("Demo/Knot.lwo", {0, 2.2f, 0});
  spin(knot, 4);
  pulse_scale(knot, 1.2f, 1.35f);
  s.items.push_back(knot);
  // A cube riding on the knot, parented to it.
  lw::ItemBlock rider = object("Demo/Cube.lwo", {0, 0.9f, 0});
  rider.parent = lw::item_ref(uint32_t(s.items.size() - 1));
  s.items.push_back(rider);
  ring_of(s, "Demo/Orb.lwo", 4, 2.2f, 0.7f, 0.8f);
  ring_of(s, "Demo/Glass.lwo", 4, 3.2f, 1.2f, 0);
  lw::LightBlock sun = light(0, {0, 8, -6}, {1, 0.8f, 0.6f}, 0.9f);
  point_at(sun, {0, 0, 0});
  lw::LightBlock a = light(1, {2, 2, -2}, {0.3f, 0.6f, 1}, 1);
  a.intensity_envelope = beat_pulse(0.6f, 1.5f);
  s.lights = {sun, a};
  s.cameras = {
      camera("Wide", orbit(9, 3.5f, -0.4f, 0.2f), still({0, 1.5f, 0})),
      camera("Close", orbit(4, 1.4f, 2.5f, -0.4f), still({0, 2, 0}), 2.2f),
  };
  s.backdrop = {0.3f, 0.2f, 0.25f};
  return s;
}

// The last bars: the hall against the sunset, lit from the front by a spot light (which the
// material programs light as a point light) and from behind by a low sun.
lw::SceneFile silhouettes() {
  lw::SceneFile s;
  s.items.push_back(object("Demo/Floor.lwo", {0, 0, 0}));
  ring_of(s, "Demo/Column.lwo", 6, 4.2f, 0, 0.5f);
  lw::ItemBlock knot = object("Demo/Knot.lwo", {0, 1.7f, 0});
  spin(knot, 8);
  s.items.push_back(knot);
  ring_of(s, "Demo/Orb.lwo", 5, 2.5f, 1, 0);
  lw::LightBlock spot = light(2, {0, 7, -3}, {1, 0.9f, 0.8f}, 1);
  point_at(spot, {0, 1.5f, 0});
  spot.cone_angle = 30;
  spot.edge_angle = 10;
  lw::LightBlock sun = light(0, {0, 8, 6}, {1, 0.6f, 0.3f}, 0.8f);
  point_at(sun, {0, 0, 0});
  s.lights = {sun, spot};
  s.cameras = {camera("Away", glide({0, 1.2f, -6}, {0, 3.5f, -13}, 4), still({0, 1.8f, 0}))};
  s.backdrop = {0.95f, 0.5f, 0.25f};
  fog(s, {0.9f, 0.5f, 0.3f}, 6, 30);
  return s;
}

// The title card: the full-screen picture, coming into focus as the screen blur's spacing (the
// null's position X) falls to nothing.
lw::SceneFile title_card() {
  lw::SceneFile s = lw::scene_of({lw::null_item("PleaseDontDissappear")});
  lw::ItemBlock blur = lw::null_item("HorizontalGaussian");
  blur.motion[0] =
      sampled([](float t) { return 0.03f * std::pow(std::fmax(0.0f, 1 - t / 1.6f), 2.0f); }, 0.1f,
              kShapeLinear);
  s.items.push_back(blur);
  s.cameras[0].name = "Card";
  return s;
}

// The end card: the last picture, blurred away over its two seconds.
lw::SceneFile end_card() {
  lw::SceneFile s = lw::scene_of({lw::null_item("Apocalypse")});
  lw::ItemBlock blur = lw::null_item("HorizontalGaussian");
  blur.motion[0] =
      sampled([](float t) { return 0.04f * std::pow(std::fmax(0.0f, t - 0.6f) / 1.4f, 2.0f); },
              0.1f, kShapeLinear);
  s.items.push_back(blur);
  s.cameras[0].name = "Card";
  return s;
}

// The main programme's scenes: each path is a key of the settings table, or (the finale) none.
const SceneDef kScenes[] = {
    {"Temple", "Demo/Scena_z_wielorybem_odplywa.lws", temple},
    {"Water", "Demo/Scena_z_wielorybem.lws", water},
    {"Leap", "Demo/Scena_z_wielorybem_skacze.lws", leap},
    {"Stomp", "Demo/Scena_z_budynkiem.lws", leap},
    {"Serpent", "Demo/Zblizenie_ryba.lws", serpent_scene},
    {"Orbs", "Demo/Scena_z_blobami.lws", orbs},
    {"Screens", "Demo/Napisy.lws", screens},
    {"Finale", "Demo/Sample_finale.lws", finale},
    {"Sunset", "Demo/Scena_cmentarz_wstep.lws", silhouettes},
    // The full-screen rows: no glow, which would whiten a picture that covers the frame, and one
    // offset driven by an envelope, for the title's fade in and the end card's fade out.
    {"Title", "Demo/FullscreenMime.lws", title_card},
    {"End", "Demo/FullscreenMime2.lws", end_card},
    {"Login", "Demo/Login.lws", login},
};

// Cuts fall on bar lines (every 2 s) of the music.
const Play kPlays[] = {
    {"Title", "Card", 0, 0, 2000},           {"Temple", "Crane", 2000, 2000, 2000},
    {"Temple", "Orbit", 4000, 4000, 4000},   {"Water", "Glide", 8000, 0, 4000},
    {"Water", "Close", 12000, 4000, 4000},   {"Serpent", "Follow", 16000, 0, 4000},
    {"Serpent", "Side", 20000, 4000, 2000},  {"Serpent", "Follow", 22000, 6000, 2000},
    {"Orbs", "Spin", 24000, 0, 2000},        {"Orbs", "Top", 26000, 2000, 2000},
    {"Leap", "High", 28000, 0, 2000},        {"Stomp", "Low", 30000, 2000, 2000},
    {"Screens", "Dolly", 32000, 0, 4000},    {"Login", "Dolly", 36000, 0, 2000},
    {"Login", "Orbit", 38000, 2000, 2000},   {"Finale", "Wide", 40000, 0, 4000},
    {"Finale", "Close", 44000, 4000, 2000},  {"Finale", "Wide", 46000, 6000, 2000},
    {"Finale", "Close", 48000, 8000, 4000},  {"Finale", "Wide", 52000, 12000, 2000},
    {"Finale", "Close", 54000, 14000, 2000}, {"Sunset", "Away", 56000, 0, 2000},
};

// Release points: after the last look at the temple, and at the serpent, orbs, water and screens.
const int32_t kReleases[] = {9000, 41000};

std::string time_text(int32_t ms) {
  return std::to_string(ms / 60000) + ":" + std::to_string(ms / 1000 % 60) + ":" +
         std::to_string(ms % 1000);
}

// The shadow areas of the scenes whose settings rows cast shadows (the water hall; the leaping hall
// twice, soft and hard): centre x, reference height, centre z and half-size over the scene's
// time. The reference height stays above the tallest thing, so the depths stay positive.
std::vector<data::PackEntry> shadow_envelopes() {
  struct Area {
    const char* stem;
    std::function<Vec3(float)> centre;
    float height;
    std::function<float(float)> size;
  };
  const Area areas[] = {
      {"Demo/Shadow_scena_wielorybem", still({0, 0, 0}), 6, [](float) { return 8.0f; }},
      {"Demo/Shadow_scena_skacze", leap_centre, 5, leap_window},
      {"Demo/Shadow_scena_budynkiem", leap_centre, 5, leap_window},
  };
  std::vector<data::PackEntry> out;
  auto add = [&out](const std::string& path, const lw::EnvelopeBlock& e) {
    out.push_back({path, bytes(lw::envelope_file_text(e))});
  };
  for (const Area& a : areas) {
    const std::string stem = a.stem;
    add(stem + "X.env", sampled([&a](float t) { return a.centre(t)[0]; }));
    add(stem + "Y.env", lw::constant_envelope(a.height));
    add(stem + "Z.env", sampled([&a](float t) { return a.centre(t)[2]; }));
    add(stem + "W.env", sampled(a.size));
  }
  return out;
}

// The colour-operation envelopes of the settings rows the sample's scenes use: the fade in from
// black at the start of the demo and the fade to black at its end (per-channel gains); the
// title card rising out of black and the end card sinking into it (offsets of the full-screen
// rows).
std::vector<data::PackEntry> colour_envelopes() {
  lw::EnvelopeBlock title_in{{{-1, 0, kShapeLinear, {}}, {0, 0.8f, kShapeLinear, {}}}};
  lw::EnvelopeBlock end_out{
      {{0, 0, kShapeLinear, {}}, {0, 1.2f, kShapeLinear, {}}, {-1, 1.95f, kShapeLinear, {}}}};
  lw::EnvelopeBlock fade_in{{{0, 0, kShapeLinear, {}}, {1, 1.5f, kShapeLinear, {}}}};
  lw::EnvelopeBlock fade_out{
      {{1, 0, kShapeLinear, {}}, {1, 2, kShapeLinear, {}}, {0, 3.8f, kShapeLinear, {}}}};
  return {{"Demo/Obwiednia_Fade_In_Poczatek.env", bytes(lw::envelope_file_text(fade_in))},
          {"Demo/Obwiednia_Fade_to_Black_Koniec.env", bytes(lw::envelope_file_text(fade_out))},
          {"Demo/MimeEnv.env", bytes(lw::envelope_file_text(title_in))},
          {"Demo/MimeEnv2.env", bytes(lw::envelope_file_text(end_out))}};
}

// Every scene of the demo: the main programme's, then each segment's.
std::vector<const SceneDef*> all_scenes() {
  std::vector<const SceneDef*> out;
  for (const SceneDef& d : kScenes) out.push_back(&d);
  for (const Segment& seg : effect_segments()) {
    for (const SceneDef& d : seg.scenes) out.push_back(&d);
  }
  return out;
}

// Every cut in global time: the main programme, the segments one after another, the end card.
std::vector<Play> all_plays() {
  std::vector<Play> out(std::begin(kPlays), std::end(kPlays));
  int32_t start = kSegmentsStartMs;
  for (const Segment& seg : effect_segments()) {
    for (Play p : seg.plays) {
      p.at += start;
      out.push_back(p);
    }
    start += seg.length_ms;
  }
  out.push_back({"End", "Card", start, 0, kEndCardMs});
  return out;
}

}  // namespace

std::string sample_script() {
  const std::vector<const SceneDef*> scenes = all_scenes();
  std::string s = "init\n";
  s += "set maxscenes " + std::to_string(scenes.size()) + "\n";
  s += "set global duration " + time_text(sample_length_ms()) + "\n";
  s += "set global start 0:0:0\n";
  s += "set global end " + time_text(sample_length_ms()) + "\n";
  s += "end_init\n\nbegin\n";
  for (const SceneDef* d : scenes) s += "load scene " + d->name + " " + d->path + "\n";
  for (const Play& p : all_plays()) {
    s += "play scene " + p.scene + " " + p.camera + " from " + time_text(p.at) + " at " +
         time_text(p.scene_at) + " to " + time_text(p.scene_at + p.length) + "\n";
  }
  // Release points go after every play: each keeps what the timeline still shows after it.
  for (const int32_t t : kReleases) s += "garbage_collection at " + time_text(t) + "\n";
  s += "end\n";
  return s;
}

std::vector<data::PackEntry> sample_scene_entries() {
  std::vector<data::PackEntry> out;
  out.push_back({"Demo/Skrypt.txt", bytes(sample_script())});
  for (data::PackEntry& e : sample_clip_entries()) out.push_back(std::move(e));
  for (const SceneDef* d : all_scenes()) out.push_back({d->path, bytes(lw::scene_text(d->make()))});
  for (data::PackEntry& e : shadow_envelopes()) out.push_back(std::move(e));
  for (data::PackEntry& e : colour_envelopes()) out.push_back(std::move(e));
  // The login scene's typed session and the font its glyphs come from.
  out.push_back({"Demo/Login.txt", bytes(login_timing_text())});
  out.push_back({"Demo/Fonts.png", font_atlas_png()});
  for (const Segment& seg : effect_segments()) {
    for (const data::PackEntry& e : seg.files) out.push_back(e);
  }
  return out;
}

}  // namespace zarvo::tools::sample
