// Envelopes: every animated number of a scene. Keys are read once at load time and never change;
// evaluation is pure and runs every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "data/archive.h"

namespace zarvo::content {

// Span shapes: the `shape` of the key that ends a span.
enum EnvelopeShape : int32_t {
  SHAPE_TCB = 0,
  SHAPE_HERMITE = 1,
  SHAPE_BEZIER = 2,
  SHAPE_LINEAR = 3,
  SHAPE_STEPPED = 4,
  SHAPE_BEZIER_2D = 5,
};

// Behaviour before the first key (`pre_behavior`) and after the last (`post_behavior`).
enum EnvelopeBehavior : int32_t {
  BEHAVIOR_RESET = 0,
  BEHAVIOR_CONSTANT = 1,
  BEHAVIOR_REPEAT = 2,
  BEHAVIOR_OSCILLATE = 3,
  BEHAVIOR_OFFSET_REPEAT = 4,
  BEHAVIOR_LINEAR = 5,
};

struct EnvelopeKey {
  EnvelopeKey* next = nullptr;  // following key in the same array, null for the last
  EnvelopeKey* prev = nullptr;  // preceding key, null for the first
  float value = 0;
  float time = 0;  // seconds
  int32_t shape = SHAPE_TCB;
  float tension = 0, continuity = 0, bias = 0;  // TCB spans
  float param[4] = {};                          // tangents or 2D Bezier handles; 0 when unused
};

// One animated value. Copies share the key array (effect slots copy their item's channels); the
// array lives as long as its last holder.
struct Envelope {
  std::shared_ptr<EnvelopeKey[]> keys;
  int32_t key_count = 0;  // 0: the value is always 0
  int32_t pre_behavior = BEHAVIOR_RESET;
  int32_t post_behavior = BEHAVIOR_RESET;
};

// The value of `envelope` at `time` seconds. Pure: no state, no allocation; any order of times
// gives the same results.
float envelope_evaluate(const Envelope& envelope, float time);

// Reads `count` consecutive "Envelope" blocks from `vf`, starting at its position, into
// first[0 .. count-1]; leaves the position just after the last block's closing "}". Words before
// each "Envelope" are skipped. Throws core::DemoError naming the file when the file ends before a
// block is complete or a key count does not fit the file.
void envelope_read(Envelope* first, int count, data::VirtualFile vf);

// Reads the one block of the ".env" file at archive path `path`, then rewinds the file.
void envelope_load_file(Envelope& envelope, const char* path);

}  // namespace zarvo::content
