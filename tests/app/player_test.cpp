// The player end to end, run as its users run it: a demo folder made by our writers, the built
// player on the offscreen driver, and its exit code and messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/benchmark.h"
#include "data/archive.h"
#include "effects/scene_settings.h"
#include "render/color_matrix.h"
#include "support/audio_fixture.h"
#include "support/picture.h"
#include "support/temp_dir.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/meshes.h"

namespace zarvo::app {
namespace {

namespace fs = std::filesystem;
namespace lw = tools::lightwave;

std::vector<uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A red, shiny unit cube.
lw::LwoObjectDesc cube() {
  lw::LwoObjectDesc o = tools::sample::cube(1);
  o.surfaces[0].color = {0.9f, 0.2f, 0.1f};
  o.surfaces[0].specularity = 0.5f;
  return o;
}

std::string scene(const std::string& object = "Demo/cube.lwo") {
  lw::SceneFile s;
  lw::ItemBlock item;
  item.name = object;
  s.items = {item};
  lw::LightBlock light;
  light.type = 1;
  light.motion[1] = lw::constant_envelope(2);
  light.motion[2] = lw::constant_envelope(-3);
  s.lights = {light};
  lw::CameraBlock camera;
  camera.motion[0] = lw::constant_envelope(1.5f);
  camera.motion[1] = lw::constant_envelope(1.5f);
  camera.motion[2] = lw::constant_envelope(-4);
  camera.motion[3] = lw::constant_envelope(-0.35f);  // heading towards the cube
  camera.motion[4] = lw::constant_envelope(0.3f);    // pitched down to it
  s.cameras = {camera};
  s.backdrop = {0.1f, 0.2f, 0.3f};
  return lw::scene_text(s);
}

// The cube seen by two cameras side by side, under a spot and a distant light, with fog; its path
// is one the settings table gives height fog.
std::string two_camera_scene(const std::string& object = "Demo/cube.lwo") {
  lw::SceneFile s;
  lw::ItemBlock item;
  item.name = object;
  s.items = {item};
  lw::LightBlock spot;
  spot.type = 2;
  spot.motion[1] = lw::constant_envelope(3);
  spot.motion[4] = lw::constant_envelope(1.5f);  // pointing down
  lw::LightBlock distant;
  distant.type = 0;
  distant.intensity = 0.5f;
  s.lights = {spot, distant};
  for (float x : {-2.0f, 2.0f}) {
    lw::CameraBlock camera;
    camera.name = x < 0 ? "Left" : "Right";
    camera.motion[0] = lw::constant_envelope(x);  // looking straight ahead, past the cube
    camera.motion[2] = lw::constant_envelope(-5);
    s.cameras.push_back(camera);
  }
  s.backdrop = {0.1f, 0.6f, 0.1f};
  s.fog_type = 1;  // shaped by the height fog of the scene's settings row
  return lw::scene_text(s);
}

class PlayerTest : public ::testing::Test {
 protected:
  // The cube from 0 to `end`.
  void write_demo(const std::string& object_path, const std::string& end = "0:1:200") {
    const std::string script = "init\nset maxscenes 2\nset global duration " + end +
                               "\nset global end " + end +
                               "\nend_init\nbegin\nload scene Cube Demo/Cube.lws\n"
                               "play scene Cube Camera from 0:0:0 at 0:0:0 to 9:0:0\nend\n";
    std::vector<data::PackEntry> entries = {
        {"Demo/Skrypt.txt", bytes(script)},
        {"Demo/Cube.lws", bytes(scene())},
        {object_path, lw::lwo_object_bytes(cube())},
    };
    const std::vector<uint8_t> archive = data::archive_pack(entries, true);
    std::ofstream(dir / "demo.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()),
               static_cast<std::streamsize>(archive.size()));
  }

  void write_timeline_demo() {
    const std::string script =
        "init\nset maxscenes 3\nset global duration 0:2:0\nset global end 0:2:0\nend_init\n"
        "begin\nload scene Cube Demo/Cube.lws\nload scene Pair Demo/Scena_z_boidami.lws\n"
        "play scene Pair Left from 0:0:0 at 0:0:0 to 0:0:500\n"
        "play scene Pair Right from 0:0:500 at 0:0:0 to 0:0:500\n"
        "play scene Cube Camera from 0:1:0 at 0:0:0 to 0:1:0\nend\n";
    std::vector<data::PackEntry> entries = {
        {"Demo/Skrypt.txt", bytes(script)},
        {"Demo/Cube.lws", bytes(scene())},
        {"Demo/Scena_z_boidami.lws", bytes(two_camera_scene())},
        {"Demo/cube.lwo", lw::lwo_object_bytes(cube())},
    };
    const std::vector<uint8_t> archive = data::archive_pack(entries, false);
    std::ofstream(dir / "demo.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()),
               static_cast<std::streamsize>(archive.size()));
  }

