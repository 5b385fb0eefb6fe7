// Music on SDL's disk audio driver, which writes the mixed output to a file: what reaches the
// speakers can be read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/music.h"
#include "support/audio_fixture.h"
#include "support/temp_dir.h"

namespace zarvo::app {
namespace {

namespace fs = std::filesystem;

// Silence in signed samples is nothing but zero bytes, so a single other byte counts as sound. A
// file that does not exist yields no bytes and counts as silent.
bool has_sound(const fs::path& output) {
  std::ifstream in(output, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  for (char b : bytes) {
    if (b != 0) return true;
  }
  return false;
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output = dir / "speakers.raw";
    // Both variables must be set before music_open, because SDL picks its audio driver from the
    // environment when audio is initialised. The last argument replaces a value the caller's shell
    // may have set.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  }
  // Also runs after tests that have already released the music, so music_release has to accept a
  // second call.
  void TearDown() override { music_release(); }
  // Declared before dir, which is initialised from it.
  test::TempDir temp{"zarvo_music"};
  fs::path dir = temp.path(), output;
};

TEST_F(MusicTest, PlaysFromTheFirstPlaybackFrameOnly) {
  const fs::path mp3 = test::make_mp3(dir, 1);
  music_open(mp3.string());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(has_sound(output));  // opened, not yet started
  music_start(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  music_release();
  EXPECT_TRUE(has_sound(output));
}

TEST_F(MusicTest, NoMusicLeavesTheOutputSilent) {
  const fs::path mp3 = test::make_mp3(dir, 1);
  music_open(mp3.string());
  music_start(true);
  // As long as the wait in the test above, in which sound does arrive, so the silence is not just
  // a short wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  music_release();
  EXPECT_FALSE(has_sound(output));
}

TEST_F(MusicTest, MissingFileIsReportedAndTheDemoGoesOn) {
  ::testing::internal::CaptureStderr();
  music_open((dir / "absent.mp3").string());
  music_start(false);  // nothing to play: must not fail
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Error: Brak pilku muzycznego."), std::string::npos) << said;
}

TEST_F(MusicTest, MissingDeviceIsReportedAndTheDemoGoesOn) {
  // Replaces the driver chosen in SetUp. The music file itself exists, which leaves the device as
  // the only thing that can fail.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const fs::path mp3 = test::make_mp3(dir, 1);
  ::testing::internal::CaptureStderr();
  music_open(mp3.string());
  music_start(false);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Error: Inicjacja diwajsu"), std::string::npos) << said;
}

}  // namespace
}  // namespace zarvo::app
