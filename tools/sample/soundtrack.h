// The sample demo's music: a synthesised track at 120 beats per minute (a beat every 500 ms, a bar
// every 2 s), written as WAV and encoded to MP3 with the `lame` program. Run by the generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::tools::sample {

constexpr int kSampleRate = 44100;
constexpr int kBeatMs = 500;

// Interleaved 16-bit stereo samples of `duration_ms` of music.
std::vector<int16_t> soundtrack_samples(int32_t duration_ms);

// A RIFF WAVE file of interleaved 16-bit stereo samples at kSampleRate.
std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples);

// Throws std::runtime_error saying to install `lame` when no executable of that name is on PATH.
// The generator asks before it writes anything, so a missing encoder leaves no half sample.
void require_lame();

// Encodes WAV bytes to MP3 by running `lame` (found on PATH) on temporary files. Throws
// std::runtime_error saying what failed, including a missing `lame`.
std::vector<uint8_t> mp3_encode(const std::vector<uint8_t>& wav);

}  // namespace zarvo::tools::sample
