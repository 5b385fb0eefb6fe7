// The playback controls of a window: what each key does to the time shown, pause and frame steps,
// and the music following seeks and pauses (on SDL's dummy audio driver, by the mixer's position).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/music.h"
#include "app/playback.h"
#include "platform/platform.h"
#include "support/audio_fixture.h"
#include "support/temp_dir.h"

namespace zarvo::app {
namespace {

using platform::Key;

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.start_time = 2000;
    ctx.end_time = 60000;
    ctx.duration = 61000;
    ctx.clock_start = 500;  // playback began at 500 ms of the process clock
  }
  int32_t time_at(int64_t now) const { return playback_time(control, ctx, now); }

  core::DemoContext ctx;
  PlaybackControl control;
};

TEST_F(PlaybackTest, KeysSeekWithinTheDemo) {
  struct Case {
    int32_t from;
    Key key;
    int32_t to;
  };
  const Case cases[] = {
      {20000, Key::Right, 25000},    {20000, Key::Left, 15000}, {20000, Key::PageDown, 50000},
      {20000, Key::PageUp, 0},       {3000, Key::Left, 0},      {58000, Key::Right, 60000},
      {40000, Key::PageDown, 60000}, {40000, Key::Home, 2000},  // the start, not 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(int(c.key)));
    playback_seek(control, ctx, 10000, c.from);
    EXPECT_EQ(time_at(10000), c.from);
    EXPECT_TRUE(playback_key(control, ctx, 10000, c.key));
    EXPECT_EQ(time_at(10000), c.to);
    // The clock goes on from there.
    EXPECT_EQ(time_at(11000), c.to + 1000);
  }
  // A seek makes the scene shown there restart its effects.
  content::Scene scene;
  ctx.last_scene = &scene;
  playback_key(control, ctx, 12000, Key::Right);
  EXPECT_EQ(ctx.last_scene, nullptr);
  // Frame steps only while paused; other keys are not ours.
  const int32_t t = time_at(13000);
  EXPECT_FALSE(playback_key(control, ctx, 13000, Key::Period));
  EXPECT_FALSE(playback_key(control, ctx, 13000, Key::Comma));
  EXPECT_FALSE(playback_key(control, ctx, 13000, Key::Other));
  EXPECT_EQ(time_at(13000), t);
}

TEST_F(PlaybackTest, PauseHoldsTheTimeStepsFramesAndResumesWhereItWas) {
  control.step_ms = 40;  // --fps 25
  playback_seek(control, ctx, 1000, 20000);
  EXPECT_FALSE(playback_title(control));
  ASSERT_TRUE(playback_key(control, ctx, 1500, Key::Space));
  EXPECT_EQ(time_at(1500), 20500);
  EXPECT_EQ(time_at(9000), 20500);  // the clock runs, the picture does not
  EXPECT_EQ(playback_title(control), "Zarvo Engine paused at 0:20:500");
  playback_key(control, ctx, 9000, Key::Period);
  playback_key(control, ctx, 9100, Key::Period);
  EXPECT_EQ(time_at(9200), 20580);
  playback_key(control, ctx, 9300, Key::Comma);
  EXPECT_EQ(time_at(9300), 20540);
  playback_key(control, ctx, 9400, Key::Left);  // seeks stay paused
  EXPECT_EQ(time_at(20000), 15540);
  EXPECT_EQ(playback_title(control), "Zarvo Engine paused at 0:15:540");
  ASSERT_TRUE(playback_key(control, ctx, 30000, Key::Space));
  EXPECT_FALSE(playback_title(control));
  EXPECT_EQ(time_at(30000), 15540);
  EXPECT_EQ(time_at(30100), 15640);
  // A frame step back from the start stays at 0.
  playback_key(control, ctx, 30100, Key::Space);
  playback_seek(control, ctx, 30100, 10);
  playback_key(control, ctx, 30100, Key::Comma);
  EXPECT_EQ(time_at(30100), 0);
}

// The mixer's position after a seek is the picture's time to within a frame; paused, it stays.
TEST_F(PlaybackTest, TheMusicFollowsSeeksAndPauses) {
  test::TempDir temp{"zarvo_playback"};
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path mp3 = test::make_mp3(temp.path(), 8);
  music_open(mp3.string());
  music_start(false);
  control.music = true;
  control.music_offset = -ctx.start_time;  // the music began at the script's start
  auto near_frame = [](int32_t position, int32_t expected) {
    EXPECT_NEAR(position, expected, 34) << "music at " << position << " ms";
  };
  playback_seek(control, ctx, 1000, 7000);
  near_frame(platform::music_position_ms(), 5000);
  playback_key(control, ctx, 1000, Key::Left);
  near_frame(platform::music_position_ms(), 0);
  playback_key(control, ctx, 1000, Key::PageDown);  // 32 s: the music has played to its end
  playback_key(control, ctx, 1000, Key::PageUp);    // and plays again from 0:02:000
  EXPECT_TRUE(platform::music_playing());
  near_frame(platform::music_position_ms(), 0);
  playback_seek(control, ctx, 1000, 6000);
  playback_key(control, ctx, 1000, Key::Space);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  near_frame(platform::music_position_ms(), 4000);
  playback_key(control, ctx, 1000, Key::Period);
  near_frame(platform::music_position_ms(), 4033);
  playback_key(control, ctx, 1300, Key::Space);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(platform::music_position_ms(), 4100);  // playing again
  music_release();
}

}  // namespace
}  // namespace zarvo::app
