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

namespace zarvo::app {
namespace {

namespace fs = std::filesystem;

void put16(std::ofstream& out, uint16_t v) {
  out.put(char(v & 0xff)).put(char(v >> 8));
}
void put32(std::ofstream& out, uint32_t v) {
  put16(out, uint16_t(v & 0xffff));
  put16(out, uint16_t(v >> 16));
}

// One second of a 440 Hz tone, encoded as MP3 by lame, as the sample demo's music is.
fs::path make_mp3(const fs::path& dir) {
  const fs::path wav = dir / "tone.wav";
  const int rate = 44100, frames = rate;
  std::ofstream out(wav, std::ios::binary);
  out.write("RIFF", 4);
  put32(out, 36 + frames * 4);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 2);
  put32(out, rate);
  put32(out, rate * 4);
  put16(out, 4);
  put16(out, 16);
  out.write("data", 4);
  put32(out, frames * 4);
  for (int i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate));
    put16(out, uint16_t(s));
    put16(out, uint16_t(s));
  }
  out.close();
  const fs::path mp3 = dir / "demo.mp3";
  const std::string command = "lame --silent '" + wav.string() + "' '" + mp3.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "lame is installed by scripts/install-deps.sh";
  return mp3;
}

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
    dir = fs::temp_directory_path() / ("zarvo_music_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    output = dir / "speakers.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  }
  void TearDown() override {
    music_release();
    fs::remove_all(dir);
  }
  fs::path dir, output;
};

TEST_F(MusicTest, PlaysFromTheFirstPlaybackFrameOnly) {
  const fs::path mp3 = make_mp3(dir);
  music_open(mp3.string());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(has_sound(output));  // opened, not yet started
  music_start(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  music_release();
  EXPECT_TRUE(has_sound(output));
}

TEST_F(MusicTest, NoMusicLeavesTheOutputSilent) {
  const fs::path mp3 = make_mp3(dir);
  music_open(mp3.string());
  music_start(true);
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
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const fs::path mp3 = make_mp3(dir);
  ::testing::internal::CaptureStderr();
  music_open(mp3.string());
  music_start(false);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Error: Inicjacja diwajsu"), std::string::npos) << said;
}

}  // namespace
}  // namespace zarvo::app