  void write_archive(const std::vector<data::PackEntry>& entries) {
    const std::vector<uint8_t> archive = data::archive_pack(entries, false);
    std::ofstream(dir / "demo.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()),
               static_cast<std::streamsize>(archive.size()));
  }

  // Runs the player on the demo folder, from the folder `from` when it is given; returns its exit
  // code, with stderr in `said` and stdout in `printed`. `prefix` goes right before the player
  // (environment settings, which override the test's own, or an env command).
  int play(std::string* said, const std::string& extra = "", std::string* printed = nullptr,
           const std::string& prefix = "", const fs::path& from = {}) {
    const fs::path err = dir / "stderr.txt", out = dir / "stdout.txt";
    const std::string command = (from.empty() ? "" : "cd '" + from.string() + "' && ") +
                                "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + prefix + " '" +
                                std::string(ZARVO_PLAYER) + "' --data '" + dir.string() + "' " +
                                settings + " " + extra + " 2>'" + err.string() + "' >'" +
                                out.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(err);
    said->assign(std::istreambuf_iterator<char>(in), {});
    if (printed != nullptr) {
      std::ifstream o(out);
      printed->assign(std::istreambuf_iterator<char>(o), {});
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What ffprobe says of a file, one line per stream: "type,duration,frames".
  std::string probe(const fs::path& file) {
    const fs::path out = dir / "probe.txt";
    const std::string command =
        "ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames,duration "
        "-of csv=p=0 '" +
        file.string() + "' >'" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Decodes the audio of `file` (a video, or what a disk audio device wrote, given as `format`)
  // and returns the share of its samples that belong to the test's tone rather than silence.
  double loud_share(const fs::path& file, const std::string& format = "") {
    const fs::path raw = dir / "decoded.raw";
    const std::string command = "ffmpeg -v error -y " + format + " -i '" + file.string() +
                                "' -vn -f s16le -ac 1 '" + raw.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> b{std::istreambuf_iterator<char>(in), {}};
    size_t loud = 0;
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
      const int16_t v = static_cast<int16_t>(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8);
      if (std::abs(v) > 3000) ++loud;
    }
    return b.size() < 2000 ? 0 : double(loud) / double(b.size() / 2);
  }

  // What every run is given. Helpers that compile ahead have a test of their own.
  std::string settings = "--windowed --size 320x240 --warm-up-helpers 0";
  test::TempDir temp{"zarvo_player"};
  fs::path dir = temp.path();
};

TEST_F(PlayerTest, PlaysADemoToItsEnd) {
  write_demo("Demo/cube.lwo");
  std::string said;
  EXPECT_EQ(play(&said), 0) << said;
  EXPECT_NE(said.find("Brak pilku muzycznego."), std::string::npos);  // no demo.mp3 here
}

using test::Picture;

// RGBA of pixel (x, y) of a decoded still, top row first.
std::array<int, 4> pixel(const Picture& p, int x, int y) {
  return p.at(x, y);
}

// The backdrop colour `rgb` as the colour-matrix pass of the scene at `path` (whose settings row
// has constant colour operations) grades it, in bytes.
std::array<int, 3> graded(const char* path, std::array<float, 3> rgb) {
  content::SceneRenderSettings settings;
  effects::scene_settings_apply(settings, path);
  const core::Matrix4 m = render::color_matrix_build(settings.color_ops, 0);
  std::array<int, 3> out{};
  for (int row = 0; row < 3; ++row) {
    const float* r = &m.m[4 * row];
    const float v = r[0] * rgb[0] + r[1] * rgb[1] + r[2] * rgb[2] + r[3];
    out[size_t(row)] = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  }
  return out;
}

TEST_F(PlayerTest, StillShowsTheCubeOnTheBackdropAndIsRepeatable) {
  write_demo("Demo/cube.lwo");
  std::string said;
  const fs::path first = dir / "first.png", second = dir / "second.png";
  ASSERT_EQ(play(&said, "--frame 0:0:500 --out '" + first.string() + "'"), 0) << said;
  ASSERT_EQ(play(&said, "--frame 0:0:500 --out '" + second.string() + "'"), 0) << said;
  const Picture a = test::read_png(first);
  const Picture b = test::read_png(second);
  // The picture alone, without the window's extra row.
  ASSERT_EQ(a.width, 320);
  ASSERT_EQ(a.height, 240);
  EXPECT_EQ(a.pixels, b.pixels);  // the same time gives the same picture
  // Backdrop (0.1, 0.2, 0.3), graded by the fallback row, in a corner of the picture, the lit red
  // cube in its centre.
  const std::array<int, 4> corner = pixel(a, 2, 2);
  const std::array<int, 3> backdrop = graded("Demo/Cube.lws", {0.1f, 0.2f, 0.3f});
  EXPECT_NEAR(corner[0], backdrop[0], 2);
  EXPECT_NEAR(corner[1], backdrop[1], 2);
  EXPECT_NEAR(corner[2], backdrop[2], 2);
  const std::array<int, 4> centre = pixel(a, 160, 120);
  EXPECT_GT(centre[0], centre[1] + 30) << centre[0] << " " << centre[1] << " " << centre[2];
  EXPECT_GT(centre[0], centre[2] + 30);
}

// A still of a size other than 4:3 is that size too: the 4:3 picture with its bars beside it.
TEST_F(PlayerTest, StillOfAWideSizeHasBarsBesideThePicture) {
  write_demo("Demo/cube.lwo");
  const fs::path still = dir / "wide.png";
  std::string said;
  ASSERT_EQ(play(&said, "--size 400x240 --frame 0:0:500 --out '" + still.string() + "'"), 0)
      << said;
  const Picture p = test::read_png(still);
  ASSERT_EQ(p.width, 400);
  ASSERT_EQ(p.height, 240);
  for (int x : {0, 39, 360, 399}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(pixel(p, x, 120)[0] + pixel(p, x, 120)[1] + pixel(p, x, 120)[2], 0);
  }
  // The backdrop from the picture's first column to its last, and in its top row.
  const int blue = graded("Demo/Cube.lws", {0.1f, 0.2f, 0.3f})[2];
  for (const auto& [x, y] : {std::pair{40, 2}, std::pair{359, 2}, std::pair{100, 0}}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(pixel(p, x, y)[2], blue, 2);
  }
}

// Mean column of the pixels whose red stands out: where the cube is on the picture.
double red_column(const Picture& p) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::array<int, 4> c = pixel(p, x, y);
      if (c[0] > c[1] + 40 && c[0] > c[2] + 40) {
        sum += x;
        ++count;
      }
    }
  }
  return count > 50 ? sum / count : -1;
}

TEST_F(PlayerTest, TimelineSwitchesCamerasAndScenesAtTheirTimes) {
  write_timeline_demo();
  struct Shot {
    const char* time;
    int backdrop_green;  // 0.6 of the pair scene, 0.2 of the cube scene, as graded
    int side;            // -1: cube left of centre, 1: right
  };
  const int pair = graded("Demo/Scena_z_boidami.lws", {0.1f, 0.6f, 0.1f})[1];
  const int cube = graded("Demo/Cube.lws", {0.1f, 0.2f, 0.3f})[1];
  const Shot shots[] = {{"0:0:250", pair, 1}, {"0:0:750", pair, -1}, {"0:1:500", cube, 0}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.time);
    const fs::path still = dir / "shot.png";
    std::string said;
    ASSERT_EQ(play(&said, std::string("--frame ") + shot.time + " --out '" + still.string() + "'"),
              0)
        << said;
    const Picture p = test::read_png(still);
    ASSERT_EQ(p.width, 320);
    EXPECT_NEAR(pixel(p, 2, 2)[1], shot.backdrop_green, 3);
    const double column = red_column(p);
    ASSERT_GE(column, 0) << "no cube in the picture";
    // The camera on the left sees the cube to its right, and the other way round.
    if (shot.side > 0) {
      EXPECT_GT(column, 180);
    } else if (shot.side < 0) {
      EXPECT_LT(column, 140);
    }
  }
}

