// The user's display comes back on every way out of the player: the built player runs on demos
// made by our writers, with its display replaced by the recorded one of platform/display_record.h,
// and the record must end with the ramp it started with and the desktop mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/archive.h"
#include "support/temp_dir.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"

extern char** environ;

namespace zarvo::app {
namespace {

namespace fs = std::filesystem;
namespace lw = tools::lightwave;
using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, std::vector<uint8_t>>;

std::vector<uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A ball of `rings` x `rings` quads, so that a demo can be made as slow to load as a test needs.
lw::LwoObjectDesc ball(int rings, const std::string& clip = "") {
  lw::LwoObjectDesc o;
  for (int i = 0; i <= rings; ++i) {
    for (int j = 0; j <= rings; ++j) {
      const float a = 3.14159f * i / rings, b = 6.28318f * j / rings;
      o.points.push_back({std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)});
    }
  }
  for (uint32_t i = 0; i < uint32_t(rings); ++i) {
    for (uint32_t j = 0; j < uint32_t(rings); ++j) {
      const uint32_t p = i * (rings + 1) + j, q = p + rings + 1;
      o.triangles.push_back({{p, q, p + 1}, 0});
      o.triangles.push_back({{p + 1, q, q + 1}, 0});
    }
  }
  lw::LwoSurfaceDesc surface;
  if (!clip.empty()) {
    lw::LwoClipDesc still;
    still.path = clip;
    o.clips = {still};
    lw::LwoUvMapDesc uv;
    for (uint32_t p = 0; p < o.points.size(); ++p) uv.entries.push_back({p, 0.5f, 0.5f});
    o.uv_maps = {uv};
    lw::LwoLayerDesc layer;
    layer.image = 1;
    layer.uv_map = uv.name;
    surface.layers = {layer};
  }
  o.surfaces = {surface};
  return o;
}

std::string scene(const std::string& object) {
  lw::SceneFile s;
  lw::ItemBlock item;
  item.name = object;
  s.items = {item};
  s.lights = {lw::LightBlock{}};
  lw::CameraBlock camera;
  camera.motion[2] = lw::constant_envelope(-4);
  s.cameras = {camera};
  return lw::scene_text(s);
}

// A demo of `scenes` scenes shown one after the other, each with its own ball, lasting `duration`
// (m:s:ms). `extra` goes at the end of the script's timeline block.
Files demo(int scenes, const std::string& duration, int rings = 8, const std::string& extra = "") {
  Files files;
  std::string script = "init\nset maxscenes " + std::to_string(scenes + 1) +
                       "\nset global duration " + duration + "\nset global end " + duration +
                       "\nend_init\nbegin\n";
  for (int i = 0; i < scenes; ++i) {
    const std::string n = std::to_string(i);
    script += "load scene S" + n + " Demo/S" + n + ".lws\n";
    files["Demo/S" + n + ".lws"] = bytes(scene("Demo/ball" + n + ".lwo"));
    files["Demo/ball" + n + ".lwo"] = lw::lwo_object_bytes(ball(rings));
  }
  script += "play scene S0 Camera from 0:0:0 at 0:0:0 to 9:0:0\n" + extra + "end\n";
  files["Demo/Skrypt.txt"] = bytes(script);
  return files;
}

// A 24-bit BMP of width x 1 pixels.
std::vector<uint8_t> wide_bmp(uint32_t width) {
  const uint32_t row = (width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b = {'B', 'M'};
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(54 + row, 4), put(0, 4), put(54, 4), put(40, 4), put(width, 4), put(1, 4), put(1, 2);
  put(24, 2), put(0, 4), put(row, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  b.resize(b.size() + row, 0x80);
  return b;
}

// A tenth of a second of silence as a WAV file: 8-bit mono at 8000 Hz.
std::vector<uint8_t> silent_wave() {
  std::vector<uint8_t> w;
  auto put = [&w](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&put](const char* t) {
    put(uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
            uint32_t(uint8_t(t[3])) << 24,
        4);
  };
  tag("RIFF"), put(36 + 800, 4), tag("WAVE"), tag("fmt "), put(16, 4), put(1, 2), put(1, 2);
  put(8000, 4), put(8000, 4), put(1, 2), put(8, 2), tag("data"), put(800, 4);
  w.resize(w.size() + 800, 128);
  return w;
}

// What the recorded display went through, read from its file.
struct DisplayRecord {
  std::string user_ramp;      // the ramp the display had before the player
  bool ramp_changed = false;  // the player set a ramp of its own at some point
  std::string final_ramp;     // what the display is left with
  bool mode_changed = false;
  std::string final_mode = "mode desktop";
  std::string text;
};

DisplayRecord read_record(const fs::path& path) {
  DisplayRecord r;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    r.text += line + "\n";
    if (line.rfind("ramp read ", 0) == 0 && r.user_ramp.empty()) {
      r.user_ramp = r.final_ramp = line.substr(10);
    } else if (line.rfind("ramp set ", 0) == 0) {
      r.final_ramp = line.substr(9);
      if (r.final_ramp != r.user_ramp) r.ramp_changed = true;
    } else if (line.rfind("mode set ", 0) == 0 || line == "mode desktop") {
      r.final_mode = line;
      if (line.rfind("mode set ", 0) == 0) r.mode_changed = true;
    }
  }
  return r;
}

// The display was changed by the run and is back as the user had it.
void expect_restored(const DisplayRecord& r, bool mode_was_set) {
  EXPECT_FALSE(r.user_ramp.empty()) << r.text;
  EXPECT_TRUE(r.ramp_changed) << "the run never applied its ramp:\n" << r.text;
  EXPECT_EQ(r.final_ramp, r.user_ramp) << r.text;
  if (mode_was_set) {
    EXPECT_TRUE(r.mode_changed) << r.text;
  }
  EXPECT_EQ(r.final_mode, "mode desktop") << r.text;
}

bool has_line(const fs::path& path, const std::string& prefix) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Finds a program on PATH.
std::string on_path(const std::string& name) {
  std::stringstream dirs(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path p = fs::path(dir) / name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// A child process started with this process's environment plus `env`, its stderr in a file and
// stdout (or, with `out_fd` >= 0, that descriptor) as given. Signals are as the child expects
// them: nothing ignored, whatever the test runner had.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const fs::path& err, int pass_fd = -1) {
  std::vector<std::string> environment = env;
  for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// The exit code, or -1 for a child that ends by a signal or not within `seconds` (then killed).
int wait_exit(pid_t pid, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the player did not end within " << seconds << " s";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for a line starting with `prefix` in the record; false when the child ends first or
// `seconds` pass.
bool wait_line(pid_t pid, const fs::path& record, const std::string& prefix, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    if (has_line(record, prefix)) return true;
    if (kill(pid, 0) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

class DisplayRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override { record = dir / "display.txt"; }

  void write(const Files& files) {
    std::vector<data::PackEntry> entries;
    for (const auto& [path, content] : files) entries.push_back({path, content});
    const std::vector<uint8_t> archive = data::archive_pack(entries, false);
    std::ofstream(dir / "demo.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    // Music the mixer can read, so that no message box waits for a click on a real display.
    const std::vector<uint8_t> wave = silent_wave();
    std::ofstream(dir / "demo.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
    fs::remove(record);
  }

  // Starts the player full screen on the demo folder, offscreen unless `display` names an X one.
  pid_t start(const std::string& display = "", const std::string& size = "320x240",
              const std::string& mode = "--fullscreen") {
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy",
                                    "ZARVO_DISPLAY_RECORD=" + record.string()};
    env.push_back(display.empty() ? "SDL_VIDEODRIVER=offscreen" : "SDL_VIDEODRIVER=x11");
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return spawn(
        {ZARVO_PLAYER, "--data", dir.string(), "--no-setup", mode, "--size", size, "--no-music"},
        env, dir / "stderr.txt");
  }

  std::string said() const {
    std::ifstream in(dir / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Runs the player to its end; returns its exit code.
  int play() {
    const pid_t pid = start();
    EXPECT_GT(pid, 0);
    return wait_exit(pid, 120);
  }

  test::TempDir temp{std::string("zarvo_display_") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path dir = temp.path(), record;
};

TEST_F(DisplayRestoreTest, EndOfTheDemo) {
  write(demo(1, "0:0:300"));
  EXPECT_EQ(play(), 0) << said();
  expect_restored(read_record(record), true);
}

// Where a line starting with `prefix` is in the record, or npos.
size_t line_at(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0 ? 0 : text.find("\n" + prefix);
}

// The display changes to the full-screen mode before the window that fills it is made, and the
// demo is loaded in it; a mode the display does not have is said and the demo plays in a window.
TEST_F(DisplayRestoreTest, ModeChangesBeforeTheWindowOrPlaysWindowed) {
  struct Case {
    const char* size;
    const char* mode_line;  // the record's line for the mode change
    const char* window_line;
  };
  const Case cases[] = {
      {"640x480", "mode set 640x480x32", "window 640x480 popup"},
      {"300x200", "mode refused 300x200x32", "window 300x200 framed"},
  };
  write(demo(1, "0:0:300"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove(record);
    const pid_t pid = start("", c.size);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_exit(pid, 120), 0) << said();
    const DisplayRecord r = read_record(record);
    const size_t mode = line_at(r.text, c.mode_line), window = line_at(r.text, c.window_line);
    const size_t loading = line_at(r.text, "ramp set");  // the ramp is applied as loading begins
    ASSERT_NE(mode, std::string::npos) << r.text;
    ASSERT_NE(window, std::string::npos) << r.text;
    EXPECT_LT(mode, window) << r.text;
    EXPECT_LT(window, loading) << r.text;
    EXPECT_EQ(r.final_mode, "mode desktop") << r.text;
    const bool refused = std::string(c.mode_line).rfind("mode refused", 0) == 0;
    EXPECT_EQ(r.mode_changed, !refused) << r.text;
    EXPECT_EQ(
        said().find("The display has no 300x200 mode at 32 bits per pixel") != std::string::npos,
        refused)
        << said();
  }
}

// Every reader's fatal failure after the display was changed, and the release schedule's.
struct FatalCase {
  const char* name;
  const char* file;     // replaced in the one-scene demo ...
  std::string content;  // ... by this ("" removes it)
  int exit_code;        // 0: any non-zero code
  const char* message;  // part of what the player says
};

TEST_F(DisplayRestoreTest, FatalFailuresOfTheReaders) {
  const std::string broken_object = "FORM\x00\x00\x00\x40LWO2PNTS\xff\xff\xff\xf0";
  const FatalCase cases[] = {
      {"missing object", "Demo/ball0.lwo", "", 0, "Demo/ball0.lwo"},
      {"object", "Demo/ball0.lwo", broken_object, 0, "Demo/ball0.lwo"},
      {"scene", "Demo/S0.lws", "LWSC\n3\n\nLoadObjectLayer", 0, "Demo/S0.lws"},
      {"release schedule", "", "", 102, "Demo/Skrypt.txt"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Files files = demo(
        1, "0:5:0", 8,
        c.exit_code == 102 ? "garbage_collection at 0:2:0\ngarbage_collection at 0:1:0\n" : "");
    if (*c.file != '\0') {
      if (c.content.empty()) {
        files.erase(c.file);
      } else {
        files[c.file] = bytes(c.content);
      }
    }
    write(files);
    const int code = play();
    if (c.exit_code != 0) {
      EXPECT_EQ(code, c.exit_code) << said();
    } else {
      EXPECT_GT(code, 0) << said();
    }
    EXPECT_NE(said().find(c.message), std::string::npos) << said();
    expect_restored(read_record(record), false);
  }
}

TEST_F(DisplayRestoreTest, ImageOfNoKnownKind) {
  Files files = demo(1, "0:5:0");
  files["Demo/ball0.lwo"] = lw::lwo_object_bytes(ball(8, "Demo/skin.png"));
  files["Demo/skin.png"] = bytes("neither BMP, TGA, PNG nor JPEG");
  write(files);
  EXPECT_GT(play(), 0) << said();
  EXPECT_NE(said().find("Demo/skin.png"), std::string::npos) << said();
  expect_restored(read_record(record), false);
}

// A texture wider than the driver allows leaves a GL error behind, which the next program the
// driver is given reports as its rejection: the run ends as for any rejected program.
TEST_F(DisplayRestoreTest, RejectedProgram) {
  Files files = demo(1, "0:5:0");
  files["Demo/ball0.lwo"] = lw::lwo_object_bytes(ball(8, "Demo/wide.bmp"));
  files["Demo/wide.bmp"] = wide_bmp(70000);
  write(files);
  EXPECT_GT(play(), 0) << said();
  EXPECT_NE(said().find("error: 501"), std::string::npos) << said();
  EXPECT_TRUE(fs::exists(dir / "log/shader.log"));
  expect_restored(read_record(record), false);
}

// A demo that takes a while to load, and how long loading it takes when nothing stops it.
class SignalTest : public DisplayRestoreTest {
 protected:
  double write_slow_demo() {
    write(demo(160, "0:0:100", 70));
    const Clock::time_point start = Clock::now();
    const pid_t pid = DisplayRestoreTest::start();
    EXPECT_EQ(wait_exit(pid, 300), 0) << said();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

TEST_F(SignalTest, DuringLoadingEndsPromptly) {
  const double full_run = write_slow_demo();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(record);
    const pid_t pid = start();
    // The ramp is applied as loading begins.
    ASSERT_TRUE(wait_line(pid, record, "ramp set", 60)) << said();
    const Clock::time_point sent = Clock::now();
    kill(pid, sig);
    EXPECT_EQ(wait_exit(pid, 60), 128 + sig) << said();
    const double after = std::chrono::duration<double>(Clock::now() - sent).count();
    EXPECT_LT(after, full_run / 3) << "a full run takes " << full_run << " s";
    expect_restored(read_record(record), false);
  }
}

TEST_F(DisplayRestoreTest, SignalDuringPlayback) {
  write(demo(1, "5:0:0"));
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(record);
    const pid_t pid = start();
    // Loading one small ball is over long before a second has passed.
    ASSERT_TRUE(wait_line(pid, record, "ramp set", 60)) << said();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(pid, sig);
    EXPECT_EQ(wait_exit(pid, 30), 128 + sig) << said();
    expect_restored(read_record(record), true);
  }
}

// Escape typed into the real window, on an X server of the test's own.
class EscapeTest : public DisplayRestoreTest {
 protected:
  void SetUp() override {
    DisplayRestoreTest::SetUp();
    xvfb = on_path("Xvfb");
    xdotool = on_path("xdotool");
    if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = spawn({xvfb, "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {},
                   dir / "xvfb.txt", fds[1]);
    close(fds[1]);
    // Xvfb writes the number and the newline apiece and dies when the second write finds the
    // pipe closed: read up to the newline.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    display = ":" + number;
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    DisplayRestoreTest::TearDown();
  }

  // Types Escape into the player's window.
  void escape() {
    const std::string command = "DISPLAY=" + display + " '" + xdotool +
                                "' search --sync --onlyvisible --name '^Zarvo' "
                                "windowfocus --sync key Escape >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // Types `keys` (xdotool's names) into the player's window, whatever its title says, and returns
  // the title afterwards.
  std::string type(const std::string& keys) {
    const fs::path out = dir / "title.txt";
    const std::string window =
        "DISPLAY=" + display + " '" + xdotool + "' search --sync --onlyvisible --name '^Zarvo' ";
    const std::string command = window + "windowfocus --sync key --delay 100 " + keys +
                                " >/dev/null 2>&1 && sleep 0.3 && " + window + "getwindowname >'" +
                                out.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    std::string title;
    std::getline(in, title);
    return title;
  }

  std::string xvfb, xdotool, display;
  pid_t server = -1;
};

// The time a paused title shows, in ms; -1 when the title does not show one.
int32_t paused_time(const std::string& title) {
  int minutes = 0, seconds = 0, ms = 0;
  if (std::sscanf(title.c_str(), "Zarvo Engine paused at %d:%d:%d", &minutes, &seconds, &ms) != 3)
    return -1;
  return minutes * 60000 + seconds * 1000 + ms;
}

TEST_F(EscapeTest, KeysPauseSeekStepAndResume) {
  write(demo(1, "5:0:0"));
  const pid_t pid = start(display, "320x240", "--windowed");  // the title is a window's
  ASSERT_TRUE(wait_line(pid, record, "ramp set", 60)) << said();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const int32_t paused = paused_time(type("space"));
  ASSERT_GE(paused, 0) << said();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(paused_time(type("shift")), paused);  // the clock stands still
  EXPECT_EQ(paused_time(type("Right")), paused + 5000);
  EXPECT_EQ(paused_time(type("period period comma")), paused + 5033);
  EXPECT_EQ(paused_time(type("Next")), paused + 35033);
  EXPECT_EQ(paused_time(type("Home")), 0);
  EXPECT_EQ(paused_time(type("space")), -1);  // playing again
  escape();
  EXPECT_EQ(wait_exit(pid, 30), 0) << said();
}

TEST_F(EscapeTest, DuringPlayback) {
  write(demo(1, "5:0:0"));
  const pid_t pid = start(display);
  ASSERT_TRUE(wait_line(pid, record, "ramp set", 60)) << said();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // past the one ball's loading
  escape();
  EXPECT_EQ(wait_exit(pid, 30), 0) << said();
  expect_restored(read_record(record), true);
}

TEST_F(EscapeTest, DuringLoading) {
  // How long loading and the shortest of playbacks take when nothing stops them.
  write(demo(160, "0:0:100", 70));
  Clock::time_point begun = Clock::now();
  pid_t pid = start(display);
  ASSERT_EQ(wait_exit(pid, 300), 0) << said();
  const double full_run = std::chrono::duration<double>(Clock::now() - begun).count();

  fs::remove(record);
  pid = start(display);
  ASSERT_TRUE(wait_line(pid, record, "ramp set", 60)) << said();
  begun = Clock::now();
  escape();
  EXPECT_EQ(wait_exit(pid, 30), 0) << said();
  const double after = std::chrono::duration<double>(Clock::now() - begun).count();
  EXPECT_LT(after, full_run / 3) << "loading ran to its end; a full run takes " << full_run << " s";
  expect_restored(read_record(record), true);
}

}  // namespace
}  // namespace zarvo::app
