// The built player renders the built sample demo headless: stills at chosen times show each
// scene's picture, not a bare backdrop, and the same time gives the same picture twice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/temp_dir.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {
namespace {

namespace fs = std::filesystem;

using test::Picture;

// How much of a picture is not its backdrop (the colour of its top left corner, sky in every
// scene), and how many distinct coarse colours it has: a bare backdrop or a black frame has
// neither.
struct Look {
  double mean = 0;          // brightness, 0 to 255
  double not_backdrop = 0;  // fraction of pixels away from the corner's colour
  size_t colours = 0;
};

Look look(const Picture& p) {
  Look l;
  std::set<int> colours;
  const std::array<int, 4> backdrop = p.at(0, 0);
  const size_t n = size_t(p.width) * size_t(p.height);
  size_t away = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* px = &p.pixels[i * 4];
    l.mean += 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
    away += std::abs(px[0] - backdrop[0]) + std::abs(px[1] - backdrop[1]) +
                std::abs(px[2] - backdrop[2]) >
            30;
    colours.insert((px[0] >> 4) << 8 | (px[1] >> 4) << 4 | (px[2] >> 4));
  }
  l.mean /= double(n);
  l.not_backdrop = double(away) / double(n);
  l.colours = colours.size();
  return l;
}

class SamplePlayer : public ::testing::Test {
 protected:
  // The frame of playback at `time` (M:S:MS), 320 x 240, rendered headless.
  Picture still(const std::string& time, const std::string& name) {
    const fs::path out = dir_ / name;
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                std::string(ZARVO_PLAYER) + "' --data '" + ZARVO_SAMPLE_DIR +
                                "' --size 320x240 --frame " + time + " --out '" + out.string() +
                                "' 2>'" + (dir_ / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream err(dir_ / "stderr.txt");
    const std::string said((std::istreambuf_iterator<char>(err)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << time << ": " << said;
    return test::read_png(out);
  }

  test::TempDir temp_{"zarvo_sample_player"};
  fs::path dir_ = temp_.path();
};

// One still per kind of scene, each with the colour its backdrop gives the top corner of the
// picture (sky above every scene's horizon).
TEST_F(SamplePlayer, StillsShowEachSceneAndRepeat) {
  struct Case {
    const char* time;
    const char* scene;
    bool (*backdrop)(std::array<int, 4>);
  };
  const Case cases[] = {
      {"0:6:0", "temple: blue dusk", [](std::array<int, 4> c) { return c[2] > c[0] + 20; }},
      {"0:10:0", "water: teal",
       [](std::array<int, 4> c) { return c[1] > c[0] + 20 && c[2] > c[0] + 20; }},
      {"0:34:0", "screens: near black",
       [](std::array<int, 4> c) { return c[0] + c[1] + c[2] < 90; }},
      {"0:42:0", "finale: mauve", [](std::array<int, 4> c) { return c[0] > c[1] + 10; }},
      {"0:56:500", "sunset: orange", [](std::array<int, 4> c) { return c[0] > c[2] + 60; }},
  };
  std::vector<Picture> pictures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const Picture p = still(c.time, std::string(c.scene).substr(0, 5) + ".png");
    ASSERT_EQ(p.width, 320);
    ASSERT_GE(p.height, 240);
    const std::array<int, 4> corner = p.at(4, 4);
    EXPECT_TRUE(c.backdrop(corner)) << corner[0] << " " << corner[1] << " " << corner[2];
    const Look l = look(p);
    EXPECT_GT(l.not_backdrop, 0.25) << "mostly backdrop";
    EXPECT_GT(l.colours, 30u) << "too few colours to show a scene";
    EXPECT_GT(l.mean, 20) << "nearly black";
    pictures.push_back(p);
  }
  // Consecutive stills are different pictures.
  for (size_t i = 1; i < pictures.size(); ++i)
    EXPECT_NE(pictures[i].pixels, pictures[i - 1].pixels);
  // The same time again, the same picture: nothing in the sample depends on the clock.
  const Picture again = still(cases[1].time, "again.png");
  EXPECT_EQ(again.pixels, pictures[1].pixels);
}

// Seeking through the sample as the window's keys do (several stills, in the order given): back
// over both release points, into the typed login (drawn unlit, which the first frame after the
// loading bar must be too) and the title card's full-screen picture effect. Each picture is the
// fresh still of its time.
TEST_F(SamplePlayer, ATimeReachedBySeekingIsTheFreshStillOfThatTime) {
  const char* times[] = {"0:42:0", "0:40:0", "0:6:0", "0:1:0"};
  const Picture first =
      still(std::string(times[0]) + "," + times[1] + "," + times[2] + "," + times[3], "seek%d.png");
  EXPECT_EQ(first.width, 0);  // the pattern itself is not a file
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(times[i]);
    const Picture sought = test::read_png(dir_ / ("seek" + std::to_string(i) + ".png"));
    ASSERT_EQ(sought.width, 320);
    EXPECT_GT(look(sought).mean, 10) << "nearly black";
    EXPECT_EQ(sought.pixels, still(times[i], "fresh.png").pixels);
  }
}

// The sunset is lit by a distant sun behind the hall and a spot light in front of it. A surface
// that no light reaches is black under the orange fog, which leaves it exactly the fog's hue
// (blue / red = 0.3 / 0.9); the columns, lit by the spot light, are paler than that.
TEST_F(SamplePlayer, TheSpotLightLightsTheSunset) {
  const Picture p = still("0:57:0", "sunset.png");
  ASSERT_EQ(p.width, 320);
  const int columns[2] = {76, 222};  // left edges of the two columns in front
  for (int left : columns) {
    double red = 0, blue = 0;
    for (int y = 80; y < 135; ++y) {
      for (int x = left; x < left + 12; ++x) {
        red += p.at(x, y)[0];
        blue += p.at(x, y)[2];
      }
    }
    EXPECT_GT(blue / red, 0.4) << "the column at x = " << left << " is black under the fog";
  }
}

// Within one scene the picture moves with the music: two stills half a beat apart differ.
TEST_F(SamplePlayer, PicturesMoveWithinAScene) {
  const Picture a = still("0:40:500", "a.png");
  const Picture b = still("0:40:750", "b.png");
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  size_t changed = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    changed += std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 8;
  }
  EXPECT_GT(changed, a.pixels.size() / 4 / 20) << "less than a twentieth of the picture moved";
}