// Several stills are reached by the seeks of the window's keys, in the order given: after the
// release point, then back before it, each the picture a fresh run draws at its time. A release
// carried out by the first would leave the cube undrawn in the second.
TEST_F(PlayerTest, ATimeReachedBySeekingIsTheFreshStillOfThatTime) {
  const std::string script =
      "init\nset maxscenes 2\nset global duration 0:2:0\nset global end 0:2:0\nend_init\n"
      "begin\nload scene Cube Demo/Cube.lws\nload scene Pair Demo/Scena_z_boidami.lws\n"
      "play scene Cube Camera from 0:0:0 at 0:0:0 to 0:1:0\n"
      "play scene Pair Left from 0:1:0 at 0:0:0 to 0:1:0\n"
      "garbage_collection at 0:1:100\nend\n";
  write_archive({
      {"Demo/Skrypt.txt", bytes(script)},
      {"Demo/Cube.lws", bytes(scene())},
      {"Demo/Scena_z_boidami.lws", bytes(two_camera_scene("Demo/copy.lwo"))},
      {"Demo/cube.lwo", lw::lwo_object_bytes(cube())},
      {"Demo/copy.lwo", lw::lwo_object_bytes(cube())},
  });
  std::string said;
  const char* times[] = {"0:1:500", "0:0:500", "0:1:200"};
  ASSERT_EQ(play(&said, std::string("--frame ") + times[0] + "," + times[1] + "," + times[2] +
                            " --out '" + (dir / "seek%d.png").string() + "'"),
            0)
      << said;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(times[i]);
    const fs::path fresh = dir / "fresh.png";
    ASSERT_EQ(play(&said, std::string("--frame ") + times[i] + " --out '" + fresh.string() + "'"),
              0)
        << said;
    const Picture sought = test::read_png(dir / ("seek" + std::to_string(i) + ".png"));
    ASSERT_EQ(sought.width, 320);
    EXPECT_EQ(sought.pixels, test::read_png(fresh).pixels);
    EXPECT_GE(red_column(sought), 0) << "no cube in the picture";
  }
}

