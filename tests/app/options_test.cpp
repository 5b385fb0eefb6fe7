// The player's command line: accepted forms and the refusals that end with usage and code 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/player.h"
#include "support/temp_dir.h"

namespace zarvo::app {
namespace {

// Puts the program name at index 0, where main's argv has it, so tests list only the real
// arguments. Unlike argv, the array has no null pointer after the last argument, so parse_options
// has to go by the count.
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
  // -1 means that no start was given; 0 could not say so, being a time like any other.
  EXPECT_EQ(o.player.start_ms, -1);
}

TEST(Options, SettingsModesAndTimes) {
  const ParsedOptions o =
      parse({"--data", "d", "--no-setup", "--fullscreen", "--size", "800x600", "--samples", "4",
             "--anisotropy", "8", "--no-music", "--loop", "--start", "1:02:345"});
  // Stops here on a refusal, since the fields below mean nothing then.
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
  // 1:02:345 is 1 * 60000 + 2 * 1000 + 345 ms.
  EXPECT_EQ(o.player.start_ms, 62345);

  // Output files are named from the folder the command runs in, not from --data.
  const std::filesystem::path here = std::filesystem::current_path();
  const ParsedOptions frame = parse({"--data", "d", "--frame", "0:10:0", "--out", "f.png"});
  EXPECT_EQ(frame.player.mode, PlayerMode::Frame);
  EXPECT_EQ(frame.player.frame_times, std::vector<int32_t>{10000});
  EXPECT_EQ(frame.player.out_path, (here / "f.png").string());
  const ParsedOptions capture = parse({"--capture", "out/v.mp4", "--fps", "60"});
  EXPECT_EQ(capture.player.mode, PlayerMode::Capture);
  EXPECT_EQ(capture.player.out_path, (here / "out/v.mp4").string());
  // An absolute path is kept as given; only relative ones are joined to the current folder.
  EXPECT_EQ(parse({"--capture", "/tmp/v.mp4"}).player.out_path, "/tmp/v.mp4");
  EXPECT_EQ(capture.player.fps, 60);
  EXPECT_EQ(parse({"--benchmark"}).player.mode, PlayerMode::Benchmark);
  EXPECT_EQ(parse({"--gl-info"}).player.mode, PlayerMode::GlInfo);
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  // -1 marks the number of helpers as not given, which keeps it apart from an explicit 0.
  EXPECT_EQ(parse({}).player.warm_up_helpers, -1);
  EXPECT_EQ(parse({"--warm-up-helpers", "3"}).player.warm_up_helpers, 3);
  // The three numbers are, in order, the share, the number of shares and the texture format.
  const ParsedOptions helper = parse({"--warm-up-part", "2,4,1"});
  EXPECT_EQ(helper.player.warm_up_part.part, 2);
  EXPECT_EQ(helper.player.warm_up_part.parts, 4);
  EXPECT_EQ(helper.player.warm_up_part.texture_format, 1);
  EXPECT_EQ(parse({}).player.warm_up_part.parts, 0) << "the player is no helper";
  // A setting on its own skips the dialog too: it would be ignored otherwise.
  EXPECT_TRUE(parse({"--size", "320x240"}).player.no_setup);
}

TEST(Options, ValuesAfterEqualsFolderAndEndOfOptions) {
  // Mixes the two ways to give a value, after "=" and as the next argument. The bare "demo" at the
  // end belongs to no option and becomes the data folder.
  const ParsedOptions o = parse({"--size=800x600", "--start=0:01:000", "--end", "0:05:000",
                                 "--fps=60", "--capture=v.mp4", "--crf=18", "--quiet", "demo"});
  ASSERT_TRUE(o.error.empty()) << o.error;
  EXPECT_EQ(o.player.width, 800);
  EXPECT_EQ(o.player.height, 600);
  EXPECT_EQ(o.player.start_ms, 1000);
  EXPECT_EQ(o.player.end_ms, 5000);
  EXPECT_EQ(o.player.fps, 60);
  EXPECT_EQ(o.player.crf, 18);
  EXPECT_TRUE(o.player.quiet);
  EXPECT_EQ(o.player.data_dir, "demo");
  EXPECT_EQ(o.player.mode, PlayerMode::Capture);
  // After "--" even a name like an option is the folder; an "=" in a value stays in it.
  EXPECT_EQ(parse({"--", "--loop"}).player.data_dir, "--loop");
  // Only the first "=" separates name from value, so the value here is "a=b".
  EXPECT_EQ(parse({"--data=a=b"}).player.data_dir, "a=b");
  EXPECT_EQ(parse({"--duration", "0:02:000"}).player.duration_ms, 2000);

  const ParsedOptions frames =
      parse({"--frame", "0:09:000,0:01:500,0:09:000", "--out", "f%03d.png"});
  ASSERT_TRUE(frames.error.empty()) << frames.error;
  // The times keep their order and their duplicates: 9000 comes both first and last. Sorting or
  // merging them would change which number each picture gets in its file name.
  EXPECT_EQ(frames.player.frame_times, (std::vector<int32_t>{9000, 1500, 9000}));
  // The pattern is filled in after the path was made absolute, so a "%" in the current folder's
  // name would be read as part of the pattern as well.
  EXPECT_EQ(out_pattern_name(frames.player.out_path, 7),
            (std::filesystem::current_path() / "f007.png").string());
  // Capturing to pictures uses the same mode as capturing to a video; which of frames_dir and
  // out_path is filled tells the two apart.
  const ParsedOptions pictures = parse({"--frames-out", "seq", "--end", "0:01:000"});
  EXPECT_EQ(pictures.player.mode, PlayerMode::Capture);
  EXPECT_EQ(pictures.player.frames_dir, (std::filesystem::current_path() / "seq").string());
  EXPECT_TRUE(pictures.player.out_path.empty());
}

TEST(Options, OutPatterns) {
  // A valid pattern has exactly one %d, with an optional width of one or two digits, and any
  // number of %% for a plain percent sign.
  for (const char* good : {"f%d.png", "f%03d.png", "100%%-%2d.png", "%d"}) {
    EXPECT_TRUE(out_pattern_valid(good)) << good;
  }
  // Among these, "%123d" has a width of three digits, "f%" ends inside a conversion, and "%%d" is
  // a percent sign followed by the letter d, so it holds no number at all.
  for (const char* bad : {"f.png", "f%d%d.png", "f%s.png", "f%123d.png", "f%", "%-3d", "%%d"}) {
    EXPECT_FALSE(out_pattern_valid(bad)) << bad;
  }
  EXPECT_EQ(out_pattern_name("100%%-%02d.png", 3), "100%-03.png");
  // A pattern that is not valid comes back unchanged, without its conversion being carried out.
  EXPECT_EQ(out_pattern_name("f%s.png", 3), "f%s.png");
}

// The built player, as a user meets it: the exit code and what it says, for the command lines
// that end before anything is played.
TEST(Options, CommandLinesAgainstExitCodeAndOutput) {
  struct Case {
    std::string args;
    int code;
    std::string said;  // part of stdout and stderr together
  };
  // Begins with the newline that ends the line of the refusal itself; the length check below
  // counts on that.
  const std::string try_help = "\nTry 'zarvo --help' for more information.\n";
  // The arguments are pasted into a shell command unquoted, so "one two" reaches the player as two
  // arguments. Characters special to the shell would need quoting here.
  const std::vector<Case> cases = {
      {"--help", 0, "usage: zarvo [OPTIONS] [DIR]"},
      {"--help", 0, "--frames-out DIR"},
      {"--version", 0, "zarvo "},
      {"--bogus", 2, "zarvo: unknown option \"--bogus\""},
      {"--size", 2, "zarvo: --size needs a value"},
      {"--size=800", 2, "--size takes WxH, such as 800x600, not \"800\""},
      {"--loop=yes", 2, "--loop takes no value"},
      {"one two", 2, "one demo folder only: \"two\""},
      {"--data one two", 2, "one demo folder only"},
      {"--crf 20", 2, "--crf goes with --capture"},
      {"--crf=52 --capture v.mp4", 2, "--crf takes a quality from 0 (best) to 51"},
      {"--end 0:1:0 --duration 0:1:0", 2, "--end and --duration exclude each other"},
      {"--end 0:1:0 --frame 0:0:500 --out f.png", 2, "--end and --duration go with"},
      {"--end 1:2", 2, "--end takes minutes:seconds:milliseconds"},
      {"--frame 0:1:0,0:2:0 --out f.png", 2, "need an --out pattern with one %d"},
      {"--frame 0:1:0,soon --out f%d.png", 2, "several joined by commas"},
      {"--capture v.mp4 --frames-out d", 2, "choose one"},
      {"--frames-out d --benchmark", 2, "exclude each other"},
      // A folder named after the options, or before them, is entered like --data.
      {"--frame 0:1:0 --out f.png -- --no-such-folder", 1, "--no-such-folder: cannot enter"},
      {"no-such-folder --frame=0:1:0 --out=f.png", 1, "no-such-folder: cannot enter"},
  };
  test::TempDir temp{"zarvo_options"};
  const std::filesystem::path out = temp.path() / "said.txt";
  for (const Case& c : cases) {
    // Runs in the temporary folder, so relative names such as f.png resolve there and
    // no-such-folder is really absent. The offscreen and dummy drivers remove the need for a
    // display or a sound device. "2>&1" comes after the redirection of stdout, so both streams
    // land in the one file.
    const std::string command = "cd '" + temp.path().string() +
                                "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                ZARVO_PLAYER + "' " + c.args + " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    const std::string said{std::istreambuf_iterator<char>(in), {}};
    // A player ended by a signal gives -1, which no case expects, so a crash cannot pass as a
    // refusal.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.args << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.args << "\n" << said;
    // A refusal is one line and the pointer to --help, never the whole usage.
    if (c.code == 2) {
      // The first newline must be the one that starts try_help. With a message of 30 characters,
      // find gives 30 and the whole output must be 30 + try_help.size() long, which leaves no room
      // for a second line or for anything on stdout.
      EXPECT_TRUE(said.starts_with("zarvo: ") && said.ends_with(try_help) &&
                  said.find('\n') + try_help.size() == said.size())
          << c.args << "\n"
          << said;
    }
  }
}

TEST(Options, TimesAreWrittenAsTheScriptsWriteThem) {
  EXPECT_EQ(format_time(0), "0:00:000");
  EXPECT_EQ(format_time(62345), "1:02:345");
  int32_t back = 0;
  // 725009 ms is 12 minutes, 5 seconds and 9 ms, so both the seconds and the milliseconds need
  // their leading zeros on the way there and back.
  ASSERT_TRUE(parse_time(format_time(725009).c_str(), &back));
  EXPECT_EQ(back, 725009);
}

TEST(Options, Refusals) {
  // Each list breaks one rule. Seconds end at 59 and milliseconds at 999, a size needs two numbers
  // above 0, and a rate must be above 0. In --warm-up-part the share must lie between 1 and the
  // number of shares less one, so "2,2,0" fails, while "1,2,3" fails only by its texture format.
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
      {"--warm-up-helpers", "16"},
      {"--warm-up-part", "0,2,0"},  // share 0 is the player's own
      {"--warm-up-part", "2,2,0"},
      {"--warm-up-part", "1,2"},
      {"--warm-up-part", "1,2,3"},
  };
  for (const auto& args : bad) {
    const ParsedOptions o = parse(args);
    std::string joined;
    // Names the failing command line in the message, as the loop itself does not show which one it
    // was.
    for (const char* a : args) joined += std::string(a) + " ";
    EXPECT_FALSE(o.error.empty()) << joined;
  }
}

TEST(Options, HeadlessRunsSeedTheChangingDigitsFromAFixedValueAndSaySo) {
  // Frames, videos and benchmarks are the same whenever they are made; playing follows the clock.
  for (PlayerMode mode : {PlayerMode::Frame, PlayerMode::Capture, PlayerMode::Benchmark}) {
    EXPECT_EQ(calendar_seconds(mode), kHeadlessCalendarSeconds);
  }
  // The clock may move on between the calls, so the value is held between two readings rather than
  // compared with one.
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t now = calendar_seconds(PlayerMode::Play);
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  // Ties the help text to the behaviour checked above: rewording this phrase in the usage means
  // changing it here too.
  EXPECT_NE(std::string(options_usage()).find("headless runs seed it from a fixed value"),
            std::string::npos);
}

}  // namespace
}  // namespace zarvo::app
