// The bubble streams without GL: their sixteen binding rows, the sizes and phases drawn at load,
// the five motion routines at known times (recycling, the delayed start, restarts, time going
// back, the path envelopes), the pulse phase and the normal texture.
#include "effects/bubbles/bubble_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/demo_random.h"
#include "core/error.h"
#include "data/archive.h"
#include "effects/binding_table.h"
#include "support/archive_fixture.h"
#include "tools/lightwave/envelope_writer.h"

namespace zarvo::effects {
namespace {

using content::EffectInstance;
namespace lw = tools::lightwave;

// A slot bound from the row `name`, with its stream made (the routine not yet called).
EffectInstance bound(const char* name) {
  const BindingRow* row = binding_row_find(name);
  EXPECT_NE(row, nullptr) << name;
  EffectInstance slot;
  if (row == nullptr) return slot;
  binding_row_apply(*row, slot);
  slot.restart = 1;
  return slot;
}

// The archive of the path rows' envelope files: X(t) = t, Y(t) = 2t, Z(t) = 3t + 1 for each.
void load_path_files() {
  const char* stems[] = {"nurek", "z_nosa", "z_nosa2", "z_ucha", "z_ucha2", "z_ust"};
  std::vector<data::PackEntry> entries;
  for (const char* stem : stems) {
    const std::string base = std::string("Demo/bable_") + stem + "_";
    lw::EnvelopeBlock x = lw::ramp_envelope(0, 100, 100), y = lw::ramp_envelope(0, 200, 100),
                      z = lw::ramp_envelope(1, 301, 100);
    x.pre = y.pre = z.pre = x.post = y.post = z.post = 5;  // linear on both sides
    entries.push_back(test::text_entry(base + "X.env", lw::envelope_file_text(x)));
    entries.push_back(test::text_entry(base + "Y.env", lw::envelope_file_text(y)));
    entries.push_back(test::text_entry(base + "Z.env", lw::envelope_file_text(z)));
  }
  test::load_archive(entries);
}

class BubbleStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { load_path_files(); }
  void TearDown() override { data::archive_close(); }
};

TEST_F(BubbleStreamTest, TheSixteenRowsCarryTheirRoutinesCountsAndNumbers) {
  struct Row {
    const char* name;
    BubbleRoutine routine;
    int32_t p3, p4, p5, p6, p7, p8, p10, p11, count;
    float start_s, diffuse_r, specular_g;
    const char* first_file;
  };
  const Row rows[] = {
      {"Bubbles", bubbles_cone, 20, 20, 10, 3, 5, 8, 1, 20, 50, 0, 0.018f, 0.6f, ""},
      {"Bubbles_dluzsze", bubbles_cone, 80, 10, 10, 2, 1, 8, 5, 20, 150, 0, 0.018f, 0.6f, ""},
      {"Bubbles_Whale", bubbles_delayed, 40, 30, 15, 2, 5, 8, 1, 20, 200, 3, 0.018f, 0.2f, ""},
      {"Bubbles_Whale2", bubbles_delayed, 40, 30, 15, 2, 5, 8, 1, 20, 300, 6.6666665f, 0.018f, 0.2f,
       ""},
      {"Bubbles_Whale3", bubbles_delayed, 40, 30, 15, 2, 5, 8, 1, 20, 400, 14, 0.018f, 0.2f, ""},
      {"Bubbles_Whale4", bubbles_delayed, 40, 30, 15, 2, 5, 8, 1, 20, 400, 6.6666665f, 0.018f, 0.2f,
       ""},
      {"Bubbles_Whale5", bubbles_delayed, 40, 30, 15, 5, 5, 8, 4, 20, 400, 0, 0.018f, 0.2f, ""},
      {"Bubbles_Dziad", bubbles_wide, 10, 12000, 5000, 1, 5, 4, 1, 20, 450, 0, 0.118f, 0.6f, ""},
      {"Bubbles_Dziad_Spada", bubbles_wide, 12, 8000, 3000, 2, 7, 4, 1, 15, 50, 0, 0.118f, 0.7f,
       ""},
      {"Bubbles_Dziad_Spada_Bok", bubbles_ring, 12, 8000, 3000, 2, 8, 4, 1, 25, 140, 0, 0.118f,
       0.7f, ""},
      {"Bubbles_Nurek", bubbles_path, 50, 12000, 8000, 1, 60, 4, 1, 200, 50, 0, 0.078f, 0.5f,
       "Demo/bable_nurek_X.env"},
      {"Bubbles_Nos1", bubbles_path, 50, 8000, 3000, 1, 30, 4, 1, 200, 40, 0, 0.048f, 0.5f,
       "Demo/bable_z_nosa_X.env"},
      {"Bubbles_Nos2", bubbles_path, 40, 8000, 3000, 1, 30, 4, 1, 200, 40, 0, 0.048f, 0.5f,
       "Demo/bable_z_nosa2_X.env"},
      {"Bubbles_Ucho1", bubbles_path, 10, 8000, 3000, 1, 30, 4, 1, 200, 80, 0, 0.048f, 0.5f,
       "Demo/bable_z_ucha_X.env"},
      {"Bubbles_Ucho2", bubbles_path, 50, 8000, 3000, 1, 30, 4, 1, 200, 70, 0, 0.048f, 0.5f,
       "Demo/bable_z_ucha2_X.env"},
      {"Bubbles_Usta", bubbles_path, 50, 8000, 3000, 1, 30, 4, 1, 200, 40, 0, 0.048f, 0.5f,
       "Demo/bable_z_ust_X.env"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EffectInstance slot = bound(r.name);
    EXPECT_EQ(slot.kind, content::EFFECT_IN_OBJECT_PASS);
    EXPECT_EQ(bubble_routine(slot), r.routine);
    const int32_t ints[] = {r.p3, r.p4, r.p5, r.p6, r.p7, r.p8, 0, r.p10, r.p11};  // from 3
    for (int i = 0; i < 9; ++i) {
      if (i == 6) continue;  // param[9], the routine's own
      EXPECT_EQ(slot.param[3 + i].as_int(), ints[i]) << "param " << 3 + i;
    }
    EXPECT_EQ(slot.param[BUBBLE_COUNT].as_int(), r.count);
    EXPECT_EQ(slot.param[BUBBLE_START_S].as_float(), r.start_s);
    EXPECT_EQ(slot.param[BUBBLE_DIFFUSE].as_float(), r.diffuse_r);
    EXPECT_EQ(slot.param[BUBBLE_DIFFUSE + 3].as_float(), 1.0f);
    EXPECT_EQ(slot.param[BUBBLE_SPECULAR + 1].as_float(), r.specular_g);
    EXPECT_EQ(slot.param[BUBBLE_SPECULAR + 3].as_float(), 1.0f);
    // Path rows name X, Y and Z, one per line; the others no file.
    const std::string files = slot.file_name;
    EXPECT_EQ(files.substr(0, files.find('\n')), r.first_file);
    if (r.routine == bubbles_path) {
      const std::string first = files.substr(0, files.find('\n'));
      const std::string stem = first.substr(0, first.size() - 5);
      EXPECT_EQ(files, stem + "X.env\n" + stem + "Y.env\n" + stem + "Z.env");
    }
    // Every row makes its stream; the path rows load their envelopes.
    BubbleState& state = bubble_stream_init(slot);
    EXPECT_EQ(state.bubbles.size(), size_t(r.count));
    if (r.routine == bubbles_path) {
      EXPECT_EQ(slot.channels[8].key_count, 2);
    }
  }
  EXPECT_EQ(binding_row_find("bubbles"), nullptr);
}

TEST_F(BubbleStreamTest, SetupDrawsPhasesAndJitteredSizesFromSeedZero) {
  EffectInstance slot = bound("Bubbles");  // p6/p7 = 3/5, p8 = 8, p10/p11 = 1/20
  core::demo_srand(12345);                 // whatever came before, setup starts from seed 0
  const BubbleState& state = bubble_stream_init(slot);
  ASSERT_EQ(state.corners.size(), 200u);
  ASSERT_EQ(state.positions.size(), 600u);
  core::demo_srand(0);
  EXPECT_FLOAT_EQ(state.corners[0].phase, float(core::demo_rand()) * 0.00006103888f);
  const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  float lowest = 1, highest = 0;
  for (size_t b = 0; b < 50; ++b) {
    const BubbleCorner* c = &state.corners[4 * b];
    const float size0 = c[0].size;
    EXPECT_GE(size0, 0.05f);
    EXPECT_LE(size0, 0.05f + 0.6f);
    lowest = std::min(lowest, size0);
    highest = std::max(highest, size0);
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(c[v].x, corners[v][0]);
      EXPECT_EQ(c[v].y, corners[v][1]);
      EXPECT_GE(c[v].phase, 0.0f);
      EXPECT_LE(c[v].phase, 2.0f);
      EXPECT_LE(c[v].size, size0 * 1.000001f);
      EXPECT_GE(c[v].size, size0 * (1 - 1.0f / 8) * 0.999999f);
    }
  }
  EXPECT_GT(highest - lowest, 0.3f);  // the random part spreads the sizes
  // The same stream again: the same numbers.
  EffectInstance again = bound("Bubbles");
  const BubbleState& second = bubble_stream_init(again);
  for (size_t i = 0; i < state.corners.size(); ++i) {
    ASSERT_EQ(second.corners[i].size, state.corners[i].size);
    ASSERT_EQ(second.corners[i].phase, state.corners[i].phase);
  }
}

TEST_F(BubbleStreamTest, StreamsThatCannotBeMadeStopNamingTheSlot) {
  EffectInstance none = bound("Bubbles");
  none.param[BUBBLE_COUNT].set_int(0);
  EXPECT_THROW(bubble_stream_init(none), core::DemoError);
  EffectInstance many = bound("Bubbles");
  many.param[BUBBLE_COUNT].set_int(kMaxBubbles + 1);
  EXPECT_THROW(bubble_stream_init(many), core::DemoError);
  EffectInstance two_files = bound("Bubbles_Nurek");
  std::strcpy(two_files.file_name, "Demo/bable_nurek_X.env\nDemo/bable_nurek_Y.env");
  try {
    bubble_stream_init(two_files);
    ADD_FAILURE() << "two path files accepted";
  } catch (const core::DemoError& e) {
    EXPECT_NE(std::string(e.what()).find("Demo/bable_nurek_X.env"), std::string::npos);
  }
  EffectInstance missing = bound("Bubbles_Nurek");
  std::strcpy(missing.file_name, "Demo/a.env\nDemo/b.env\nDemo/c.env");
  try {
    bubble_stream_init(missing);
    ADD_FAILURE() << "a missing path file accepted";
  } catch (const core::DemoError& e) {
    EXPECT_NE(std::string(e.what()).find("Demo/a.env"), std::string::npos);
  }
}

// The first bubble's position after a step from a state set by hand, and its state after it.
struct Step {
  const char* row;
  Bubble before;
  int32_t dt_ms;
  float x, y, z;  // written from `before`: positions lag the state by one update
  float rise, speed;
};

EffectInstance started(const char* row, int32_t time_ms) {
  EffectInstance slot = bound(row);
  bubble_stream_init(slot);
  bubble_routine(slot)(slot, time_ms);  // draws; the restart sets the time base
  EXPECT_EQ(slot.param[BUBBLE_DRAWN].as_int(), 1);
  EXPECT_EQ(slot.restart, 0);
  return slot;
}

TEST_F(BubbleStreamTest, EachRoutineWritesThePositionThenIntegratesSpeedAndRise) {
  const float pi = 3.14159265f;
  const Step steps[] = {
      // c = sqrt(rise) x spread: (c cos a, rise, c sin a); speed += 2 x 0.5, rise += 2 x 0.5.
      {"Bubbles", {0, 0.5f, 4, 1, 1, 2}, 500, 1, 4, 0, 5, 2},
      {"Bubbles", {pi / 2, 0.5f, 4, 1, 1, 2}, 500, 0, 4, 1, 5, 2},
      {"Bubbles_Dziad", {pi, 1, 1, 0.5f, 0.5f, 0}, 1000, -1, 1, 0, 1.5f, 0.5f},
      // The ring: c = sqrt(rise) + spread.
      {"Bubbles_Dziad_Spada_Bok", {0, 0.5f, 4, 1, 1, 0}, 250, 2.5f, 4, 0, 4.25f, 1},
      // Past the top (20): back to 0 at the start speed, angle and spread kept.
      {"Bubbles", {0, 0.25f, 19.5f, 1, 0.3f, 0}, 1000, std::sqrt(19.5f) * 0.25f, 19.5f, 0, 0, 0.3f},
      {"Bubbles_Dziad", {0, 1, 9.9f, 1, 0.2f, 0}, 200, std::sqrt(9.9f), 9.9f, 0, 0, 0.2f},
      // The delayed stream (after its start) is never recycled: 39.5 + 1 passes its top of 40.
      {"Bubbles_Whale",
       {0, 0.25f, 39.5f, 1, 0.3f, 0},
       1000,
       std::sqrt(39.5f) * 0.25f,
       39.5f,
       0,
       40.5f,
       1},
      // The path: (X(rise) x xscale, Y(rise) x yscale, Z(rise)) with X = t, Y = 2t, Z = 3t + 1.
      {"Bubbles_Nurek", {1.5f, 0.8f, 2, 1, 1, 4}, 500, 3, 3.2f, 7, 3.5f, 3},
      // Past the path's top (50).
      {"Bubbles_Ucho1", {1, 1, 10, 1, 0.1f, 0}, 100, 10, 20, 31, 0, 0.1f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.row) + " dt " + std::to_string(s.dt_ms));
    const int32_t t0 = 5000;
    EffectInstance slot = started(s.row, t0);
    BubbleState& state = effect_state<BubbleState>(slot);
    const Bubble second = state.bubbles[1];
    state.bubbles[0] = s.before;
    bubble_routine(slot)(slot, t0 + s.dt_ms);
    for (int v = 0; v < 4; ++v) {
      EXPECT_NEAR(state.positions[size_t(3 * v)], s.x, 1e-5f);
      EXPECT_NEAR(state.positions[size_t(3 * v + 1)], s.y, 1e-5f);
      EXPECT_NEAR(state.positions[size_t(3 * v + 2)], s.z, 1e-5f);
    }
    const Bubble& b = state.bubbles[0];
    EXPECT_NEAR(b.rise, s.rise, 1e-5f);
    EXPECT_NEAR(b.speed, s.speed, 1e-5f);
    EXPECT_EQ(b.angle, s.before.angle);
    EXPECT_EQ(b.spread, s.before.spread);
    EXPECT_EQ(b.start_speed, s.before.start_speed);
    EXPECT_EQ(slot.param[BUBBLE_LAST_TIME].as_int(), t0 + s.dt_ms);
    // The other bubbles move by their own numbers.
    EXPECT_NE(state.bubbles[1].rise, second.rise);
  }
}