// The player reads the clip script while it loads: the title's warm letters stand over the temple's
// blue dusk inside their window, and are gone just before it opens.
TEST_F(SamplePlayer, TheTitleClipShowsOverTheTempleInItsWindow) {
  auto warm = [](const Picture& p) {
    int count = 0;
    // The title's rectangle: x from 0.18 to 0.82, y from 0.56 to 0.77 of the picture, bottom up.
    for (int y = int(240 * 0.2); y < int(240 * 0.46); ++y) {
      for (int x = int(320 * 0.18); x < int(320 * 0.82); ++x) {
        const std::array<int, 4> c = p.at(x, y);
        count += c[0] > 200 && c[0] - c[2] > 90;
      }
    }
    return count;
  };
  const Picture before = still("0:2:200", "before.png");
  const Picture during = still("0:4:500", "during.png");
  EXPECT_LT(warm(before), 20) << warm(before);
  EXPECT_GT(warm(during), 300);
}

// The six hundred herrings: a fifth of a second later the school has swum on, and the same time
// again is the same picture (the flocks step in whole steps from their reset).
TEST_F(SamplePlayer, TheSchoolSwimsAndRepeats) {
  // Three seconds into the shoal's cut, wherever the segments put it.
  int32_t at = -1, start = kSegmentsStartMs;
  for (const Segment& seg : effect_segments()) {
    for (const Play& p : seg.plays) {
      if (p.scene == "FishShoal" && at < 0) at = start + p.at + 3000;
    }
    start += seg.length_ms;
  }
  ASSERT_GE(at, 0) << "no shoal in the sample";
  auto time = [](int32_t ms) {
    return std::to_string(ms / 60000) + ":" + std::to_string(ms / 1000 % 60) + ":" +
           std::to_string(ms % 1000);
  };
  const Picture a = still(time(at), "shoal_a.png");
  const Picture b = still(time(at + 200), "shoal_b.png");
  const Picture again = still(time(at), "shoal_again.png");
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  EXPECT_GT(look(a).not_backdrop, 0.05) << "no school in sight";
  size_t changed = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    changed += std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 12;
  }
  EXPECT_GT(changed, a.pixels.size() / 4 / 100) << "less than a hundredth of the picture moved";
  EXPECT_EQ(again.pixels, a.pixels);
}

}  // namespace
}  // namespace zarvo::tools::sample
