// The sample demo in parts: the scenes of the main programme, then one segment per effect family,
// then the end card. A segment brings its scenes, its cuts and every file its scenes name; the
// demo, its script and its music grow by each segment. Generator only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/archive.h"
#include "tools/lightwave/scene_writer.h"

namespace zarvo::tools::sample {

// A scene of the demo script: its script name, its file and how to write it.
struct SceneDef {
  std::string name;
  std::string path;
  std::function<lightwave::SceneFile()> make;
};

// One cut: from time `at` (ms) for `length` ms, scene time from `scene_at`. In a segment `at`
// counts from the segment's start.
struct Play {
  std::string scene;
  std::string camera;
  int32_t at, scene_at, length;
};

struct Segment {
  std::vector<SceneDef> scenes;
  std::vector<Play> plays;
  int32_t length_ms = 0;               // whole bars of the music: a multiple of 2000
  std::vector<data::PackEntry> files;  // objects, images, envelopes and other files it names
};

// The effect families' segments, in the order they play.
const std::vector<Segment>& effect_segments();

// When the first segment starts: right after the main programme.
constexpr int32_t kSegmentsStartMs = 58000;
// The end card's length; it closes the demo.
constexpr int32_t kEndCardMs = 2000;

// The demo's length: the script's duration and end, and the music's length.
int32_t sample_length_ms();

}  // namespace zarvo::tools::sample