TEST_F(BubbleStreamTest, TheFirstCallDrawsEachRoutinesRangesInOrder) {
  struct Ranges {
    const char* row;
    float rise_max, angle_max, spread_min, spread_max, speed_max, lift_max;
  };
  const Ranges ranges[] = {
      {"Bubbles", 0.1f, 3.1416f, 0, 1, 100.0f / 20, 100.0f / 10},
      {"Bubbles_Whale", 0.1f, 3.1416f, 0, 1, 100.0f / 30, 100.0f / 15},
      {"Bubbles_Dziad", 10, 6.2832f, 0, 1, 10000.0f / 12000, 10000.0f / 5000},
      {"Bubbles_Dziad_Spada_Bok", 10, 6.2832f, 0, 1.2f, 10000.0f / 8000, 10000.0f / 3000},
      {"Bubbles_Nurek", 0.1f, 1.7f, 0.7f, 1.7f, 10000.0f / 12000, 10000.0f / 8000},
  };
  for (const Ranges& r : ranges) {
    SCOPED_TRACE(r.row);
    EffectInstance slot = bound(r.row);
    const BubbleState& state = bubble_stream_init(slot);
    slot.restart = 0;
    core::demo_srand(77);
    bubble_routine(slot)(slot, 0);
    // The first bubble's rise is the first draw after the seed.
    core::demo_srand(77);
    const float u0 = float(core::demo_rand());
    const float rise0 = r.rise_max < 1 ? u0 * 3.0518509e-6f : u0 * 0.0003051851f;
    EXPECT_NEAR(state.bubbles[0].rise, rise0, 1e-6f);
    float spread_low = 10, spread_high = 0;
    for (const Bubble& b : state.bubbles) {
      EXPECT_GE(b.rise, 0.0f);
      EXPECT_LE(b.rise, r.rise_max);
      EXPECT_LE(b.angle, r.angle_max);
      EXPECT_LE(b.speed, r.speed_max * 1.0001f);
      EXPECT_LE(b.lift, r.lift_max * 1.0001f);
      EXPECT_EQ(b.speed, b.start_speed);
      spread_low = std::min(spread_low, b.spread);
      spread_high = std::max(spread_high, b.spread);
    }
    EXPECT_GE(spread_low, r.spread_min);
    EXPECT_LE(spread_high, r.spread_max);
    EXPECT_GT(spread_high - spread_low, 0.5f * (r.spread_max - r.spread_min));
  }
}