// The second scene draws a copy of the first one's cube (another file, so another object, but the
// same material and so the same programs); the release point in the second scene frees the first
// one's object, and the copy still draws.
TEST_F(PlayerTest, ReleasedObjectsLeaveSharedProgramsToLaterScenes) {
  const std::string script =
      "init\nset maxscenes 2\nset global duration 0:2:0\nset global end 0:2:0\nend_init\n"
      "begin\nload scene Cube Demo/Cube.lws\nload scene Copy Demo/Copy.lws\n"
      "play scene Cube Camera from 0:0:0 at 0:0:0 to 0:1:0\n"
      "play scene Copy Camera from 0:1:0 at 0:0:0 to 0:1:0\n"
      "garbage_collection at 0:1:100\nend\n";
  write_archive({
      {"Demo/Skrypt.txt", bytes(script)},
      {"Demo/Cube.lws", bytes(scene())},
      {"Demo/Copy.lws", bytes(scene("Demo/copy.lwo"))},
      {"Demo/cube.lwo", lw::lwo_object_bytes(cube())},
      {"Demo/copy.lwo", lw::lwo_object_bytes(cube())},
  });
  for (const char* time : {"0:0:500", "0:1:500"}) {  // before and after the release
    SCOPED_TRACE(time);
    const fs::path still = dir / "still.png";
    std::string said;
    ASSERT_EQ(play(&said, std::string("--frame ") + time + " --out '" + still.string() + "'"), 0)
        << said;
    EXPECT_NEAR(red_column(test::read_png(still)), 160, 20) << "no cube in the picture";
  }
}

