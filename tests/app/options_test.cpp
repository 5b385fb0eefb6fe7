// The player's command line: accepted forms and the refusals that end with usage and code 2.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/player.h"

namespace zarvo::app {
namespace {

ParsedOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zarvo");
  return parse_options(static_cast<int>(args.size()), args.data());
}

TEST(Options, NoArgumentsPlayAsAlwaysWithTheSetupDialog) {
  const ParsedOptions o = parse({});
  EXPECT_TRUE(o.error.empty());
  EXPECT_EQ(o.player.mode, PlayerMode::Play);
  EXPECT_FALSE(o.player.no_setup);
  EXPECT_TRUE(o.player.data_dir.empty());
  EXPECT_EQ(o.player.start_ms, -1);
}

TEST(Options, SettingsModesAndTimes) {
  const ParsedOptions o =
      parse({"--data", "d", "--no-setup", "--fullscreen", "--size", "800x600", "--samples", "4",
             "--anisotropy", "8", "--no-music", "--loop", "--start", "1:02:345"});
  ASSERT_TRUE(o.error.empty()) << o.error;
  EXPECT_EQ(o.player.data_dir, "d");
  EXPECT_TRUE(o.player.no_setup);
  EXPECT_FALSE(o.player.windowed);
  EXPECT_EQ(o.player.width, 800);
  EXPECT_EQ(o.player.height, 600);
  EXPECT_EQ(o.player.samples, 4);
  EXPECT_EQ(o.player.anisotropy, 8);
  EXPECT_TRUE(o.player.music_off);
  EXPECT_EQ(o.player.loop, 1);
  EXPECT_EQ(o.player.start_ms, 62345);

  // Output files are named from the folder the command runs in, not from --data.
  const std::filesystem::path here = std::filesystem::current_path();
  const ParsedOptions frame = parse({"--data", "d", "--frame", "0:10:0", "--out", "f.png"});
  EXPECT_EQ(frame.player.mode, PlayerMode::Frame);
  EXPECT_EQ(frame.player.frame_ms, 10000);
  EXPECT_EQ(frame.player.out_path, (here / "f.png").string());
  const ParsedOptions capture = parse({"--capture", "out/v.mp4", "--fps", "60"});
  EXPECT_EQ(capture.player.mode, PlayerMode::Capture);
  EXPECT_EQ(capture.player.out_path, (here / "out/v.mp4").string());
  EXPECT_EQ(parse({"--capture", "/tmp/v.mp4"}).player.out_path, "/tmp/v.mp4");
  EXPECT_EQ(capture.player.fps, 60);
  EXPECT_EQ(parse({"--benchmark"}).player.mode, PlayerMode::Benchmark);
  EXPECT_EQ(parse({"--gl-info"}).player.mode, PlayerMode::GlInfo);
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  // A setting on its own skips the dialog too: it would be ignored otherwise.
  EXPECT_TRUE(parse({"--size", "320x240"}).player.no_setup);
}

TEST(Options, TimesAreWrittenAsTheScriptsWriteThem) {
  EXPECT_EQ(format_time(0), "0:00:000");
  EXPECT_EQ(format_time(62345), "1:02:345");
  int32_t back = 0;
  ASSERT_TRUE(parse_time(format_time(725009).c_str(), &back));
  EXPECT_EQ(back, 725009);
}

TEST(Options, Refusals) {
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"},
      {"--size"},
      {"--size", "800"},
      {"--size", "0x600"},
      {"--size", "800x600x"},
      {"--samples", "-1"},
      {"--fps", "0"},
      {"--start", "1:2"},
      {"--start", "0:60:0"},
      {"--start", "0:1:1000"},
      {"--frame", "0:1:0"},  // without --out
      {"--out", "f.png"},    // without --frame
      {"--frame", "0:1:0", "--out", "f.png", "--capture", "v.mp4"},
      {"--benchmark", "--gl-info"},
      {"--frame", "0:1:0", "--out", ""},
  };
  for (const auto& args : bad) {
    const ParsedOptions o = parse(args);
    std::string joined;
    for (const char* a : args) joined += std::string(a) + " ";
    EXPECT_FALSE(o.error.empty()) << joined;
  }
}

TEST(Options, HeadlessRunsSeedTheChangingDigitsFromAFixedValueAndSaySo) {
  // Frames, videos and benchmarks are the same whenever they are made; playing follows the clock.
  for (PlayerMode mode : {PlayerMode::Frame, PlayerMode::Capture, PlayerMode::Benchmark}) {
    EXPECT_EQ(calendar_seconds(mode), kHeadlessCalendarSeconds);
  }
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t now = calendar_seconds(PlayerMode::Play);
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  EXPECT_NE(std::string(options_usage()).find("headless runs seed it from a fixed value"),
            std::string::npos);
}

}  // namespace
}  // namespace zarvo::app
