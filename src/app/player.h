// The player process: the start-up sequence, the main window with its loading, the paint-driven
// frame loop and the orderly shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/warm_up_helpers.h"

namespace zarvo::app {

// What a run does: play for a viewer, or work headless (offscreen driver, no window, no display
// server) with a clock that advances exactly one frame per frame, whatever the machine's speed.
enum class PlayerMode {
  Play,       // the demo, in real time, with its music
  Frame,      // frames of playback at `frame_times`, written as PNG pictures to `out_path`
  Capture,    // every frame of the demo at `fps`, piped to ffmpeg with the music into `out_path`,
              // or written as numbered PNG pictures into `frames_dir`
  Benchmark,  // every frame of the demo at `fps`, timed and reported per timeline entry
  GlInfo,     // the driver's strings and the capability table, printed
};

struct PlayerOptions {
  PlayerMode mode = PlayerMode::Play;
  std::string data_dir;   // where demo.dat and demo.mp3 are; empty: the current folder
  bool no_setup = false;  // start with the settings below instead of the setup dialog
  bool windowed = true;
  int width = 640, height = 480;
  int samples = 0;
  int anisotropy = 0;
  bool music_off = false;
  int loop = -1;             // -1: as the demo script says
  bool post_passes = true;   // false: no glow, depth of field or colour grading
  int32_t start_ms = -1;     // -1: the demo script's start; otherwise playback begins here
  int32_t end_ms = -1;       // -1: the demo script's end; otherwise playback ends after it
  int32_t duration_ms = -1;  // -1: none; otherwise playback ends this long after its start
  // Frame: the demo times of the pictures, in the order given. With several, `out_path` is a
  // pattern with one %d (such as "f%03d.png") that numbers them from 0 in that order.
  std::vector<int32_t> frame_times;
  std::string out_path;    // Frame and Capture: the file (or pattern) written
  std::string frames_dir;  // Capture: numbered PNG pictures into this folder instead of a video
  int crf = -1;            // Capture: the video's quality (ffmpeg's -crf); -1: ffmpeg's default
  int fps = 30;            // Capture and Benchmark; also the step of a frame step while paused
  bool quiet = false;      // no progress lines
  // Helper processes that fill the shader cache ahead of the warm-up; -1: as the machine's
  // cores allow (see warm_up_helpers.h).
  int warm_up_helpers = -1;
  WarmUpPart warm_up_part;  // set in a helper only: its share of the warm-up
  bool load_times = false;  // print the start-up's phases to the first frame on stderr
};

// The calendar time, in seconds, that seeds the typed login text's changing digits: the wall
// clock's when playing, a fixed value for the headless modes, whose pictures must be the same
// whenever they are made.
constexpr int64_t kHeadlessCalendarSeconds = 0;
int64_t calendar_seconds(PlayerMode mode);

// Runs the player and returns the process exit code. A failure anywhere is shown, the display is
// given back, and the code is non-zero.
int player_run(const PlayerOptions& options);

}  // namespace zarvo::app
