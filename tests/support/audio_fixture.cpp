/*
 * Writes a 16-bit stereo WAV byte by byte, has the lame command turn it into an MP3, then deletes
 * the WAV.
 */
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zarvo::test {

namespace {

// Low byte first, as RIFF needs, whatever the host's byte order: 0x1234 goes out as 34 12.
void put16(std::ofstream& out, uint16_t v) {
  out.put(char(v & 0xff)).put(char(v >> 8));
}
void put32(std::ofstream& out, uint32_t v) {
  put16(out, uint16_t(v & 0xffff));
  put16(out, uint16_t(v >> 16));
}

}  // namespace

std::filesystem::path make_mp3(const std::filesystem::path& dir, int seconds, int silent_seconds) {
  const std::filesystem::path wav = dir / "tone.wav";
  const uint32_t rate = 44100, silent = rate * static_cast<uint32_t>(silent_seconds);
  const uint32_t frames = silent + rate * static_cast<uint32_t>(seconds);
  std::ofstream out(wav, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: one second gives 36 + 44100 * 4 = 176436.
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
  for (uint32_t i = 0; i < frames; ++i) {
    // The silence lasts whole seconds, thus whole periods of 440 Hz, so the tone starts at a zero
    // crossing without a click.
    const auto s =
        i < silent ? int16_t(0) : static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate));
    put16(out, uint16_t(s));
    put16(out, uint16_t(s));
  }
  // Flushes the samples still buffered before lame reads the file.
  out.close();
  const std::filesystem::path mp3 = dir / "demo.mp3";
  const std::string command = "lame --silent '" + wav.string() + "' '" + mp3.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "lame is installed by scripts/install-deps.sh";
  std::filesystem::remove(wav);
  return mp3;
}

}  // namespace zarvo::test
