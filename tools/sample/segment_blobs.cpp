// The sample's blob segment.
#include "tools/sample/segment_blobs.h"

#include <cmath>
#include <string>

#include "content/lwo_reader.h"

#include "tools/sample/meshes.h"
#include "tools/sample/scene_kit.h"

namespace zarvo::tools::sample {

namespace {

constexpr int kNetRows = 11, kNetColumns = 19, kPathNulls = 210;
constexpr const char* kBlobFloor = "Demo/BlobFloor.lwo";

// The main programme's tiles and caustics without its normal, parallax and specular maps: the
// floor fills half of every shot, and those layers cost more there than the blobs above it.
std::vector<uint8_t> blob_floor() {
  constexpr int kCausticsFrames = 16;  // the main programme's caustics sequence
  constexpr uint16_t kAdditive = 7;
  lw::LwoObjectDesc floor = tiled_floor("BlobTiles", {1, 1, 1});
  floor.clips.push_back(lw::sequence_clip("Demo/Caustics", ".png", 3, kCausticsFrames));
  lw::LwoLayerDesc caustics = lw::image_layer(content::lwo_channel_name(content::kChannelSpecular),
                                              uint32_t(floor.clips.size()), "");
  caustics.projection = 0;  // planar, from above
  caustics.opacity_type = kAdditive;
  caustics.opacity = 0.6f;
  floor.surfaces[0].layers.push_back(caustics);
  return lw::lwo_object_bytes(floor);
}

// Where a net value weighs most: ring a of the blob (longitude -pi + 0.0635 a) reads columns
// around 0.16 a + 1, vertex b (latitude -pi/2 + 0.0641 b) rows around 0.16 b + 1.
float column_longitude(int column) {
  return -kPi + static_cast<float>(column - 1) * (0.06346652f / 0.16f);
}
float row_latitude(int row) {
  return -kPi / 2 + static_cast<float>(row - 1) * (0.06411414f / 0.16f);
}

// The blob's shape: a sphere of `base` breathing with the music, with lobes that travel round
// it. The lobes fade towards the poles (cos of the latitude), so the poles stay closed, and the
// longitude enters through whole periods, so the seam where the rings meet stays closed too.
struct Breath {
  float base, swell, lobes, lobe_size, travel;
  float operator()(float lon, float lat, float t) const {
    const float beat = 0.5f + 0.5f * std::cos(2 * kPi * t / (4 * kBeat));
    const float around = std::sin(lobes * lon + travel * t) * std::cos(lat);
    const float up = std::sin(2 * lat + 1.3f * t);
    return base + swell * beat + lobe_size * around * (0.7f + 0.3f * up);
  }
};

lw::SceneFile blobs_scene() {
  lw::SceneFile s;
  s.items.push_back(object(kBlobFloor, {0, 0, 0}));
  ring_of(s, "Demo/Cube.lwo", 14, 6.5f, 0.25f, 0.2f);
  // The light blobs float round the middle, each bobbing on its own beat.
  struct Placed {
    const char* name;
    Vec3 at;
    float bob, phase;
  };
  for (const Placed& p : {Placed{"LightBlob", {-2.4f, 1.7f, 0.6f}, 0.35f, 0},
                          Placed{"LightBlobSpotkanie", {2.4f, 1.5f, 0.9f}, 0.3f, 2},
                          Placed{"Kula_przy_statku", {0.2f, 3.1f, 2.6f}, 0.25f, 4}}) {
    lw::ItemBlock blob = lw::null_item(p.name);
    follow(blob, [p](float t) {
      return Vec3{p.at[0], p.at[1] + p.bob * std::sin(1.4f * t + p.phase), p.at[2]};
    });
    spin(blob, 9 + p.phase);
    s.items.push_back(blob);
  }
  // The metaballs move in the plane of their null, which faces the cameras; their field spans
  // about 14 units, scaled down to the middle of the scene.
  lw::ItemBlock balls = lw::null_item("MetaBalls");
  balls.motion[1] = lw::constant_envelope(1.8f);
  balls.motion[2] = lw::constant_envelope(-0.4f);
  for (int axis = 6; axis < 9; ++axis) balls.motion[size_t(axis)] = lw::constant_envelope(0.2f);
  s.items.push_back(balls);

  lw::LightBlock key = light(0, {0, 6, -8}, {0.55f, 0.7f, 1}, 0.5f);
  point_at(key, {0, 1.5f, 0});
  lw::LightBlock warm = light(1, {0, 4, -3}, {1, 0.5f, 0.2f}, 0.6f);
  warm.intensity_envelope = beat_pulse(0.4f, 0.8f);
  lw::LightBlock cold = light(1, {3, 1, 4}, {0.2f, 0.45f, 1}, 0.45f);
  s.lights = {key, warm, cold};
  s.cameras = {
      camera("Drift", orbit(7.5f, 2.4f, -0.3f, 0.18f), still({0, 1.8f, 0.4f})),
      camera("Near", glide({-4.2f, 1.5f, -4.6f}, {-2.6f, 2, -4}, 6), still({-0.8f, 1.9f, 0.4f}),
             2.8f),
  };
  s.backdrop = {0.02f, 0.03f, 0.08f};
  fog(s, {0.03f, 0.05f, 0.12f}, 7, 26);
  return s;
}

}  // namespace

lw::SceneFile blob_path_scene(const std::function<float(float, float, float)>& radius,
                              const std::function<float(float)>& roughness) {
  lw::SceneFile s;
  for (int n = 0; n < kPathNulls; ++n) {
    lw::ItemBlock item = lw::null_item("Path" + std::to_string(n));
    if (n == kPathNulls - 1) {
      item.motion[1] = sampled(roughness, 0.25f);
    } else {
      const float lon = column_longitude(n % kNetColumns);
      const float lat = row_latitude(n / kNetColumns);
      item.motion[1] = sampled([&radius, lon, lat](float t) { return radius(lon, lat, t); }, 0.25f);
    }
    s.items.push_back(item);
  }
  static_assert(kNetRows * kNetColumns == kPathNulls - 1);
  s.cameras = {lw::CameraBlock{}};
  s.lights = {lw::LightBlock{}};
  return s;
}

Segment blobs_segment() {
  Segment seg;
  seg.scenes = {{"Blobs", "Demo/Scena_ze_statkiem.lws", blobs_scene}};
  seg.plays = {{"Blobs", "Drift", 0, 0, 4000},
               {"Blobs", "Near", 4000, 4000, 2000},
               {"Blobs", "Drift", 6000, 6000, 2000}};
  seg.length_ms = 8000;
  seg.files.push_back({kBlobFloor, blob_floor()});
  auto path = [&seg](const char* file, Breath breath, float rough, float rough_swing) {
    const lw::SceneFile scene = blob_path_scene(
        breath, [rough, rough_swing](float t) { return rough + rough_swing * std::sin(0.9f * t); });
    seg.files.push_back({file, bytes(lw::scene_text(scene))});
  };
  path("Demo/Kula_swiatla_powierzchnia.lws", {0.55f, 0.12f, 3, 0.2f, 1.6f}, 0.1f, 0.04f);
  path("Demo/Kula_swiatla_powierzchnia_spotkanie.lws", {0.5f, 0.14f, 2, 0.22f, -2.1f}, 0.12f,
       0.05f);
  path("Demo/Kula_swiatla_powierzchnia_statek.lws", {0.42f, 0.08f, 4, 0.14f, 1.1f}, 0.07f, 0.03f);
  return seg;
}

}  // namespace zarvo::tools::sample
