// The sample's underwater segment: schools of every swarm name over a sandy floor among rocks,
// the densest of them the six hundred herrings, then whales, balls and a box rippling in the
// water. Its scenes use the scene keys whose settings rows give these effects their fog, glow and
// colour, and its fish the model files the binding rows name. Generator only.
#include <cmath>
#include <string>
#include <vector>

#include "content/image_writer.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/sample/fish.h"
#include "tools/sample/meshes.h"
#include "tools/sample/scene_kit.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {

namespace {

constexpr const char* kSeabed = "Demo/Fish_seabed.lwo";
constexpr const char* kRock = "Demo/Fish_rock.lwo";

std::vector<uint8_t> png(const Picture& p) {
  return content::png_encode(p.pixels.data(), p.width, p.height, p.channels);
}

// One surface wearing `skin` through the "Texture" map; the fish programs read that map's u.
std::vector<uint8_t> dressed(lw::LwoObjectDesc o, const char* skin, Vec3 colour, float specularity,
                             float glossiness) {
  o.clips = {lw::still_clip(skin)};
  lw::LwoSurfaceDesc& s = o.surfaces[0];
  s.name = "Skin";
  o.tags = {"Skin"};
  s.color = colour;
  s.specularity = specularity;
  s.glossiness = glossiness;
  s.layers = {lw::image_layer("COLR", 1, "Texture")};
  return lw::lwo_object_bytes(o);
}

// How finely a fish is built: the bigger its school, the coarser, as each of its fish costs
// one draw and its vertices every frame, and the processor shades every vertex and sets up every
// triangle of a frame on one thread: the big schools are coarse, the smaller ones medium, and only
// the few fish seen up close fine.
enum class Detail { coarse, medium, fine };

// A fish of the given build and colour, `length` long (the boids of its species are about that
// long); boxy with metal plates for the mechanical boids.
std::vector<uint8_t> fish_file(float length, float height, float width, Vec3 colour, Detail detail,
                               float squareness = 0) {
  FishShape f;
  f.length = length;
  f.height = height * length;
  f.width = width * length;
  f.tail = 0.11f * length;
  f.dorsal = 0.06f * length;
  f.fins = detail == Detail::coarse ? 0 : 0.07f * length;
  f.squareness = squareness;
  f.rings = detail == Detail::coarse ? 5 : detail == Detail::medium ? 7 : 10;
  f.sides = detail == Detail::coarse ? 4 : detail == Detail::medium ? 6 : 10;
  const bool metal = squareness > 0;
  return dressed(fish(f), metal ? "Demo/Fish_metal.png" : "Demo/Fish_skin.png", colour,
                 metal ? 0.9f : 0.5f, metal ? 0.8f : 0.45f);
}

std::vector<data::PackEntry> files() {
  lw::LwoObjectDesc floor = floor_grid(90, 12, 12);
  lw::LwoObjectDesc stone = sphere(1, 16, 8);
  return {
      {"Demo/Fish_skin.png", png(fish_skin(128))},
      {"Demo/Fish_whale.png", png(whale_skin(128))},
      {"Demo/Fish_metal.png", png(metal_plates(128))},
      {"Demo/Fish_sand.png", png(sand(128))},
      {"Demo/Fish_stone.png", png(rock(128))},
      {kSeabed, dressed(floor, "Demo/Fish_sand.png", {0.9f, 0.85f, 0.7f}, 0, 0)},
      {kRock, dressed(stone, "Demo/Fish_stone.png", {0.6f, 0.65f, 0.6f}, 0.1f, 0.2f)},
      // The swarms' fish, by the files their rows name.
      {"Demo/slec.lwo", fish_file(1.9f, 0.11f, 0.045f, {0.75f, 0.85f, 0.95f}, Detail::coarse)},
      {"Demo/slec2.lwo", fish_file(0.4f, 0.12f, 0.05f, {0.8f, 0.9f, 1}, Detail::coarse)},
      {"Demo/slec3.lwo", fish_file(1.6f, 0.11f, 0.045f, {0.7f, 0.82f, 0.95f}, Detail::coarse)},
      {"Demo/ryba_cz.lwo", fish_file(14, 0.13f, 0.05f, {0.95f, 0.35f, 0.25f}, Detail::fine)},
      {"Demo/Ryba_Zolta.lwo", fish_file(1, 0.17f, 0.04f, {1, 0.85f, 0.15f}, Detail::coarse)},
      {"Demo/Ryba_zn.lwo", fish_file(7, 0.12f, 0.06f, {0.3f, 0.5f, 1}, Detail::medium)},
      {"Demo/Ryba_zn2.lwo", fish_file(0.8f, 0.13f, 0.05f, {0.35f, 0.6f, 1}, Detail::fine)},
      {"Demo/Mechanical_Boid.lwo",
       fish_file(2, 0.1f, 0.07f, {0.8f, 0.8f, 0.85f}, Detail::medium, 0.8f)},
      {"Demo/Ryba_ziel.lwo", fish_file(1.5f, 0.12f, 0.05f, {0.4f, 0.9f, 0.35f}, Detail::medium)},
      {"Demo/Ryba_test3.lwo", fish_file(2, 0.12f, 0.05f, {1, 0.55f, 0.2f}, Detail::coarse)},
      {"Demo/Ryba_test4.lwo", fish_file(2, 0.14f, 0.05f, {0.75f, 0.45f, 1}, Detail::coarse)},
      // The wave objects.
      {"Demo/wielo.lwo", dressed(whale(6), "Demo/Fish_whale.png", {0.6f, 0.7f, 0.85f}, 0.3f, 0.3f)},
      {"Demo/wielo2.lwo",
       dressed(whale(4), "Demo/Fish_whale.png", {0.45f, 0.5f, 0.6f}, 0.3f, 0.3f)},
      {"Demo/kula_tri2.lwo",
       dressed(wave_ball(0.9f), "Demo/Fish_skin.png", {1, 0.45f, 0.3f}, 0.7f, 0.7f)},
      {"Demo/Skrzynka.lwo",
       dressed(wave_box(1.4f), "Demo/Fish_metal.png", {0.85f, 0.65f, 0.4f}, 0.5f, 0.5f)},
  };
}

// The sea: a sandy floor, a sun from above and ahead, a lamp near the cameras, and fog.
lw::SceneFile sea(Vec3 lamp) {
  lw::SceneFile s;
  s.items.push_back(object(kSeabed, {0, -1.5f, 15}));
  lw::LightBlock sun = light(0, {0, 30, -10}, {0.75f, 0.9f, 1}, 1.1f);
  point_at(sun, {0, 0, 15});
  lw::LightBlock glow = light(1, lamp, {0.4f, 0.6f, 0.7f}, 0.6f);
  s.lights = {sun, glow};
  s.backdrop = {0.02f, 0.16f, 0.24f};
  fog(s, {0.03f, 0.2f, 0.28f}, 6, 60);
  return s;
}

void rock_at(lw::SceneFile& s, Vec3 centre, float radius) {
  lw::ItemBlock r = object(kRock, centre);
  for (int c = 6; c < 9; ++c) r.motion[size_t(c)] = lw::constant_envelope(radius);
  s.items.push_back(r);
}

// A null that the named effect follows (the swarms) or is placed by (the waves).
void school(lw::SceneFile& s, const char* name, const Path& path) {
  lw::ItemBlock n = lw::null_item(name);
  follow(n, path);
  s.items.push_back(n);
}

Path circling(Vec3 centre, float radius, float speed, float bob = 0.5f) {
  return [=](float t) {
    return Vec3{centre[0] + radius * std::sin(speed * t),
                centre[1] + bob * std::sin(1.7f * speed * t),
                centre[2] - radius * std::cos(speed * t)};
  };
}

Path line(Vec3 from, Vec3 velocity) {
  return [=](float t) {
    return Vec3{from[0] + velocity[0] * t, from[1] + velocity[1] * t + 0.3f * std::sin(t),
                from[2] + velocity[2] * t};
  };
}

// Herrings round a pillar of rocks, yellow schools round a boulder, big blue fish far off and a
// little blue school near the camera.
lw::SceneFile reef() {
  lw::SceneFile s = sea({0, 4, 2});
  // The herrings' obstacles: a pillar of three rocks; the yellow school's: one boulder.
  rock_at(s, {2.8f, 5.77f, 22.5f}, 1);
  rock_at(s, {2.8f, 2.77f, 22.5f}, 1);
  rock_at(s, {2.8f, -0.77f, 22.5f}, 2);
  rock_at(s, {-1.41f, 2.28f, 7.14f}, 1);
  school(s, "Herring_Boids", circling({2.8f, 2.5f, 22.5f}, 6, 0.45f));
  school(s, "Yellow_Boids", circling({-1.41f, 2.28f, 7.14f}, 3.2f, -0.6f));
  school(s, "Yellow_Boids_2", line({-8, 0.5f, 11}, {1.6f, 0.1f, 0.3f}));
  school(s, "Blue_Boids", line({-40, 8, 45}, {5, 0, 0}));
  school(s, "Blue_Boids_2", circling({1.5f, 1, 5}, 2, 0.8f));
  s.cameras = {camera("Wide", glide({-7, 3, -8}, {-4, 4, -5}, 8), still({0.5f, 2.5f, 14}), 2.4f)};
  return s;
}

// Six hundred herrings sweeping past.
lw::SceneFile shoal() {
  lw::SceneFile s = sea({0, 4, 3});
  rock_at(s, {-6, -1, 16}, 2.5f);
  rock_at(s, {7, -1.2f, 20}, 3);
  school(s, "Lots_of_Herrings", [](float t) {
    return Vec3{-14 + 3.2f * t, 2 + 0.6f * std::sin(0.8f * t), 13 + 2.5f * std::sin(0.45f * t)};
  });
  s.cameras = {camera(
      "Pass", glide({-5, 2, -1}, {0, 2.6f, 0}, 8),
      [](float t) {
        return Vec3{-6 + 1.6f * t, 2, 13};
      },
      2.6f)};
  return s;
}

// The mechanical school and the green ones, one of which waits four seconds before it swims.
lw::SceneFile machines() {
  lw::SceneFile s = sea({2, 4, 2});
  rock_at(s, {0, -0.5f, 14}, 2);
  school(s, "MechanicalBoids", circling({0, 3, 14}, 6, 0.5f, 1));
  school(s, "Green_Boids_2", circling({-3, 2, 10}, 4, -0.6f));
  school(s, "Green_Boids_3", line({6, 1, 8}, {-1.5f, 0.1f, 0.4f}));
  s.cameras = {camera("Cam", orbit(14, 3, -0.3f, 0.08f, {0, 0, 14}), still({0, 2.5f, 12}), 2.4f)};
  return s;
}

// Schools that start late: the small fish at 8.5 s, the first medium school at 13.5 s, the
// second at once.
lw::SceneFile late() {
  lw::SceneFile s = sea({0, 5, -8});
  rock_at(s, {-0.4f, 0.7f, -2.8f}, 3.5f);
  rock_at(s, {-0.4f, 3.7f, -2.8f}, 1.5f);
  rock_at(s, {-0.4f, 6.7f, -2.8f}, 1.5f);
  rock_at(s, {-10.41f, 4.4f, 4.36f}, 1.5f);
  school(s, "BoidsSmall", circling({-0.4f, 3.5f, -2.8f}, 6, 0.5f));
  school(s, "BoidsMedium", circling({-10.41f, 4.4f, 4.36f}, 4, 0.6f));
  school(s, "BoidsMedium2", line({-14, 2, 0}, {1.4f, 0, -0.2f}));
  s.cameras = {camera("Cam", still({9, 5, -16}), still({-4, 3.5f, 0}), 2.2f)};
  return s;
}

// Giant red herrings far off, tiny ones close by.
lw::SceneFile giants() {
  lw::SceneFile s = sea({0, 3, 1});
  school(s, "Herring_Boids_2", line({-60, 14, 80}, {7, 0, 0}));
  school(s, "Herring_Boids_3", circling({0.3f, 1.4f, 3}, 0.8f, 1.2f, 0.2f));
  s.cameras = {camera("Cam", glide({0, 1.5f, -1}, {0, 2, 0}, 4), still({0, 6, 30}), 2.2f)};
  return s;
}

// Two whales swimming past each other, and balls and a box wobbling in the current.
lw::SceneFile whales() {
  lw::SceneFile s = sea({0, 5, 0});
  auto swim = [&s](const char* name, const Path& path, float heading) {
    lw::ItemBlock n = lw::null_item(name);
    follow(n, path);
    n.motion[3] = lw::constant_envelope(heading);
    n.motion[5] = sampled([](float t) { return 0.06f * std::sin(0.9f * t); });
    s.items.push_back(n);
  };
  swim("Whale", line({-8, 3, 11}, {1.3f, 0, 0}), 0);
  swim("Whale_Fast", line({12, 5, 18}, {-2, 0, 0}), kPi);
  auto bob = [&s](const char* name, Vec3 at, float spin_period) {
    lw::ItemBlock n = lw::null_item(name);
    follow(n, [at](float t) { return Vec3{at[0], at[1] + 0.3f * std::sin(t + at[0]), at[2]}; });
    spin(n, spin_period);
    s.items.push_back(n);
  };
  bob("Kula", {-3.5f, 1.2f, 8}, 9);
  bob("Kula2", {3.5f, 1.6f, 9}, -11);
  bob("Cube", {0, 0.4f, 7}, 14);
  s.cameras = {camera("Side", glide({0, 2, -2}, {1, 2.8f, 0}, 6), still({0, 2.8f, 13}), 2.3f)};
  return s;
}

}  // namespace

Segment fish_segment() {
  Segment seg;
  seg.scenes = {
      {"FishReef", "Demo/Scena_z_boidami.lws", reef},
      {"FishShoal", "Demo/Scena_z_duzo_boidow.lws", shoal},
      {"FishMachines", "Demo/BoidsSyf.lws", machines},
      {"FishLate", "Demo/BoidsSyf2.lws", late},
      {"FishGiants", "Demo/BoidsSyf3.lws", giants},
      {"FishWhales", "Demo/Scena_z_wielorybem_babka.lws", whales},
  };
  seg.plays = {
      {"FishReef", "Wide", 0, 1000, 6000},        {"FishShoal", "Pass", 6000, 1000, 6000},
      {"FishMachines", "Cam", 12000, 2000, 4000}, {"FishLate", "Cam", 16000, 7000, 4000},
      {"FishLate", "Cam", 20000, 12500, 2000},    {"FishGiants", "Cam", 22000, 1000, 2000},
      {"FishWhales", "Side", 24000, 0, 6000},
  };
  seg.length_ms = 30000;
  seg.files = files();
  return seg;
}

}  // namespace zarvo::tools::sample
