// Envelopes: evaluation of every span shape and behaviour, and the reader of envelope blocks.
#include "content/envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "data/archive.h"
#include "support/archive_fixture.h"
#include "tools/lightwave/envelope_writer.h"

namespace zarvo::content {
namespace {

namespace lw = tools::lightwave;

struct Key {
  float value, time;
  int32_t shape;
  float tension = 0, continuity = 0, bias = 0;
  float param[4] = {};
};

Envelope make_envelope(const std::vector<Key>& keys, int32_t pre, int32_t post) {
  Envelope e;
  e.key_count = int32_t(keys.size());
  e.pre_behavior = pre;
  e.post_behavior = post;
  if (keys.empty()) return e;
  e.keys = std::make_shared<EnvelopeKey[]>(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EnvelopeKey& k = e.keys[i];
    k.value = keys[i].value;
    k.time = keys[i].time;
    k.shape = keys[i].shape;
    k.tension = keys[i].tension;
    k.continuity = keys[i].continuity;
    k.bias = keys[i].bias;
    for (int j = 0; j < 4; ++j) k.param[j] = keys[i].param[j];
    k.prev = i > 0 ? &e.keys[i - 1] : nullptr;
    k.next = i + 1 < keys.size() ? &e.keys[i + 1] : nullptr;
  }
  return e;
}

// ---- evaluation ----

struct EvalCase {
  const char* name;
  std::vector<Key> keys;
  int32_t pre, post;
  float time;
  float expected;
  float tolerance;
};

const std::vector<Key> kLinearRamp = {{0, 0, SHAPE_TCB}, {10, 2, SHAPE_LINEAR}};
// Two 2D Bezier keys whose handles sit on the thirds of the span, so the curve is the straight
// line from (0, 0) to (3, 3).
const std::vector<Key> kThirds = {{0, 0, SHAPE_BEZIER_2D, 0, 0, 0, {0, 0, 1, 1}},
                                  {3, 3, SHAPE_BEZIER_2D, 0, 0, 0, {-1, -1, 0, 0}}};
// Time handles far outside the span fold the time curve: near the crossing it is so steep that no
// float parameter brings it within the tolerance, and only the split limit ends the bisection.
const std::vector<Key> kFolded = {{0, 0, SHAPE_BEZIER_2D, 0, 0, 0, {0, 0, -1000, 0}},
                                  {1, 1, SHAPE_BEZIER_2D, 0, 0, 0, {1000, 0, 0, 0}}};
const std::vector<Key> kLateRamp = {{0, 1, SHAPE_TCB}, {10, 3, SHAPE_LINEAR}};
const std::vector<Key> kTent = {{0, 0, SHAPE_LINEAR}, {10, 1, SHAPE_LINEAR}, {0, 2, SHAPE_LINEAR}};

const EvalCase kEvalCases[] = {
    {"no keys", {}, 1, 1, 5, 0, 0},
    {"one key before", {{7, 1, SHAPE_TCB}}, 0, 0, -3, 7, 0},
    {"one key after", {{7, 1, SHAPE_TCB}}, 5, 5, 9, 7, 0},
    {"linear span", kLinearRamp, 1, 1, 1, 5, 1e-6f},
    {"constant before", kLinearRamp, 1, 1, -1, 0, 0},
    {"constant after", kLinearRamp, 1, 1, 3, 10, 0},
    {"reset before", {{4, 0, SHAPE_TCB}, {10, 2, SHAPE_LINEAR}}, 0, 1, -1, 0, 0},
    {"reset after", kLinearRamp, 1, 0, 3, 0, 0},
    {"repeat", kLinearRamp, 1, 2, 3, 5, 1e-6f},
    {"repeat before", kLinearRamp, 2, 1, -0.5f, 7.5f, 1e-6f},
    {"offset repeat", kLinearRamp, 1, 4, 3, 15, 1e-5f},
    {"offset repeat two periods", kLinearRamp, 1, 4, 5, 25, 1e-5f},
    {"offset repeat before", kLinearRamp, 4, 1, -1, -5, 1e-5f},
    {"oscillate odd period", kLinearRamp, 1, 3, 2.5f, 7.5f, 1e-6f},
    {"oscillate at 3", kLinearRamp, 1, 3, 3, 5, 1e-6f},
    {"oscillate even period", kLinearRamp, 1, 3, 4.5f, 2.5f, 1e-6f},
    {"linear after", kLinearRamp, 1, 5, 3, 15, 1e-5f},
    {"linear before", kLinearRamp, 5, 1, -1, -5, 1e-5f},
    {"on the first key", kLinearRamp, 1, 1, 0, 0, 0},
    {"on the last key", kLinearRamp, 1, 1, 2, 10, 0},
    {"on a key after wrapping adds the offset", kLinearRamp, 1, 4, 4, 20, 0},
    {"tcb without neighbours", {{0, 0, SHAPE_TCB}, {10, 1, SHAPE_TCB}}, 1, 1, 0.5f, 5, 1e-5f},
    // Both tangents are d = 10; h1*0 + h2*10 + h3*10 + h4*10 at t = 0.25.
    {"tcb off centre", {{0, 0, SHAPE_TCB}, {10, 1, SHAPE_TCB}}, 1, 1, 0.25f, 2.5f, 1e-5f},
    // Tension 1 flattens both tangents: the plain smoothstep 10 * (3t^2 - 2t^3).
    {"tcb full tension",
     {{0, 0, SHAPE_TCB, 1}, {10, 1, SHAPE_TCB, 1}},
     1,
     1,
     0.25f,
     1.5625f,
     1e-5f},
    // Middle key with both neighbours: its incoming tangent is (1/2)(0 + 10) = 5 here.
    {"tcb with a neighbour",
     {{0, 0, SHAPE_TCB}, {10, 1, SHAPE_TCB}, {10, 2, SHAPE_TCB}},
     1,
     1,
     0.5f,
     5.625f,
     1e-5f},
    {"stepped span holds", {{3, 0, SHAPE_TCB}, {9, 2, SHAPE_STEPPED}}, 1, 1, 1.99f, 3, 0},
    {"stepped key reached", {{3, 0, SHAPE_TCB}, {9, 2, SHAPE_STEPPED}}, 1, 1, 2, 9, 0},
    // Hermite with user tangents 0 out of the first key and 0 into the second: smoothstep.
    {"hermite flat tangents",
     {{0, 0, SHAPE_HERMITE, 0, 0, 0, {0, 0}}, {10, 1, SHAPE_HERMITE, 0, 0, 0, {0, 0}}},
     1,
     1,
     0.5f,
     5,
     1e-5f},
    // Outgoing tangent 4 of the first key: h3(0.5) * 4 = 0.5 added to smoothstep's 5.
    {"hermite user tangent",
     {{0, 0, SHAPE_HERMITE, 0, 0, 0, {0, 4}}, {10, 1, SHAPE_HERMITE, 0, 0, 0, {0, 0}}},
     1,
     1,
     0.5f,
     5.5f,
     1e-5f},
    {"bezier 1d tangents",
     {{0, 0, SHAPE_BEZIER, 0, 0, 0, {0, 4}}, {10, 1, SHAPE_BEZIER}},
     1,
     1,
     0.5f,
     5.5f,
     1e-5f},
    {"2d bezier first step", kThirds, 1, 1, 1.5f, 1.5f, 0},
    {"2d bezier bisected", kThirds, 1, 1, 1, 1, 1e-4f},
    {"2d bezier that never meets the tolerance", kFolded, 1, 1, 0.3214f, 0.49982f, 1e-3f},
    // The key before a 2D Bezier key has another shape: its handle is a third of the span, from
    // its (zeroed) param[1].
    {"2d bezier after a linear key",
     {{0, 0, SHAPE_LINEAR}, {3, 3, SHAPE_BEZIER_2D, 0, 0, 0, {-1, -1, 0, 0}}},
     1,
     1,
     1.5f,
     1.125f,
     1e-5f},
    {"unknown shape gives the offset", {{0, 0, SHAPE_TCB}, {10, 2, 9}}, 1, 1, 1, 0, 0},
    // The mirror of a range that starts at 1 lands before the first key; the first span's line
    // continues there.
    {"oscillate mirror outside the keys", kLateRamp, 1, 3, 3.5f, -7.5f, 1e-5f},
    // An unknown behaviour leaves the time past the last key: the last span is extrapolated.
    {"unknown behaviour after", kTent, 1, 9, 3, -10, 1e-5f},
    {"unknown behaviour before", kTent, 9, 1, -1, -10, 1e-5f},
};

TEST(EnvelopeEvaluate, Cases) {
  for (const EvalCase& c : kEvalCases) {
    const Envelope e = make_envelope(c.keys, c.pre, c.post);
    const float got = envelope_evaluate(e, c.time);
    if (c.tolerance == 0) {
      EXPECT_EQ(got, c.expected) << c.name;
    } else {
      EXPECT_NEAR(got, c.expected, c.tolerance) << c.name;
    }
  }
}

TEST(EnvelopeEvaluate, SameResultInAnyOrder) {
  const Envelope e = make_envelope(kThirds, 4, 3);
  const float times[] = {7.25f, -2, 1, 0.1f, 7.25f, 1};
  std::vector<float> first;
  for (float t : times) first.push_back(envelope_evaluate(e, t));
  for (size_t i = sizeof times / sizeof times[0]; i-- > 0;) {
    EXPECT_EQ(envelope_evaluate(e, times[i]), first[i]);
  }
}

// ---- reading ----

class EnvelopeRead : public ::testing::Test {
 protected:
  void TearDown() override { data::archive_close(); }
};

TEST_F(EnvelopeRead, WriterRoundTripAllShapes) {
  lw::EnvelopeBlock layout;
  layout.pre = 4;
  layout.post = 3;
  layout.keys = {
      {1.5f, 0, 0, {0.25f, -0.5f, 0.75f, 2.0625f, -1.125f, 0}},
      {-2.25f, 0.5f, 1, {0, 0, 0, 3.5f, 4.5f, 0}},
      {0.125f, 1.25f, 2, {0, 0, 0, -0.5f, 0.5f, 0}},
      {7, 2, 3, {9, 9, 9, 9, 9, 9}},
      {8, 2.5f, 4, {9, 9, 9, 9, 9, 9}},
      {3.14159274f, 1.0f / 3.0f + 3, 5, {-0.1f, 0.2f, 0.3f, -0.4f, 5.5f, 0}},
  };
  test::load_archive({test::text_entry("Demo/a.env", lw::envelope_file_text(layout))});
  Envelope e;
  envelope_load_file(e, "Demo/a.env");
  ASSERT_EQ(e.key_count, 6);
  EXPECT_EQ(e.pre_behavior, 4);
  EXPECT_EQ(e.post_behavior, 3);
  for (int i = 0; i < 6; ++i) {
    const EnvelopeKey& k = e.keys[size_t(i)];
    const lw::KeyLine& w = layout.keys[size_t(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(k.value, w.value);
    EXPECT_EQ(k.time, w.time);
    EXPECT_EQ(k.shape, w.shape);
    EXPECT_EQ(k.prev, i > 0 ? &e.keys[size_t(i) - 1] : nullptr);
    EXPECT_EQ(k.next, i < 5 ? &e.keys[size_t(i) + 1] : nullptr);
    if (w.shape <= 2) {
      EXPECT_EQ(k.tension, w.p[0]);
      EXPECT_EQ(k.continuity, w.p[1]);
      EXPECT_EQ(k.bias, w.p[2]);
      EXPECT_EQ(k.param[0], w.p[3]);
      EXPECT_EQ(k.param[1], w.p[4]);
      EXPECT_EQ(k.param[2], 0);
    } else if (w.shape == 5) {
      EXPECT_EQ(k.tension, 0);
      for (int j = 0; j < 4; ++j) EXPECT_EQ(k.param[j], w.p[j]);
    } else {
      // Shapes without parameters read none: the nines in the file stay out of the record.
      EXPECT_EQ(k.tension + k.continuity + k.bias, 0);
      for (float p : k.param) EXPECT_EQ(p, 0);
    }
  }
  // The file was rewound: a second load reads the same block.
  Envelope again;
  envelope_load_file(again, "Demo/a.env");
  EXPECT_EQ(again.key_count, 6);
  EXPECT_EQ(envelope_evaluate(again, 1.1f), envelope_evaluate(e, 1.1f));
}

TEST_F(EnvelopeRead, RunOfBlocksLeavesPositionAfterLastBrace) {
  const std::string text =
      "NumChannels 2\nChannel 0\n{ Envelope\n  1\n  Key 4 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "Channel 1\n{ Envelope\n  2\n  Key 1 0 3 0 0 0 0 0 0\n  Key 5 1 4 0 0 0 0 0 0\n"
      "  Behaviors 0 2\n}\nNextKeyword 12\n";
  test::load_archive({test::text_entry("s.lws", text)});
  data::VirtualFile vf = data::vfile_open("s.lws", "r");
  Envelope run[2];
  envelope_read(run, 2, vf);
  EXPECT_EQ(envelope_evaluate(run[0], 3), 4);
  EXPECT_EQ(run[1].key_count, 2);
  EXPECT_EQ(run[1].keys[1].shape, SHAPE_STEPPED);
  EXPECT_EQ(run[1].post_behavior, 2);
  char word[64];
  ASSERT_TRUE(data::vfile_scan_word(vf, word, sizeof word));
  EXPECT_STREQ(word, "NextKeyword");
}

TEST_F(EnvelopeRead, ZeroKeysEvaluateToZero) {
  test::load_archive({test::text_entry("z.env", "Envelope 0 Behaviors 1 1 }")});
  Envelope e;
  envelope_load_file(e, "z.env");
  EXPECT_EQ(e.key_count, 0);
  EXPECT_EQ(envelope_evaluate(e, 1), 0);
}

TEST_F(EnvelopeRead, MalformedBlocksNameTheFile) {
  const char* const texts[] = {
      "",                                                            // no "Envelope" at all
      "{ Envelope\n",                                                // no key count
      "{ Envelope\n  2\n  Key 1 0 0 0 0 0 0 0 0\n",                  // a key missing
      "{ Envelope\n  1\n  Key 1 0 0 0 0\n",                          // a key cut short
      "{ Envelope\n  1\n  Key 1 0 0 0 0 0 0 0 0\n Behaviors",        // no behaviours
      "{ Envelope\n  1\n  Key 1 0 0 0 0 0 0 0 0\n Behaviors 1 1\n",  // no "}"
      "{ Envelope\n  2000000000\n  Key 1 0 0 0 0 0 0 0 0\n}",        // a count the file cannot hold
      "{ Envelope\n  -3\n}",
  };
  for (const char* text : texts) {
    test::load_archive({test::text_entry("Demo/bad.env", text)});
    Envelope e;
    try {
      envelope_load_file(e, "Demo/bad.env");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const core::DemoError& err) {
      EXPECT_EQ(err.file(), "Demo/bad.env") << text;
      EXPECT_FALSE(err.problem().empty());
    }
  }
}

}  // namespace
}  // namespace zarvo::content