TEST_F(PlayerTest, CaptureMakesAVideoWithMusicWhoseFramesAreThePlayersFrames) {
  write_demo("Demo/cube.lwo");
  test::make_mp3(dir, 2);
  const fs::path video = dir / "demo.mp4";
  std::string said;
  ASSERT_EQ(play(&said, "--capture '" + video.string() + "' --fps 10"), 0) << said;
  // Frames at 0, 100, ... 1200 ms: the demo ends after 1200 ms.
  const std::string streams = probe(video);
  EXPECT_NE(streams.find("video,1.300000,13\n"), std::string::npos) << streams;
  EXPECT_NE(streams.find("audio,"), std::string::npos) << streams;
  // The picture alone, without the window's extra row (which, being odd, was padded to 242).
  const fs::path size = dir / "size.txt";
  ASSERT_EQ(std::system(("ffprobe -v error -select_streams v -show_entries stream=width,height "
                         "-of csv=p=0 '" +
                         video.string() + "' >'" + size.string() + "'")
                            .c_str()),
            0);
  std::ifstream size_in(size);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(size_in), {}), "320,240\n");

  // Frame 5 of the video is the picture at 500 ms, as far as the encoding keeps it.
  const fs::path from_video = dir / "from_video.png", direct = dir / "direct.png";
  const std::string extract = "ffmpeg -v error -y -i '" + video.string() +
                              "' -vf 'select=eq(n\\,5)' -vframes 1 '" + from_video.string() + "'";
  ASSERT_EQ(std::system(extract.c_str()), 0);
  ASSERT_EQ(play(&said, "--frame 0:0:500 --out '" + direct.string() + "'"), 0) << said;
  const Picture a = test::read_png(from_video), b = test::read_png(direct);
  ASSERT_EQ(a.width, b.width);
  ASSERT_GE(a.height, b.height);  // the video pads to an even height
  double difference = 0;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      for (int c = 0; c < 3; ++c) difference += std::abs(pixel(a, x, y)[c] - pixel(b, x, y)[c]);
    }
  }
  EXPECT_LT(difference / (b.width * b.height * 3), 4.0);
}

// --start puts the music where the picture is, in a video as on the speakers: the tone begins at
// 2 s, and a run from 2 s hears it at once.
TEST_F(PlayerTest, MusicStartsAtTheStartTime) {
  write_demo("Demo/cube.lwo", "0:3:0");
  test::make_mp3(dir, 2, 2);
  const fs::path speakers = dir / "speakers.raw";
  std::string said;
  ASSERT_EQ(play(&said, "--start 0:2:0", nullptr,
                 "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + speakers.string() + "'"),
            0)
      << said;
  EXPECT_GT(loud_share(speakers, "-f s16le -ar 44100 -ac 2"), 0.3);

  const fs::path video = dir / "from_two.mp4";
  ASSERT_EQ(play(&said, "--start 0:2:0 --capture '" + video.string() + "' --fps 10"), 0) << said;
  EXPECT_GT(loud_share(video), 0.3);
}

TEST_F(PlayerTest, RelativeOutputIsWrittenWhereTheCommandRuns) {
  write_demo("Demo/cube.lwo");
  const fs::path here = dir / "here";
  fs::create_directories(here);
  std::string said;
  ASSERT_EQ(play(&said, "--frame 0:0:500 --out still.png", nullptr, "", here), 0) << said;
  EXPECT_TRUE(fs::exists(here / "still.png"));
  EXPECT_FALSE(fs::exists(dir / "still.png"));
}

// The end of the demo (1200 ms) is its last frame; a time after it is refused before any work.
TEST_F(PlayerTest, TimesAfterTheEndAreRefused) {
  write_demo("Demo/cube.lwo");
  const fs::path still = dir / "end.png";
  struct Case {
    std::string args;
    int exit_code;
  };
  const Case cases[] = {
      {"--frame 0:1:200 --out '" + still.string() + "'", 0},
      {"--frame 0:1:201 --out '" + still.string() + "'", 2},
      {"--start 0:5:0", 2},
      {"--start 0:2:0 --benchmark", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(still);
    std::string said;
    EXPECT_EQ(play(&said, c.args), c.exit_code) << said;
    const bool frame = c.args.rfind("--frame", 0) == 0;
    if (c.exit_code == 0) {
      EXPECT_TRUE(fs::exists(still));
    } else {
      EXPECT_FALSE(fs::exists(still));
      EXPECT_NE(said.find(frame ? "--frame" : "--start"), std::string::npos) << said;
      EXPECT_NE(said.find("the end of the demo, which lasts 0:01:200"), std::string::npos) << said;
    }
  }
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A numbered picture sequence stops at --end (or --duration after --start), and several --frame
// times in one run give, each, the sequence's picture of that time: across a camera cut (500 ms)
// and a scene change (1000 ms), and out of order.
TEST_F(PlayerTest, SeveralStillsAreTheFramesOfASequenceAtTheirTimes) {
  write_timeline_demo();
  std::string said;
  const fs::path seq = dir / "seq", seq2 = dir / "seq2";
  ASSERT_EQ(
      play(&said, "--frames-out '" + seq.string() + "' --start 0:0:400 --end 0:1:100 --fps 10"), 0)
      << said;
  ASSERT_EQ(play(&said, "--frames-out=" + seq2.string() +
                            " --start=0:0:400 --duration=0:0:700 "
                            "--fps=10"),
            0)
      << said;
  // 400, 500, ..., 1100 ms.
  for (const fs::path& folder : {seq, seq2}) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    EXPECT_EQ(count, 8u) << folder;
  }
  EXPECT_EQ(file_bytes(seq / "000007.png"), file_bytes(seq2 / "000007.png"));
  ASSERT_EQ(
      play(&said, "--frame 0:1:100,0:0:500,0:0:800 --out '" + (dir / "f%d.png").string() + "'"), 0)
      << said;
  const std::pair<const char*, const char*> same[] = {
      {"f0.png", "000007.png"}, {"f1.png", "000001.png"}, {"f2.png", "000004.png"}};
  for (const auto& [still, frame] : same) {
    SCOPED_TRACE(still);
    const std::string picture = file_bytes(dir / still);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture, file_bytes(seq / frame));
  }
  EXPECT_NE(file_bytes(dir / "f0.png"), file_bytes(dir / "f1.png"));
  // An end that is not after the start, or after the demo's end, is refused before any work.
  for (const std::string& args :
       {std::string("--start 0:1:0 --end 0:0:500 --benchmark"), std::string("--end 0:2:001"),
        std::string("--start 0:1:500 --duration 0:0:501 --benchmark")}) {
    EXPECT_EQ(play(&said, args), 2) << args << said;
    EXPECT_NE(said.find(args.find("--end") != std::string::npos ? "--end" : "--duration"),
              std::string::npos)
        << said;
  }
}

// Long headless work draws a progress line on a terminal (a pseudo-terminal made by script(1)),
// none with --quiet, and none into a file.
TEST_F(PlayerTest, ProgressShowsOnATerminalOnly) {
  write_timeline_demo();
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1)";
  const fs::path typed = dir / "terminal.txt";
  auto on_terminal = [&](const std::string& args) {
    const std::string player = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                               std::string(ZARVO_PLAYER) + "' --data '" + dir.string() + "' " +
                               settings + " " + args;
    const std::string command =
        "script -qec \"" + player + "\" /dev/null >'" + typed.string() + "' </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file_bytes(typed);
  };
  const std::string still = "--frame 0:1:100 --out '" + (dir / "f.png").string() + "'";
  for (const std::string& args : {std::string("--benchmark --fps 20"), still,
                                  "--frames-out '" + (dir / "seq").string() + "' --fps 5"}) {
    SCOPED_TRACE(args);
    const std::string shown = on_terminal(args);
    // Each state of the line replaces the last one in place.
    EXPECT_NE(shown.find("\r\033[Kzarvo: loading"), std::string::npos) << shown;
    EXPECT_EQ(on_terminal("--quiet " + args).find("zarvo:"), std::string::npos);
    std::string said;
    ASSERT_EQ(play(&said, args), 0) << said;
    EXPECT_EQ(said.find("zarvo:"), std::string::npos) << said;
  }
}

