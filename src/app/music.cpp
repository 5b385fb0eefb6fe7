#include "app/music.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/platform.h"

namespace zarvo::app {

namespace {

// The stream decodes from these bytes while it plays, so they live as long as it does.
std::vector<uint8_t> g_music_file;

bool read_whole_file(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

void music_open(const std::string& path) {
  std::string error;
  const bool device = platform::audio_open(&error);
  if (!device) platform::message_box("Inicjacja diwajsu", "Error");
  if (!read_whole_file(path, &g_music_file)) {
    platform::message_box("Brak pilku muzycznego.", "Error");
    g_music_file.clear();
    return;
  }
  // A file that does not decode is as good as missing; say what the mixer said as well.
  if (device && !platform::music_load(g_music_file.data(), g_music_file.size(), &error)) {
    platform::message_box("Brak pilku muzycznego. (" + path + ": " + error + ")", "Error");
  }
}

void music_start(bool music_off, int32_t from_ms) {
  if (music_off || platform::music_play(from_ms)) return;
  // Not worth a box that stops the demo: the picture goes on, the music is out of step.
  std::fprintf(stderr, "zarvo: the music cannot start at %.3f s\n", from_ms / 1000.0);
}

void music_release() {
  platform::audio_close();
  g_music_file.clear();
  g_music_file.shrink_to_fit();
}

}  // namespace zarvo::app
