// Envelopes: reading LightWave "Envelope" blocks at load time, and evaluating them at a time every
// frame.
#include "content/envelope.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/error.h"

namespace zarvo::content {
namespace {

constexpr float kOneThird = 0.33333334f;  // single-precision one third, applied as a product
constexpr float kBezierTolerance = 0.0001f;
constexpr float kFlatHandle = 0.00001f;
constexpr int kWordSize = 1024;
// The shortest key line is ten one-character words with a separator after each.
constexpr uint32_t kMinKeyBytes = 20;

// ---- evaluation ----

// Wraps `v` into the key range [lo, hi]; `periods` is how many ranges it was moved by (a whole
// number kept as a float, so that far times cannot overflow an integer).
float wrap(float v, float lo, float hi, float& periods) {
  const float r = hi - lo;
  if (r == 0) {
    periods = 0;
    return lo;
  }
  // The remainder is of v itself, not of v - lo: the format's own rule, exact for a first key at 0.
  const float u = lo + v - r * std::floor(v / r);
  const float s = u > v ? 0.5f : -0.5f;
  periods = -std::trunc((u - v) / r + s);
  return u;
}

// Tangent leaving k0 on the span k0..k1, by the shape of k0.
float outgoing(const EnvelopeKey& k0, const EnvelopeKey& k1) {
  const EnvelopeKey* p = k0.prev;
  const float d = k1.value - k0.value;
  switch (k0.shape) {
    case SHAPE_TCB: {
      const float a = (1 - k0.tension) * (1 + k0.continuity) * (1 + k0.bias);
      const float b = (1 - k0.tension) * (1 - k0.continuity) * (1 - k0.bias);
      if (p == nullptr) return b * d;
      return (k1.time - k0.time) / (k1.time - p->time) * (a * (k0.value - p->value) + b * d);
    }
    case SHAPE_HERMITE:
    case SHAPE_BEZIER:
      if (p == nullptr) return k0.param[1];
      return k0.param[1] * ((k1.time - k0.time) / (k1.time - p->time));
    case SHAPE_LINEAR:
      if (p == nullptr) return d;
      return (k1.time - k0.time) / (k1.time - p->time) * (k0.value - p->value + d);
    case SHAPE_BEZIER_2D: {
      const float v = k0.param[3] * (k1.time - k0.time);
      return std::fabs(k0.param[2]) > kFlatHandle ? v / k0.param[2] : v * 100000.0f;
    }
    default:
      return 0;
  }
}

// Tangent arriving at k1 on the span k0..k1, by the shape of k1.
float incoming(const EnvelopeKey& k0, const EnvelopeKey& k1) {
  const EnvelopeKey* n = k1.next;
  const float d = k1.value - k0.value;
  switch (k1.shape) {
    case SHAPE_TCB: {
      const float a = (1 - k1.tension) * (1 - k1.continuity) * (1 + k1.bias);
      const float b = (1 - k1.tension) * (1 + k1.continuity) * (1 - k1.bias);
      if (n == nullptr) return a * d;
      return (k1.time - k0.time) / (n->time - k0.time) * (b * (n->value - k1.value) + a * d);
    }
    case SHAPE_HERMITE:
    case SHAPE_BEZIER:
      if (n == nullptr) return k1.param[0];
      return k1.param[0] * ((k1.time - k0.time) / (n->time - k0.time));
    case SHAPE_LINEAR:
      if (n == nullptr) return d;
      return (k1.time - k0.time) / (n->time - k0.time) * (d + n->value - k1.value);
    case SHAPE_BEZIER_2D: {
      const float v = k1.param[1] * (k1.time - k0.time);
      return std::fabs(k1.param[0]) > kFlatHandle ? v / k1.param[0] : v * 100000.0f;
    }
    default:
      return 0;
  }
}

float bez(float x0, float x1, float x2, float x3, float t) {
  const float c = 3 * (x1 - x0);
  const float b = 3 * (x2 - x1) - c;
  const float a = x3 - x0 - c - b;
  return a * t * t * t + b * t * t + c * t + x0;
}

// The 2D Bezier span k0..k1 at `time`: the curve parameter is found by bisection on the time
// polynomial, then the value polynomial is taken there.
float bezier_2d(const EnvelopeKey& k0, const EnvelopeKey& k1, float time) {
  const bool k0_2d = k0.shape == SHAPE_BEZIER_2D;
  const float x0 = k0.time;
  const float x1 = k0_2d ? k0.time + k0.param[2] : k0.time + (k1.time - k0.time) * kOneThird;
  const float x2 = k1.time + k1.param[0];
  const float x3 = k1.time;
  float t0 = 0, t1 = 1, t = 0.5f;
  for (;;) {
    t = t0 + (t1 - t0) * 0.5f;
    const float v = bez(x0, x1, x2, x3, t);
    if (std::fabs(time - v) <= kBezierTolerance) break;
    // A time the curve never reaches (handles that fold the curve back) would bisect forever once
    // the interval has no float left between its ends.
    if (t == t0 || t == t1 || std::isnan(v)) break;
    if (v > time) {
      t1 = t;
    } else {
      t0 = t;
    }
  }
  const float y0 = k0.value;
  const float y1 = k0_2d ? k0.value + k0.param[3] : k0.value + k0.param[1] * kOneThird;
  const float y2 = k1.value + k1.param[1];
  const float y3 = k1.value;
  return bez(y0, y1, y2, y3, t);
}

// ---- reading ----

struct BlockReader {
  data::VirtualFile vf;
  char word[kWordSize] = {};