TEST_F(PlayerTest, WithoutADisplayPlayingIsRefusedWithTheHeadlessWays) {
  write_demo("Demo/cube.lwo");
  settings = "";  // plain zarvo
  std::string said;
  EXPECT_NE(play(&said, "", nullptr, "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY"), 0);
  EXPECT_NE(said.find("no display"), std::string::npos) << said;
  EXPECT_NE(said.find("--capture"), std::string::npos) << said;
  EXPECT_NE(said.find("--frame"), std::string::npos) << said;
}

// The disk audio driver makes its file when the device opens, and a missing device or music file
// is said; a headless run shows neither.
TEST_F(PlayerTest, HeadlessRunsOpenNoAudioDevice) {
  write_demo("Demo/cube.lwo", "0:0:300");
  const fs::path speakers = dir / "speakers.raw";
  const std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + speakers.string() + "'";
  for (const std::string& args :
       {"--frame 0:0:100 --out '" + (dir / "f.png").string() + "'", std::string("--benchmark"),
        "--capture '" + (dir / "v.mp4").string() + "' --fps 10"}) {
    SCOPED_TRACE(args);
    std::string said;
    ASSERT_EQ(play(&said, args, nullptr, env), 0) << said;
    EXPECT_FALSE(fs::exists(speakers));
    EXPECT_EQ(said.find("Brak pilku"), std::string::npos) << said;
  }
  // The same environment lets a playing run open the device.
  std::string said;
  ASSERT_EQ(play(&said, "", nullptr, env), 0) << said;
  EXPECT_TRUE(fs::exists(speakers));
}

