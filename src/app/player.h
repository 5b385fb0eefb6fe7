// The player process: the start-up sequence, the main window with its loading, the paint-driven
// frame loop and the orderly shutdown.
#pragma once

#include <cstdint>
#include <string>

namespace zarvo::app {

struct PlayerOptions {
  std::string data_dir;     // where demo.dat and demo.mp3 are; empty: the current folder
  bool skip_setup = false;  // start with the settings below instead of the setup dialog
  bool windowed = true;
  int width = 640, height = 480;
  int samples = 0;
  bool music_off = false;
  int loop = -1;          // -1: as the demo script says
  int32_t start_ms = -1;  // -1: the demo script's start; otherwise playback begins here
  // Capture: the clock advances 1000 / `fps` ms per frame whatever the machine's speed, and the
  // music is not played live.
  std::string still_path;  // write the first playback frame here (PNG) and end
  std::string video_path;  // encode every playback frame with the music into this file
  int fps = 30;
};

// Runs the player and returns the process exit code. A failure anywhere is shown, the display is
// given back, and the code is non-zero.
int player_run(const PlayerOptions& options);

}  // namespace zarvo::app