TEST_F(BubbleStreamTest, WideStreamsStartTheirClockWhenTheyDrawTheOthersMoveFromZero) {
  // No restart before the first call at 2 s: the cone integrates 2 s from its time base 0, the
  // wide stream none, because drawing set its time base.
  struct Case {
    const char* row;
    bool moves;
  };
  for (const Case c : {Case{"Bubbles", true}, Case{"Bubbles_Dziad", false},
                       Case{"Bubbles_Dziad_Spada_Bok", false}, Case{"Bubbles_Nurek", true}}) {
    SCOPED_TRACE(c.row);
    EffectInstance slot = bound(c.row);
    slot.restart = 0;
    const BubbleState& state = bubble_stream_init(slot);
    bubble_routine(slot)(slot, 2000);
    const Bubble after_first = state.bubbles[0];
    // The same stream (setup reseeds) after a restart at 2 s: its first call moves nothing.
    EffectInstance fresh = bound(c.row);
    fresh.restart = 1;
    const BubbleState& still = bubble_stream_init(fresh);
    bubble_routine(fresh)(fresh, 2000);
    EXPECT_EQ(after_first.rise != still.bubbles[0].rise, c.moves);
  }
}

TEST_F(BubbleStreamTest, ARestartResetsTheClockWithoutDrawingAgainAndTimeGoingBackMovesNothing) {
  EffectInstance slot = started("Bubbles", 1000);
  BubbleState& state = effect_state<BubbleState>(slot);
  bubble_routine(slot)(slot, 1100);
  const std::vector<Bubble> before = state.bubbles;
  // The restart: no time passes in this frame however far the clock jumped, nothing is drawn.
  slot.restart = 1;
  core::demo_srand(3);
  bubble_routine(slot)(slot, 40000);
  const int next = core::demo_rand();
  core::demo_srand(3);
  EXPECT_EQ(next, core::demo_rand());
  for (size_t b = 0; b < before.size(); ++b) {
    ASSERT_EQ(state.bubbles[b].rise, before[b].rise);
    ASSERT_EQ(state.bubbles[b].speed, before[b].speed);
    // The positions show the stream where it was.
    const float c = std::sqrt(before[b].rise) * before[b].spread;
    ASSERT_NEAR(state.positions[12 * b], c * std::cos(before[b].angle), 1e-5f);
    ASSERT_EQ(state.positions[12 * b + 1], before[b].rise);
  }
  EXPECT_EQ(slot.restart, 0);
  EXPECT_EQ(slot.param[BUBBLE_LAST_TIME].as_int(), 40000);
  // Back in time without a restart: nothing moves, and the clock follows.
  bubble_routine(slot)(slot, 39000);
  for (size_t b = 0; b < before.size(); ++b) ASSERT_EQ(state.bubbles[b].rise, before[b].rise);
  EXPECT_EQ(slot.param[BUBBLE_LAST_TIME].as_int(), 39000);
  bubble_routine(slot)(slot, 39100);
  EXPECT_NE(state.bubbles[0].rise, before[0].rise);
}