TEST_F(PlayerTest, CaptureWithoutFfmpegSaysSo) {
  write_demo("Demo/cube.lwo");
  std::string said;
  EXPECT_NE(play(&said, "--capture '" + (dir / "demo.mp4").string() + "'", nullptr,
                 "PATH='" + (dir / "empty").string() + "'"),
            0);
  EXPECT_NE(said.find("ffmpeg was not found"), std::string::npos) << said;
}

// An ffmpeg that stops reading partway and fails is reported, and the run ends rather than
// waiting on frames nobody takes.
TEST_F(PlayerTest, CaptureWhoseFfmpegStopsEarlySaysSo) {
  write_demo("Demo/cube.lwo");
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nhead -c 100000 >/dev/null\nexit 3\n";
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  std::string said;
  EXPECT_NE(play(&said, "--capture '" + (dir / "demo.mp4").string() + "' --fps 30", nullptr,
                 "PATH='" + bin.string() + ":/usr/bin:/bin'"),
            0);
  EXPECT_NE(said.find("demo.mp4: ffmpeg failed"), std::string::npos) << said;
}

// The same range captured twice is the same file, byte for byte, and it ends with its last
// frame: the frames still in flight at the end are written.
TEST_F(PlayerTest, TwoCapturesOfARangeAreTheSameFile) {
  write_timeline_demo();
  std::string said;
  const fs::path a = dir / "a.mp4", b = dir / "b.mp4";
  for (const fs::path& video : {a, b}) {
    ASSERT_EQ(
        play(&said, "--start 0:0:400 --end 0:1:100 --fps 20 --capture '" + video.string() + "'"), 0)
        << said;
  }
  EXPECT_NE(probe(a).find("video,0.750000,15\n"), std::string::npos) << probe(a);
  const std::string bytes_a = file_bytes(a);
  ASSERT_GT(bytes_a.size(), 1000u);
  EXPECT_TRUE(bytes_a == file_bytes(b));
}

TEST_F(PlayerTest, BenchmarkReportsEveryTimelineEntry) {
  // A short run: a line per timeline entry, the empty frame of the window's size and the load
  // phases, each with numbers that agree with each other (no timing is judged).
  write_timeline_demo();
  std::string said, printed;
  ASSERT_EQ(play(&said, "--benchmark --fps 20 --end 0:1:300", &printed), 0) << said;
  std::map<std::string, std::vector<std::vector<std::string>>> rows;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    ASSERT_FALSE(row.empty()) << printed;
    if (row[0] != "#") rows[row[0]].push_back(row);
  }
  ASSERT_EQ(rows["empty"].size(), 1u) << printed;
  const std::vector<std::string>& empty = rows["empty"][0];
  ASSERT_EQ(empty.size(), 5u) << printed;
  EXPECT_EQ(empty[1], "320x240");
  const double empty_median = std::stod(empty[3]);
  EXPECT_GT(empty_median, 0);
  EXPECT_GE(std::stod(empty[4]), empty_median);

  // Pair through Left, Pair through Right, then Cube.
  const std::vector<std::vector<std::string>>& entries = rows["entry"];
  ASSERT_EQ(entries.size(), 3u) << printed;
  // Each from its first frame: the entry in force is the last that begins before the time.
  const std::array<std::array<const char*, 3>, 3> expected = {{{"0:00:000", "Pair", "Left"},
                                                               {"0:00:550", "Pair", "Right"},
                                                               {"0:01:050", "Cube", "Camera"}}};
  int frames = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::string>& e = entries[i];
    SCOPED_TRACE(printed);
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[1], expected[i][0]);
    EXPECT_EQ(e[8], expected[i][1]);
    EXPECT_EQ(e[9], expected[i][2]);
    frames += std::stoi(e[2]);
    const double median = std::stod(e[3]), p95 = std::stod(e[4]);
    EXPECT_GT(median, 0);
    EXPECT_GE(p95, median);
    // Each frame's submit and wait are parts of it, so their medians are no larger than its.
    EXPECT_LE(std::stod(e[5]), median);
    EXPECT_LE(std::stod(e[6]), median);
    EXPECT_NEAR(std::stod(e[7]), median / empty_median, 0.01 + median / empty_median * 0.01);
  }
  EXPECT_EQ(frames, 27);  // 0 to 1300 ms at 50 ms steps
  EXPECT_GE(std::stoi(empty[2]), frames / kEmptyFrameEvery);

  // Every phase to the first frame, in order, each from the end of the one before.
  const std::vector<std::string> phases = {
      "archive_and_settings", "probe_and_window", "gl_state", "scenes_and_objects",
      "clip_script",          "effects_bind",     "warm_up",  "first_frame"};
  ASSERT_EQ(rows["load"].size(), phases.size()) << printed;
  double end = 0;
  for (size_t i = 0; i < phases.size(); ++i) {
    const std::vector<std::string>& phase = rows["load"][i];
    ASSERT_EQ(phase.size(), 4u) << printed;
    EXPECT_EQ(phase[1], phases[i]);
    EXPECT_GE(std::stod(phase[2]), 0);
    end += std::stod(phase[2]);
    EXPECT_NEAR(std::stod(phase[3]), end, 0.001 * double(i + 1)) << printed;
  }
  // The cube's reading and building, timed inside the scene's loading.
  EXPECT_TRUE(std::any_of(rows["work"].begin(), rows["work"].end(), [](const auto& row) {
    return row[1] == "object_build";
  })) << printed;
}

