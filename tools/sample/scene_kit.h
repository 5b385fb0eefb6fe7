// The building blocks of the sample demo's scenes: envelopes sampled from functions, cameras that
// follow a path and look at a target, objects, lights and fog. Every scene of the sample, and
// every effect segment, is written with these. Generator only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lightwave/envelope_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/soundtrack.h"

namespace zarvo::tools::sample {

namespace lw = lightwave;
using Vec3 = std::array<float, 3>;
using Path = std::function<Vec3(float)>;

constexpr float kPi = 3.14159265f;
constexpr float kBeat = kBeatMs / 1000.0f;
// Every envelope covers the longest scene time any play asks for, with room to spare.
constexpr float kSceneSeconds = 20;
constexpr int32_t kShapeTcb = 0;
constexpr int32_t kShapeLinear = 3;

std::vector<uint8_t> bytes(const std::string& text);

// An envelope through `f` sampled every `step` seconds over the scene's time, as smooth keys.
lw::EnvelopeBlock sampled(const std::function<float(float)>& f, float step = 0.5f,
                          int32_t shape = kShapeTcb);
// Jumps to `peak` on every beat and falls back to `base` within a quarter beat.
lw::EnvelopeBlock beat_pulse(float base, float peak, int every = 1);

// Heading and pitch (radians) that turn +z towards `d`, as LightWave measures them.
void aim(Vec3 d, float* heading, float* pitch);
// Keeps a sampled angle continuous where atan2 wraps.
float unwrap(float previous, float angle);

// A camera at `eye(t)` looking at `target(t)`.
lw::CameraBlock camera(const std::string& name, const Path& eye, const Path& target,
                       float zoom = 3.2f);

// Round `centre` at `radius`, `height` above it, from angle `start` at `speed` radians a second.
Path orbit(float radius, float height, float start, float speed, Vec3 centre = {0, 0, 0});
Path still(Vec3 p);
// From `a` at time 0 to `b` at `seconds`, eased, then held.
Path glide(Vec3 a, Vec3 b, float seconds);

// An object item standing still at `position`.
lw::ItemBlock object(const std::string& path, Vec3 position);
// Turns about y once every `period` seconds (negative: the other way); `channel` 4 and 5 turn
// about pitch and bank instead.
void spin(lw::ItemBlock& item, float period, int channel = 3);
// Scales up to `peak` on every `every`-th beat.
void pulse_scale(lw::ItemBlock& item, float base, float peak, int every = 1);
void follow(lw::ItemBlock& item, const Path& path);

// Each scene lists first a light that faces what its cameras see: the material programs clamp
// only the sum of the later lights, so the first light's negative side darkens the others too.
lw::LightBlock light(int32_t type, Vec3 position, Vec3 colour, float intensity);
// Turns a distant or spot light towards `target`.
void point_at(lw::LightBlock& l, Vec3 target);

void fog(lw::SceneFile& s, Vec3 colour, float near, float far);
// `count` items of `path` on a circle of `radius` at height `y`.
void ring_of(lw::SceneFile& s, const std::string& path, int count, float radius, float y,
             float phase);

}  // namespace zarvo::tools::sample