TEST_F(BubbleStreamTest, DelayedStreamsNeitherMoveNorShowUntilTheirStart) {
  struct Case {
    const char* row;
    int32_t time_ms;
    bool shown;
  };
  const Case cases[] = {
      {"Bubbles_Whale", 0, false},     {"Bubbles_Whale", 2999, false},
      {"Bubbles_Whale", 3001, true},   {"Bubbles_Whale2", 6666, false},
      {"Bubbles_Whale2", 6667, true},  {"Bubbles_Whale3", 13999, false},
      {"Bubbles_Whale3", 14001, true}, {"Bubbles_Whale5", 0, false},
      {"Bubbles_Whale5", 1, true},     {"Bubbles", 0, true},
      {"Bubbles_Nurek", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " at " + std::to_string(c.time_ms));
    EXPECT_EQ(bubbles_shown(bound(c.row), c.time_ms), c.shown);
  }
  // Before 3 s: nothing is written and nothing moves; the clock still follows the frames, so the
  // first step after the start is one frame long.
  EffectInstance slot = started("Bubbles_Whale", 0);
  const BubbleState& state = effect_state<BubbleState>(slot);
  const std::vector<Bubble> drawn = state.bubbles;
  for (int32_t t : {1000, 2000, 2999}) bubble_routine(slot)(slot, t);
  for (size_t b = 0; b < drawn.size(); ++b) ASSERT_EQ(state.bubbles[b].rise, drawn[b].rise);
  for (float p : state.positions) ASSERT_EQ(p, 0.0f);
  bubble_routine(slot)(slot, 3099);
  const Bubble& b = state.bubbles[0];
  EXPECT_NEAR(b.speed, drawn[0].speed + drawn[0].lift * 0.1f, 1e-5f);
  EXPECT_NEAR(b.rise, drawn[0].rise + b.speed * 0.1f, 1e-5f);
  EXPECT_EQ(state.positions[1], drawn[0].rise);
  // Afterwards they rise without limit.
  for (int32_t t = 3100; t <= 60000; t += 100) bubble_routine(slot)(slot, t);
  float highest = 0;
  for (const Bubble& after : state.bubbles) highest = std::max(highest, after.rise);
  EXPECT_GT(highest, 40.0f * 10);
}

