// A small MP3 for the tests: a tone encoded by lame, as the sample demo's music is.
#pragma once

#include <filesystem>

namespace zarvo::test {

// Writes `seconds` of a 440 Hz tone, after `silent_seconds` of silence, as "demo.mp3" in `dir`
// and returns its path. Fails the current test when lame cannot encode it.
std::filesystem::path make_mp3(const std::filesystem::path& dir, int seconds,
                               int silent_seconds = 0);

}  // namespace zarvo::test