// Helpers that compile a share of the warm-up each, with the shader cache empty: the picture is
// the one drawn without them, and the cache gets the note that it holds the run's programs. A
// helper by itself draws its share into the cache and ends, without a note.
TEST_F(PlayerTest, WarmUpHelpersFillTheCacheAndLeaveThePictureAsItIs) {
  write_timeline_demo();
  const auto cache_files = [](const fs::path& cache, const std::string& prefix) {
    int count = 0;
    if (!fs::exists(cache)) return count;
    for (const auto& f : fs::recursive_directory_iterator(cache)) {
      if (f.is_regular_file() && f.path().filename().string().rfind(prefix, 0) == 0) ++count;
    }
    return count;
  };
  const auto cache_of = [this](const char* name) {
    return "MESA_SHADER_CACHE_DIR='" + (dir / name).string() + "'";
  };
  std::string said;
  const fs::path alone = dir / "alone.png", helped = dir / "helped.png";
  ASSERT_EQ(play(&said, "--frame 0:0:250 --out '" + alone.string() + "'", nullptr,
                 cache_of("cache_alone")),
            0)
      << said;
  EXPECT_EQ(cache_files(dir / "cache_alone", "zarvo-warm-"), 0) << "no helpers, no note";
  settings = "--windowed --size 320x240 --warm-up-helpers 2";
  ASSERT_EQ(play(&said, "--frame 0:0:250 --out '" + helped.string() + "'", nullptr,
                 cache_of("cache_helped")),
            0)
      << said;
  EXPECT_EQ(test::read_png(alone).pixels, test::read_png(helped).pixels);
  EXPECT_EQ(cache_files(dir / "cache_helped", "zarvo-warm-"), 1);

  settings = "--windowed --size 320x240";
  ASSERT_EQ(play(&said, "--warm-up-part 1,2,0 --load-times", nullptr, cache_of("cache_helper")), 0)
      << said;
  EXPECT_NE(said.find("effects"), std::string::npos) << said;
  EXPECT_EQ(said.find("first frame"), std::string::npos) << "the helper went on to play: " << said;
  EXPECT_GT(cache_files(dir / "cache_helper", ""), 0) << "the helper compiled nothing";
  EXPECT_EQ(cache_files(dir / "cache_helper", "zarvo-warm-"), 0);
}

TEST_F(PlayerTest, GlInfoPrintsTheDriverAndItsTable) {
  std::string said, printed;
  ASSERT_EQ(play(&said, "--gl-info", &printed), 0) << said;
  EXPECT_NE(printed.find("renderer: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("ARB_vertex_program: FOUND"), std::string::npos) << printed;
}

TEST_F(PlayerTest, MissingObjectEndsWithAMessageNamingIt) {
  write_demo("Demo/other.lwo");
  std::string said;
  EXPECT_NE(play(&said), 0);
  EXPECT_NE(said.find("Demo/cube.lwo"), std::string::npos) << said;
}

TEST_F(PlayerTest, MissingArchiveEndsWithAMessage) {
  std::string said;
  EXPECT_NE(play(&said), 0);
  EXPECT_NE(said.find("demo.dat"), std::string::npos) << said;
}

}  // namespace
}  // namespace zarvo::app
