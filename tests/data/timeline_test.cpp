/*
 * Applies sequences of plays to one timeline and compares the whole resulting linked list with a
 * hand-written one. The fixture keeps one context and four scenes: play() turns a scene letter
 * into a scene pointer and inserts it, and shown() flattens the list into comparable values while
 * checking its links and node storage. Where plays overlap, the one inserted later wins, so the
 * order of plays within a case matters. The cases share the context, so timeline_init resets the
 * list before each one.
 */
#include "data/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::data {
namespace {

// A play as the script gives it: scene letter, global start, scene start, scene end.
struct Play {
  // Must be 'A' to 'D', because play() subtracts 'A' to index the four scenes.
  char scene;
  // The play lasts t3 - t2: {'A', 0, 1000, 11000} fills global time 0 to 10000.
  int32_t t1, t2, t3;
};

// One timeline entry: time, scene time, scene letter ('-' for none).
struct Shown {
  // An entry has no end of its own here; it lasts until the time of the next one.
  int32_t time, scene_time;
  char scene;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << "{" << s.time << ", " << s.scene_time << ", " << s.scene << "}";
}

class TimelineTest : public ::testing::Test {
 protected:
  TimelineTest() {
    for (int i = 0; i < 4; ++i) scenes_[i].name[0] = char('A' + i);
    timeline_init(ctx_);
  }

  void play(const Play& p) {
    content::Scene& s = scenes_[p.scene - 'A'];
    // Passing camera 0 lets shown() work out the expected camera from the scene alone.
    timeline_insert(ctx_, p.t1, p.t2, p.t3, &s, &s.cameras[0]);
  }

  // The list walked forwards, checking the backward links and the camera on the way.
  std::vector<Shown> shown() const {
    std::vector<Shown> out;
    const TimelineEntry* prev = nullptr;
    for (const TimelineEntry* e = ctx_.timeline_first; e != nullptr; e = e->next) {
      // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
      EXPECT_EQ(e->prev, prev);
      EXPECT_EQ(e->camera, e->scene ? &e->scene->cameras[0] : nullptr);
      out.push_back({e->time, e->scene_time, e->scene ? e->scene->name[0] : '-'});
      prev = e;
    }
    EXPECT_EQ(prev, ctx_.timeline_last);
    EXPECT_EQ(ctx_.timeline_nodes.size(), out.size());  // removed entries are freed
    return out;
  }

  core::DemoContext ctx_;
  content::Scene scenes_[4];
};

TEST_F(TimelineTest, FreshTimelineHasTwoEmptySentinels) {
  EXPECT_EQ(shown(), (std::vector<Shown>{{0, 0, '-'}, {60000, 0, '-'}}));
  ctx_.duration = 5000;
  timeline_init(ctx_);
  EXPECT_EQ(shown(), (std::vector<Shown>{{0, 0, '-'}, {5000, 0, '-'}}));
}

TEST_F(TimelineTest, PlaysSplitOverwriteAndRemoveEntries) {
  const std::vector<Play> a_then_b = {
      {'A', 0, 0, 10000}, {'B', 10000, 0, 2000}, {'C', 12000, 0, 2000}};
  // Takes the plays by value, so a_then_b stays unchanged for the second case that extends it.
  auto with = [&](std::vector<Play> plays, std::initializer_list<Play> more) {
    plays.insert(plays.end(), more);
    return plays;
  };
  struct Case {
    const char* what;
    std::vector<Play> plays;
    std::vector<Shown> expected;
  };
  // In the clock case, A starts at scene time 1000 and B covers 3000 to 4000, so A resumes at 1000
  // + 4000 = 5000. Empty entries count on the same way, hence {10000, 10000, '-'} after a play
  // over the first sentinel.
  const Case cases[] = {
      {"first play overwrites the first sentinel and ends in an empty entry",
       {{'A', 0, 0, 10000}},
       {{0, 0, 'A'}, {10000, 10000, '-'}, {60000, 0, '-'}}},
      {"a play at an entry's time overwrites it",
       {{'A', 0, 0, 10000}, {'B', 10000, 0, 5000}},
       {{0, 0, 'A'}, {10000, 0, 'B'}, {15000, 15000, '-'}, {60000, 0, '-'}}},
      {"a short play splits a longer entry around itself",
       {{'A', 0, 0, 10000}, {'B', 4000, 0, 2000}},
       {{0, 0, 'A'}, {4000, 0, 'B'}, {6000, 6000, 'A'}, {10000, 10000, '-'}, {60000, 0, '-'}}},
      {"the resume entry keeps the interrupted scene's clock",
       {{'A', 0, 1000, 11000}, {'B', 3000, 0, 1000}},
       {{0, 1000, 'A'}, {3000, 0, 'B'}, {4000, 5000, 'A'}, {10000, 10000, '-'}, {60000, 0, '-'}}},
      {"a play inserted after an entry removes the entries it passes over",
       with(a_then_b, {{'D', 5000, 0, 10000}}),
       {{0, 0, 'A'}, {5000, 0, 'D'}, {15000, 15000, '-'}, {60000, 0, '-'}}},
      {"a play that overwrites an entry removes the entries it passes over",
       with(a_then_b, {{'D', 10000, 0, 5000}}),
       {{0, 0, 'A'}, {10000, 0, 'D'}, {15000, 15000, '-'}, {60000, 0, '-'}}},
      {"a play ending exactly at duration adds no resume entry",
       {{'A', 0, 0, 10000}, {'B', 5000, 0, 55000}},
       {{0, 0, 'A'}, {5000, 0, 'B'}, {60000, 0, '-'}}},
      {"a play running past duration stops at the last sentinel",
       {{'A', 50000, 0, 20000}},
       {{0, 0, '-'}, {50000, 0, 'A'}, {60000, 0, '-'}}},
      {"a play ending where an entry begins leaves that entry as it was",
       {{'A', 0, 0, 10000}, {'C', 10000, 0, 5000}, {'B', 4000, 100, 6100}},
       {{0, 0, 'A'}, {4000, 100, 'B'}, {10000, 0, 'C'}, {15000, 15000, '-'}, {60000, 0, '-'}}},
      {"plays that do not move forward or lie outside the timeline change nothing",
       {{'A', 0, 0, 10000},
        {'B', 2000, 500, 500},
        {'B', 2000, 900, 100},
        {'C', -1, 0, 10},
        {'D', 60001, 0, 10}},
       {{0, 0, 'A'}, {10000, 10000, '-'}, {60000, 0, '-'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    timeline_init(ctx_);
    for (const Play& p : c.plays) play(p);
    EXPECT_EQ(shown(), c.expected);
  }
}

}  // namespace
}  // namespace zarvo::data