TEST(BubblePulse, ASawToothOfPeriod6283Milliseconds) {
  struct Case {
    int32_t time_ms;
    float pulse;
  };
  const Case cases[] = {{0, -3.1415f},    {1000, -2.1415f},  {6282, 3.1405f},  {6283, -3.1415f},
                        {6284, -3.1405f}, {12566, -3.1415f}, {12565, 3.1405f}, {3141, -0.0005f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(bubble_pulse(c.time_ms), c.pulse, 1e-5f) << c.time_ms;
  }
}

TEST(BubbleTexture, TheSpheresNormalsInsideTheDiscWithASoftenedRim) {
  const std::vector<uint8_t> t = bubble_texture_bytes();
  ASSERT_EQ(t.size(), 256u * 256u * 4u);
  auto at = [&t](int r, int c) { return &t[(size_t(r) * 256 + size_t(c)) * 4]; };
  // Texel (r, c) lies at x = -1.1 + c x 2.2/256, y likewise: the centre is texel 128.
  const uint8_t* centre = at(128, 128);
  EXPECT_NEAR(centre[0], 128, 1);
  EXPECT_NEAR(centre[1], 128, 1);
  EXPECT_GE(centre[2], 254);
  // Inside the disc each in-place pass settles where v = 0.3 v' + the weights of the updated
  // neighbours (above and left) x v + the others x v': 242 after the first, about 229 after both.
  EXPECT_GE(centre[3], 225);
  EXPECT_LE(centre[3], 232);
  // Half way to the right (x = 0.5, c = 186.2): red (x + 1) x 128 = 192, blue (sqrt(0.75) + 1) x
  // 128.
  const uint8_t* right = at(128, 186);
  EXPECT_NEAR(right[0], 191, 1);
  EXPECT_NEAR(right[2], int((std::sqrt(1 - 0.4984f * 0.4984f) + 1) * 128), 1);
  // Above the centre (y = 0.5): green 192.
  EXPECT_NEAR(at(186, 128)[1], 191, 1);
  // Outside the disc nothing; the corners are empty.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(at(0, 0)[k], 0);
    EXPECT_EQ(at(128, 2)[k], 0);
    EXPECT_EQ(at(250, 250)[k], 0);
  }
  // Along the middle row the alpha is solid inside, 0 outside and goes down through the rim in
  // a few steps; the softening (weights summing to 29/30) darkens the inside a little.
  int between = 0;
  for (int c = 128; c < 256; ++c) {
    EXPECT_LE(at(128, c)[3], c == 128 ? 255 : at(128, c - 1)[3]) << c;
    between += at(128, c)[3] > 0 && at(128, c)[3] < 200;
  }
  EXPECT_GT(at(128, 200)[3], 200);
  EXPECT_EQ(at(128, 250)[3], 0);
  EXPECT_GE(between, 2);
  EXPECT_LE(between, 6);
}

}  // namespace
}  // namespace zarvo::effects
