// The building blocks of the sample demo's scenes.
#include "tools/sample/scene_kit.h"

#include <cmath>

namespace zarvo::tools::sample {

// Turns plain functions of time into keyframed motion for scene items, lights and cameras. Paths
// such as those from orbit, still and glide are closures; sampled evaluates them into envelope
// keys at once, so nothing of a closure outlives the building of the scene. In the motion arrays,
// slots 0 to 2 hold position, 3 heading, 4 pitch and 6 to 8 scale, with angles in radians.
float unwrap(float previous, float angle) {
  while (angle - previous > kPi) angle -= 2 * kPi;
  while (angle - previous < -kPi) angle += 2 * kPi;
  // Now within half a turn of previous: after 3.0, an angle of -3.0 becomes about 3.28, so
  // interpolation takes the short way round.
  return angle;
}

std::vector<uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

lw::EnvelopeBlock sampled(const std::function<float(float)>& f, float step, int32_t shape) {
  lw::EnvelopeBlock e;
  // The slack keeps the final key when rounding in the repeated additions carries t just past the
  // end. The step must be positive or the loop never ends.
  for (float t = 0; t <= kSceneSeconds + 1e-3f; t += step) {
    lw::KeyLine key;
    key.value = f(t);
    key.time = t;
    key.shape = shape;
    e.keys.push_back(key);
  }
  return e;
}

lw::EnvelopeBlock beat_pulse(float base, float peak, int every) {
  lw::EnvelopeBlock e;
  for (int beat = 0; float(beat) * kBeat <= kSceneSeconds; beat += every) {
    const float t = float(beat) * kBeat;
    e.keys.push_back({peak, t, kShapeLinear, {}});
    // The value drops to base within a quarter beat, then climbs in a straight line to the next
    // peak.
    e.keys.push_back({base, t + kBeat / 4, kShapeLinear, {}});
  }
  return e;
}

// Zero heading faces +z and positive pitch looks down: {0, -1, 1} gives a pitch of pi/4.
void aim(Vec3 d, float* heading, float* pitch) {
  *heading = std::atan2(d[0], d[2]);
  *pitch = std::atan2(-d[1], std::sqrt(d[0] * d[0] + d[2] * d[2]));
}

lw::CameraBlock camera(const std::string& name, const Path& eye, const Path& target, float zoom) {
  lw::CameraBlock c;
  c.name = name;
  c.zoom = zoom;
  for (int axis = 0; axis < 3; ++axis) {
    c.motion[size_t(axis)] = sampled([=](float t) { return eye(t)[size_t(axis)]; });
  }
  float last_heading = 0;
  // Relies on sampled calling it once per key in rising time, since each heading is unwrapped
  // against the last.
  c.motion[3] = sampled([&](float t) {
    float h, p;
    const Vec3 e = eye(t), g = target(t);
    aim({g[0] - e[0], g[1] - e[1], g[2] - e[2]}, &h, &p);
    last_heading = unwrap(last_heading, h);
    return last_heading;
  });
  // Pitch stays within a quarter turn of level, so it needs no unwrapping.
  c.motion[4] = sampled([&](float t) {
    float h, p;
    const Vec3 e = eye(t), g = target(t);
    aim({g[0] - e[0], g[1] - e[1], g[2] - e[2]}, &h, &p);
    return p;
  });
  return c;
}

Path orbit(float radius, float height, float start, float speed, Vec3 centre) {
  return [=](float t) {
    const float a = start + speed * t;
    // A start of 0 is on the -z side of the centre, whereas ring_of begins at +z.
    return Vec3{centre[0] + radius * std::sin(a), centre[1] + height,
                centre[2] - radius * std::cos(a)};
  };
}

Path still(Vec3 p) {
  return [p](float) { return p; };
}

Path glide(Vec3 a, Vec3 b, float seconds) {
  return [=](float t) {
    // Past `seconds` the path rests at b.
    const float s = std::fmin(1.0f, t / seconds);
    const float e = s * s * (3 - 2 * s);
    return Vec3{a[0] + (b[0] - a[0]) * e, a[1] + (b[1] - a[1]) * e, a[2] + (b[2] - a[2]) * e};
  };
}

lw::ItemBlock object(const std::string& path, Vec3 position) {
  lw::ItemBlock item;
  item.name = path;
  for (int axis = 0; axis < 3; ++axis) {
    item.motion[size_t(axis)] = lw::constant_envelope(position[size_t(axis)]);
  }
  return item;
}

// Turns about y once every `period` seconds (negative: the other way).
void spin(lw::ItemBlock& item, float period, int channel) {
  // Linear keys keep the speed constant, and the angle grows past a full turn without wrapping
  // back.
  item.motion[size_t(channel)] =
      sampled([=](float t) { return 2 * kPi * t / period; }, 1, kShapeLinear);
}

void pulse_scale(lw::ItemBlock& item, float base, float peak, int every) {
  for (int axis = 6; axis < 9; ++axis) item.motion[size_t(axis)] = beat_pulse(base, peak, every);
}

void follow(lw::ItemBlock& item, const Path& path) {
  for (int axis = 0; axis < 3; ++axis) {
    item.motion[size_t(axis)] = sampled([=](float t) { return path(t)[size_t(axis)]; });
  }
}

lw::LightBlock light(int32_t type, Vec3 position, Vec3 colour, float intensity) {
  lw::LightBlock l;
  l.type = type;
  l.color = colour;
  l.intensity = intensity;
  for (int axis = 0; axis < 3; ++axis) {
    l.motion[size_t(axis)] = lw::constant_envelope(position[size_t(axis)]);
  }
  return l;
}

void point_at(lw::LightBlock& l, Vec3 target) {
  float h, p;
  // Reads the first position keys, so the position must be set before this call.
  const Vec3 d = {target[0] - l.motion[0].keys[0].value, target[1] - l.motion[1].keys[0].value,
                  target[2] - l.motion[2].keys[0].value};
  aim(d, &h, &p);
  l.motion[3] = lw::constant_envelope(h);
  l.motion[4] = lw::constant_envelope(p);
}

void fog(lw::SceneFile& s, Vec3 colour, float near, float far) {
  s.fog_type = 1;
  s.fog_min_distance = near;
  s.fog_max_distance = far;
  s.fog_min_amount = 0;
  s.fog_max_amount = 0.8f;
  s.fog_color = colour;
}

void ring_of(lw::SceneFile& s, const std::string& path, int count, float radius, float y,
             float phase) {
  for (int i = 0; i < count; ++i) {
    const float a = phase + 2 * kPi * float(i) / float(count);
    s.items.push_back(object(path, {radius * std::sin(a), y, radius * std::cos(a)}));
  }
}

}  // namespace zarvo::tools::sample
