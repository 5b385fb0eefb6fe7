// The bubbles' random state, their motion and the normal texture, without GL.
#include "effects/bubbles/bubble_stream.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/envelope.h"
#include "core/demo_random.h"
#include "core/error.h"
#include "effects/effect_family.h"

namespace zarvo::effects {

using content::EffectInstance;

namespace {

enum class Motion { cone, delayed, wide, ring, path };

float u() {
  return static_cast<float>(core::demo_rand());
}

int32_t int_param(const EffectInstance& slot, int index) {
  return slot.param[index].as_int();
}

float float_of(const EffectInstance& slot, int index) {
  return static_cast<float>(slot.param[index].as_int());
}

// Scene time in seconds, in single precision: the delayed start is compared in it, by the motion
// and by the drawing alike, so a stream is never drawn before its first positions are written.
float seconds(int32_t time_ms) {
  return static_cast<float>(time_ms) * 0.001f;
}

// The random state of every bubble, drawn in the order rise, angle, spread, speed, lift.
void draw_bubbles(EffectInstance& slot, BubbleState& state, Motion motion, int32_t time_ms) {
  const float speed_div = float_of(slot, BUBBLE_SPEED_DIV) * 32767.0f;
  const float lift_div = float_of(slot, BUBBLE_LIFT_DIV) * 32767.0f;
  const bool cone = motion == Motion::cone || motion == Motion::delayed;
  const float scale = cone ? 100.0f : 10000.0f;  // of the speed and the lift
  for (Bubble& b : state.bubbles) {
    switch (motion) {
      case Motion::cone:
      case Motion::delayed:
        b.rise = u() * 3.0518509e-6f;    // 0 to 0.1
        b.angle = u() * 0.00009587673f;  // 0 to pi
        b.spread = u() / 32767.0f;       // 0 to 1
        break;
      case Motion::wide:
      case Motion::ring:
        b.rise = u() * 0.0003051851f;                                                // 0 to 10
        b.angle = u() * 0.00019175345f;                                              // 0 to 2 pi
        b.spread = motion == Motion::wide ? u() / 32767.0f : u() * 0.000036622212f;  // 1, 1.2
        break;
      case Motion::path:
        b.rise = u() * 3.051851e-6f;       // 0 to 0.1
        b.angle = u() / 32767.0f + 0.7f;   // x scale, 0.7 to 1.7
        b.spread = u() / 32767.0f + 0.7f;  // y scale
        break;
    }
    b.speed = b.start_speed = u() / speed_div * scale;
    b.lift = u() / lift_div * scale;
  }
  if (motion == Motion::wide || motion == Motion::ring)
    slot.param[BUBBLE_LAST_TIME].set_int(time_ms);
  slot.param[BUBBLE_DRAWN].set_int(1);
}

void write_position(float* out, float x, float y, float z) {
  for (int v = 0; v < kBubbleVertices; ++v) {
    out[3 * v] = x;
    out[3 * v + 1] = y;
    out[3 * v + 2] = z;
  }
}

// One motion update: positions from the state as it stands, then
//   speed += lift x dt, rise += speed x dt (dt in seconds, never negative),
// and, except for the delayed stream, a bubble past the top starts again at 0 with its start speed.
template <Motion M>
void move(EffectInstance& slot, int32_t time_ms) {
  BubbleState& state = effect_state<BubbleState>(slot);
  if (slot.param[BUBBLE_DRAWN].as_int() == 0) draw_bubbles(slot, state, M, time_ms);
  if (slot.restart != 0) {
    slot.param[BUBBLE_LAST_TIME].set_int(time_ms);
    slot.restart = 0;
  }
  // Time going back without a restart (the demo always restarts on a jump) moves nothing.
  const int32_t dt_ms = std::max(0, time_ms - slot.param[BUBBLE_LAST_TIME].as_int());
  const float dt = static_cast<float>(dt_ms) * 0.001f;
  const float top = float_of(slot, BUBBLE_TOP);
  if (M != Motion::delayed || bubbles_shown(slot, time_ms)) {
    float* out = state.positions.data();
    for (Bubble& b : state.bubbles) {
      if constexpr (M == Motion::path) {
        write_position(out, content::envelope_evaluate(slot.channels[6], b.rise) * b.angle,
                       content::envelope_evaluate(slot.channels[7], b.rise) * b.spread,
                       content::envelope_evaluate(slot.channels[8], b.rise));
      } else {
        const float root = std::sqrt(b.rise);
        const float c = M == Motion::ring ? root + b.spread : root * b.spread;
        write_position(out, c * std::cos(b.angle), b.rise, c * std::sin(b.angle));
      }
      out += 3 * kBubbleVertices;
      b.speed += b.lift * dt;
      b.rise += b.speed * dt;
      if (M != Motion::delayed && b.rise > top) {
        b.rise = 0;
        b.speed = b.start_speed;
      }
    }
  }
  slot.param[BUBBLE_LAST_TIME].set_int(time_ms);
}

// The three file names of a path slot, one per line.
void load_path(EffectInstance& slot) {
  std::string names(slot.file_name);
  size_t start = 0;
  for (int c = 6; c < 9; ++c) {
    const size_t end = std::min(names.find('\n', start), names.size());
    if (start >= names.size() || end == start) {
      throw core::DemoError(slot.file_name, "a bubble path needs three envelope files, one a line");
    }
    content::envelope_load_file(slot.channels[c], names.substr(start, end - start).c_str());
    start = end + 1;
  }
}

}  // namespace

void bubbles_cone(EffectInstance& slot, int32_t time_ms) {
  move<Motion::cone>(slot, time_ms);
}
void bubbles_delayed(EffectInstance& slot, int32_t time_ms) {
  move<Motion::delayed>(slot, time_ms);
}
void bubbles_wide(EffectInstance& slot, int32_t time_ms) {
  move<Motion::wide>(slot, time_ms);
}
void bubbles_ring(EffectInstance& slot, int32_t time_ms) {
  move<Motion::ring>(slot, time_ms);
}
void bubbles_path(EffectInstance& slot, int32_t time_ms) {
  move<Motion::path>(slot, time_ms);
}

BubbleRoutine bubble_routine(const EffectInstance& slot) {
  if (slot.variant == nullptr) {
    throw core::DemoError(slot.file_name, "a bubble stream without its motion routine");
  }
  return effect_variant_of<void(EffectInstance&, int32_t)>(slot);
}

BubbleState& bubble_stream_init(EffectInstance& slot) {
  const int32_t n = int_param(slot, BUBBLE_COUNT);
  if (n < 1 || n > kMaxBubbles) {
    throw core::DemoError(slot.file_name, "a bubble stream of " + std::to_string(n) +
                                              " bubbles (1 to " + std::to_string(kMaxBubbles) +
                                              ")");
  }
  if (bubble_routine(slot) == &bubbles_path) load_path(slot);
  core::demo_srand(0);
  slot.param[BUBBLE_DRAWN].set_int(0);
  BubbleState& state = effect_state_create<BubbleState>(slot);
  state.bubbles.resize(static_cast<size_t>(n));
  state.positions.assign(static_cast<size_t>(n) * kBubbleVertices * 3, 0.0f);
  state.corners.resize(static_cast<size_t>(n) * kBubbleVertices);
  const float size_num = float_of(slot, BUBBLE_SIZE_NUM),
              size_div = float_of(slot, BUBBLE_SIZE_DIV);
  const float jitter_div = float_of(slot, BUBBLE_JITTER_DIV);
  const float base = float_of(slot, BUBBLE_BASE_NUM) / float_of(slot, BUBBLE_BASE_DIV);
  static constexpr float kCorners[kBubbleVertices][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int32_t b = 0; b < n; ++b) {
    BubbleCorner* corner = &state.corners[static_cast<size_t>(b) * kBubbleVertices];
    for (int v = 0; v < kBubbleVertices; ++v) {
      corner[v].x = kCorners[v][0];
      corner[v].y = kCorners[v][1];
      corner[v].phase = u() * 0.00006103888f;  // 0 to 2
    }
    // size0 = u x p6 / (32767 x p7) + p10 / p11; the other corners between size0 (1 - 1/p8) and
    // size0.
    const float size0 = u() * size_num * 0.00003051851f / size_div + base;
    corner[0].size = size0;
    for (int v = 1; v < kBubbleVertices; ++v) {
      corner[v].size = u() * size0 / (jitter_div * 32767.0f) + size0 - size0 / jitter_div;
    }
  }
  return state;
}

bool bubbles_shown(const EffectInstance& slot, int32_t time_ms) {
  if (slot.variant == nullptr || bubble_routine(slot) != &bubbles_delayed) return true;
  return seconds(time_ms) > slot.param[BUBBLE_START_S].as_float();
}

float bubble_pulse(int32_t time_ms) {
  return static_cast<float>(time_ms % 6283) * 0.001f - 3.1415f;
}

std::vector<uint8_t> bubble_texture_bytes() {
  constexpr int n = kBubbleTextureSize;
  std::vector<uint8_t> rgba(size_t{n} * n * 4, 0);
  for (int r = 0; r < n; ++r) {
    const float y = -1.1f + static_cast<float>(r) * 0.00859375f;  // 2.2 / 256
    for (int c = 0; c < n; ++c) {
      const float x = -1.1f + static_cast<float>(c) * 0.00859375f;
      const float l = 1.0f - x * x - y * y;
      if (l < 0) continue;
      uint8_t* t = &rgba[(size_t(r) * n + size_t(c)) * 4];
      // The centre comes to 2 x 128 only at l = 1 exactly; a byte holds at most 255 there.
      auto byte = [](float v) { return static_cast<uint8_t>(std::min(255, static_cast<int>(v))); };
      t[0] = byte((x + 1) * 128);
      t[1] = byte((y + 1) * 128);
      t[2] = byte((std::sqrt(l) + 1) * 128);
      t[3] = 255;
    }
  }
  // Alpha := trunc(0.3 a + 0.11111111 (edge neighbours) + 0.055555556 (corner neighbours)),
  // in place, rows then columns 1 to 254, twice: the disc's rim fades over a few texels.
  auto alpha = [&rgba](int r, int c) -> uint8_t& {
    return rgba[(size_t(r) * n + size_t(c)) * 4 + 3];
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 1; r < n - 1; ++r) {
      for (int c = 1; c < n - 1; ++c) {
        const float edges = float(alpha(r - 1, c)) + float(alpha(r + 1, c)) +
                            float(alpha(r, c - 1)) + float(alpha(r, c + 1));
        const float corners = float(alpha(r - 1, c - 1)) + float(alpha(r - 1, c + 1)) +
                              float(alpha(r + 1, c - 1)) + float(alpha(r + 1, c + 1));
        alpha(r, c) = static_cast<uint8_t>(0.3f * float(alpha(r, c)) + 0.11111111f * edges +
                                           0.055555556f * corners);
      }
    }
  }
  return rgba;
}

}  // namespace zarvo::effects