  [[noreturn]] void fail(const std::string& problem) const {
    throw core::DemoError(vf->name, problem);
  }
  void next_word(const char* context) {
    if (!data::vfile_scan_word(vf, word, sizeof word)) {
      fail(std::string("the file ends inside an envelope, before ") + context);
    }
  }
  bool is(const char* keyword) const { return std::strcmp(word, keyword) == 0; }
  // A number that does not parse leaves `out` as it was; the file ending does not.
  template <typename T>
  void number(const char* format, T& out, const char* context) {
    if (data::vfile_scan(vf, format, &out) == EOF) {
      fail(std::string("the file ends inside an envelope, before ") + context);
    }
  }
};

void read_block(BlockReader& r, Envelope& env) {
  while (!r.is("Envelope")) r.next_word("\"Envelope\"");
  int32_t count = 0;
  r.number("%d", count, "the key count");
  const uint32_t left = r.vf->start + r.vf->size - r.vf->pos;
  if (count < 0 || uint32_t(count) > left / kMinKeyBytes + 1) {
    r.fail("\"Envelope\" key count " + std::to_string(count) + " does not fit the file");
  }
  env = Envelope{};
  env.key_count = count;
  if (count > 0) env.keys = std::make_shared<EnvelopeKey[]>(size_t(count));
  EnvelopeKey* keys = env.keys.get();
  for (int32_t i = 0; i < count; ++i) {
    keys[i].prev = i > 0 ? &keys[i - 1] : nullptr;
    keys[i].next = i + 1 < count ? &keys[i + 1] : nullptr;
  }
  for (int32_t i = 0; i < count; ++i) {
    EnvelopeKey& k = keys[i];
    r.next_word("a key");
    r.number("%f", k.value, "a key value");
    r.number("%f", k.time, "a key time");
    r.number("%d", k.shape, "a key shape");
    int skipped = 6;
    if (k.shape == SHAPE_TCB || k.shape == SHAPE_HERMITE || k.shape == SHAPE_BEZIER) {
      r.number("%f", k.tension, "a key parameter");
      r.number("%f", k.continuity, "a key parameter");
      r.number("%f", k.bias, "a key parameter");
      r.number("%f", k.param[0], "a key parameter");
      r.number("%f", k.param[1], "a key parameter");
      skipped = 1;
    } else if (k.shape == SHAPE_BEZIER_2D) {
      for (float& p : k.param) r.number("%f", p, "a key parameter");
      skipped = 2;
    }
    for (int j = 0; j < skipped; ++j) r.next_word("a key parameter");
  }
  r.next_word("\"Behaviors\"");
  r.number("%d", env.pre_behavior, "the behaviours");
  r.number("%d", env.post_behavior, "the behaviours");
  do {
    r.next_word("\"}\"");
  } while (!r.is("}"));
}

}  // namespace

float envelope_evaluate(const Envelope& envelope, float time) {
  if (envelope.key_count <= 0 || !envelope.keys) return 0;
  const EnvelopeKey* first = &envelope.keys[0];
  if (envelope.key_count == 1) return first->value;
  const EnvelopeKey* last = &envelope.keys[size_t(envelope.key_count) - 1];
  float offset = 0;
  float periods = 0;
  const int behavior = time < first->time  ? envelope.pre_behavior
                       : time > last->time ? envelope.post_behavior
                                           : -1;
  const bool before = time < first->time;
  switch (behavior) {
    case -1:
      break;
    case BEHAVIOR_RESET:
      return 0;
    case BEHAVIOR_CONSTANT:
      return before ? first->value : last->value;
    case BEHAVIOR_REPEAT:
      time = wrap(time, first->time, last->time, periods);
      break;
    case BEHAVIOR_OSCILLATE:
      time = wrap(time, first->time, last->time, periods);
      if (std::fmod(periods, 2.0f) != 0) time = last->time - first->time - time;
      break;
    case BEHAVIOR_OFFSET_REPEAT:
      time = wrap(time, first->time, last->time, periods);
      offset = periods * (last->value - first->value);
      break;
    case BEHAVIOR_LINEAR:
      if (before) {
        return outgoing(*first, *first->next) / (first->next->time - first->time) *
                   (time - first->time) +
               first->value;
      }
      return incoming(*last->prev, *last) / (last->time - last->prev->time) * (time - last->time) +
             last->value;
    default:
      break;  // unknown codes leave the time as it is
  }

  // The mirror of a range not starting at 0, or an unknown behaviour, can leave the time outside
  // the keys: the search then stops at the last span and that span's curve is extrapolated.
  const EnvelopeKey* k0 = first;
  while (k0->next->next != nullptr && time > k0->next->time) k0 = k0->next;
  const EnvelopeKey* k1 = k0->next;
  if (time == k0->time) return k0->value + offset;
  if (time == k1->time) return k1->value + offset;

  const float t = (time - k0->time) / (k1->time - k0->time);
  switch (k1->shape) {
    case SHAPE_TCB:
    case SHAPE_HERMITE:
    case SHAPE_BEZIER: {
      const float out = outgoing(*k0, *k1);
      const float in = incoming(*k0, *k1);
      const float t2 = t * t, t3 = t2 * t;
      const float h1 = 2 * t3 - 3 * t2 + 1;
      const float h2 = 3 * t2 - 2 * t3;
      const float h3 = t3 - 2 * t2 + t;
      const float h4 = t3 - t2;
      return h1 * k0->value + h2 * k1->value + h3 * out + h4 * in + offset;
    }
    case SHAPE_LINEAR:
      return k0->value + offset + (k1->value - k0->value) * t;
    case SHAPE_STEPPED:
      return k0->value + offset;
    case SHAPE_BEZIER_2D:
      return bezier_2d(*k0, *k1, time) + offset;
    default:
      return offset;
  }
}

void envelope_read(Envelope* first, int count, data::VirtualFile vf) {
  BlockReader r{vf};
  r.next_word("\"Envelope\"");
  for (int i = 0; i < count; ++i) read_block(r, first[i]);
}

void envelope_load_file(Envelope& envelope, const char* path) {
  data::VirtualFile vf = data::vfile_open(path, "r");
  envelope_read(&envelope, 1, vf);
  data::vfile_rewind(vf);
}

}  // namespace zarvo::content
