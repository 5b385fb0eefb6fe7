// One stream of bubbles without GL: the random sizes and phases drawn at load time, the five
// motion routines that move every bubble on the processor each frame and write the positions the
// frame uploads, the pulse phase, and the bytes of the normal texture that shades a quad as a
// sphere. Setup at load time; the routines per frame, with no allocation.
#pragma once

#include <cstdint>
#include <vector>

#include "content/effect_slot.h"

namespace zarvo::effects {

// Parameter words of a bubble slot (the binding table writes the integers and floats).
enum BubbleParam : int {
  BUBBLE_TEXTURE = 1,     // name of the shared normal texture
  BUBBLE_LAST_TIME = 2,   // ms of the previous motion update
  BUBBLE_TOP = 3,         // a bubble rising past this starts again from the bottom
  BUBBLE_SPEED_DIV = 4,   // divisor of the random start speed
  BUBBLE_LIFT_DIV = 5,    // divisor of the random lift
  BUBBLE_SIZE_NUM = 6,    // numerator and divisor of the random part of the size
  BUBBLE_SIZE_DIV = 7,    //
  BUBBLE_JITTER_DIV = 8,  // divisor of the per-corner size jitter
  BUBBLE_DRAWN = 9,       // nonzero once the routine has drawn its bubbles' random state
  BUBBLE_BASE_NUM = 10,   // numerator and divisor of the fixed part of the size
  BUBBLE_BASE_DIV = 11,   //
  BUBBLE_START_S = 16,    // float, seconds: the delayed routine's start time
  BUBBLE_COUNT = 38,      // number of bubbles N
  BUBBLE_DIFFUSE = 40,    // floats 40 to 43
  BUBBLE_SPECULAR = 44,   // floats 44 to 47
};

constexpr int32_t kMaxBubbles = 450;  // the most a binding row asks for
constexpr int kBubbleVertices = 4;    // one quad per bubble
constexpr int kBubbleTextureSize = 256;

// One bubble's motion, drawn at its first frame. The path routine uses `angle` and `spread` as
// the x and y scale of its path.
struct Bubble {
  float angle = 0, spread = 0;
  float rise = 0;   // height along the stream, or the time value of the path envelopes
  float speed = 0;  // per second
  float start_speed = 0;
  float lift = 0;  // per second squared
};

// Texture-coordinate set 0 of one quad vertex: which corner (0 or 1 across, 0 or 1 up), the
// bubble's size at that vertex and its pulse phase (0 to 2 radians).
struct BubbleCorner {
  float x = 0, y = 0, size = 0, phase = 0;
};

// The stream's own record. Every vector has its final size after bubble_stream_init.
struct BubbleState {
  std::vector<Bubble> bubbles;        // N
  std::vector<float> positions;       // N x 4 vertices x (x, y, z): what the frame uploads
  std::vector<BubbleCorner> corners;  // N x 4, vertices (0, 0), (0, 1), (1, 1), (1, 0)
  uint32_t corner_buffer = 0;         // GL buffer of `corners`, made by the family's setup
};

// The routine signature stored in a bubble slot's `variant`: moves every bubble to `time_ms`
// (scene time) and writes the positions.
using BubbleRoutine = void (*)(content::EffectInstance& slot, int32_t time_ms);

// Rise in a cone that widens with the square root of the height, recycled at the top.
void bubbles_cone(content::EffectInstance& slot, int32_t time_ms);
// As the cone, starting after BUBBLE_START_S seconds of scene time and never recycled.
void bubbles_delayed(content::EffectInstance& slot, int32_t time_ms);
// A wider and slower cone, all round.
void bubbles_wide(content::EffectInstance& slot, int32_t time_ms);
// A ring that widens as it rises.
void bubbles_ring(content::EffectInstance& slot, int32_t time_ms);
// Along the three path envelopes of the slot (channels 6, 7 and 8), each bubble scaled on x and y.
void bubbles_path(content::EffectInstance& slot, int32_t time_ms);

// The slot's routine, from its `variant`; throws core::DemoError for a slot without one.
BubbleRoutine bubble_routine(const content::EffectInstance& slot);

// Load time: seeds the demo random generator with 0 and draws every bubble's corner records
// (sizes and phases), makes the slot's BubbleState, and loads the path routine's three envelope
// files, named one per line in `file_name`, into channels 6 to 8. Throws core::DemoError naming
// the slot for a bubble count outside 1 to kMaxBubbles, a path slot without three file names, and
// for an envelope file that cannot be read.
BubbleState& bubble_stream_init(content::EffectInstance& slot);

// Whether the stream is drawn at `time_ms`: always, except a delayed stream before its start.
bool bubbles_shown(const content::EffectInstance& slot, int32_t time_ms);

// The pulse phase at `time_ms`: a saw tooth from -3.1415 rising by 1 per second, period 6283 ms.
float bubble_pulse(int32_t time_ms);

// The bubble normal texture, 256 x 256 RGBA rows: inside the unit disc the sphere's normal as
// colour ((n + 1) x 128), outside it 0, with the alpha softened twice.
std::vector<uint8_t> bubble_texture_bytes();

}  // namespace zarvo::effects
