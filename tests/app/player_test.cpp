// The player end to end, run as its users run it: a demo folder made by our writers, the built
// player on the offscreen driver, and its exit code and messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/archive.h"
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

std::string scene() {
  lw::SceneFile s;
  lw::ItemBlock item;
  item.name = "Demo/cube.lwo";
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
std::string two_camera_scene() {
  lw::SceneFile s;
  lw::ItemBlock item;
  item.name = "Demo/cube.lwo";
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
  void write_demo(const std::string& object_path) {
    const std::string script =
        "init\nset maxscenes 2\nset global duration 0:1:200\nset global end 0:1:200\nend_init\n"
        "begin\nload scene Cube Demo/Cube.lws\n"
        "play scene Cube Camera from 0:0:0 at 0:0:0 to 0:2:0\nend\n";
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

  // Runs the player on the demo folder; returns its exit code, with stderr in `said` and stdout
  // in `printed`. `prefix` goes before the command (environment settings).
  int play(std::string* said, const std::string& extra = "", std::string* printed = nullptr,
           const std::string& prefix = "") {
    const fs::path err = dir / "stderr.txt", out = dir / "stdout.txt";
    const std::string command = prefix + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                std::string(ZARVO_PLAYER) + "' --data '" + dir.string() +
                                "' --windowed --size 320x240 " + extra + " 2>'" + err.string() +
                                "' >'" + out.string() + "'";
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

TEST_F(PlayerTest, StillShowsTheCubeOnTheBackdropAndIsRepeatable) {
  write_demo("Demo/cube.lwo");
  std::string said;
  const fs::path first = dir / "first.png", second = dir / "second.png";
  ASSERT_EQ(play(&said, "--frame 0:0:500 --out '" + first.string() + "'"), 0) << said;
  ASSERT_EQ(play(&said, "--frame 0:0:500 --out '" + second.string() + "'"), 0) << said;
  const Picture a = test::read_png(first);
  const Picture b = test::read_png(second);
  ASSERT_EQ(a.width, 320);
  // The window is one row taller than the picture.
  ASSERT_EQ(a.height, 241);
  EXPECT_EQ(a.pixels, b.pixels);  // the same time gives the same picture
  // Backdrop (0.1, 0.2, 0.3) in a corner of the picture, the lit red cube in its centre.
  const std::array<int, 4> corner = pixel(a, 2, 2);
  EXPECT_NEAR(corner[0], 26, 2);
  EXPECT_NEAR(corner[1], 51, 2);
  EXPECT_NEAR(corner[2], 77, 2);
  const std::array<int, 4> centre = pixel(a, 160, 120);
  EXPECT_GT(centre[0], centre[1] + 30) << centre[0] << " " << centre[1] << " " << centre[2];
  EXPECT_GT(centre[0], centre[2] + 30);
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
    int backdrop_green;  // 0.6 of the pair scene, 0.2 of the cube scene
    int side;            // -1: cube left of centre, 1: right
  };
  const Shot shots[] = {{"0:0:250", 153, 1}, {"0:0:750", 153, -1}, {"0:1:500", 51, 0}};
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

TEST_F(PlayerTest, CaptureWithoutFfmpegSaysSo) {
  write_demo("Demo/cube.lwo");
  std::string said;
  EXPECT_NE(play(&said, "--capture '" + (dir / "demo.mp4").string() + "'", nullptr,
                 "PATH='" + (dir / "empty").string() + "'"),
            0);
  EXPECT_NE(said.find("ffmpeg was not found"), std::string::npos) << said;
}

TEST_F(PlayerTest, BenchmarkReportsEveryTimelineEntry) {
  write_timeline_demo();
  std::string said, printed;
  ASSERT_EQ(play(&said, "--benchmark --fps 20", &printed), 0) << said;
  // Pair through Left, Pair through Right, then Cube: one line each, under the header.
  std::istringstream lines(printed);
  std::string header, line;
  std::getline(lines, header);
  EXPECT_NE(header.find("median"), std::string::npos);
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_GE(rows.size(), 3u) << printed;
  EXPECT_EQ(rows[0].rfind("Pair", 0), 0u) << printed;
  EXPECT_NE(rows[0].find("Left"), std::string::npos);
  EXPECT_NE(rows[1].find("Right"), std::string::npos);
  EXPECT_NE(printed.find("Cube"), std::string::npos);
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
