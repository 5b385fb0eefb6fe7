#include "app/options.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace zarvo::app {

namespace {

bool parse_size(const char* text, int* width, int* height) {
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 ||
      h > 16384) {
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

bool parse_count(const char* text, int* value, int low, int high) {
  int v = 0;
  char tail = 0;
  if (std::sscanf(text, "%d%c", &v, &tail) != 1 || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace

bool parse_time(const char* text, int32_t* ms) {
  int minutes = 0, seconds = 0, millis = 0;
  char tail = 0;
  if (std::sscanf(text, "%d:%d:%d%c", &minutes, &seconds, &millis, &tail) != 3) return false;
  if (minutes < 0 || seconds < 0 || millis < 0 || minutes > 30000 || seconds > 59 || millis > 999) {
    return false;
  }
  *ms = minutes * 60000 + seconds * 1000 + millis;
  return true;
}

std::string format_time(int32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

const char* options_version() {
  return "zarvo " ZARVO_VERSION;
}

const char* options_usage() {
  return "usage: zarvo [OPTIONS]\n"
         "Plays the demo in demo.dat with the music of demo.mp3. With no options it reads both\n"
         "from the current folder and asks for its settings in the setup dialog.\n"
         "\n"
         "  --data DIR             read demo.dat and demo.mp3 from DIR\n"
         "  --no-setup             skip the setup dialog; these settings apply instead:\n"
         "    --windowed           play in a window (the default)\n"
         "    --fullscreen         play full screen; a display without that size of mode\n"
         "                         says so and plays in a window\n"
         "    --size WxH           picture size (default 640x480)\n"
         "    --samples N          multisampling (default 0: off)\n"
         "    --anisotropy N       texture anisotropy (default 0: off)\n"
         "    --no-music           play without the music\n"
         "    --loop               restart the demo at its end\n"
         "  --start M:S:MS         begin playback, and the music, at this time of the demo\n"
         "  --frame M:S:MS --out FILE.png\n"
         "                         render the frame at that time headless, write it, and end\n"
         "  --capture FILE.mp4     render the demo headless (from --start) into a video with\n"
         "                         its music (needs ffmpeg on PATH)\n"
         "  --fps N                frames per second of --capture and --benchmark (default 30)\n"
         "  --benchmark            play the whole demo headless and report frame times per\n"
         "                         timeline entry\n"
         "  --no-post              draw without glow, depth of field and colour grading, to\n"
         "                         see or time the scenes without them\n"
         "  --gl-info              print the graphics driver and its capability table\n"
         "  --version              print the version\n"
         "  --help                 show this text\n"
         "\n"
         "Keys: Escape ends the demo, F1 shows the mouse cursor.\n"
         "Headless runs use no window, no display server and no sound device; their clock\n"
         "advances one frame per frame, whatever the speed of the machine. Their pictures are\n"
         "exactly --size, and relative --out and --capture files are named from the current\n"
         "folder, not from --data. A time after the end of the demo is refused. Without a\n"
         "display the demo cannot be played: --capture or --frame render it instead.\n"
         "The number typed in the login scene changes from run to run, seeded from the\n"
         "clock; headless runs seed it from a fixed value, so that their pictures are the\n"
         "same whenever they are made.\n";
}

ParsedOptions parse_options(int argc, const char* const* argv) {
  ParsedOptions parsed;
  PlayerOptions& o = parsed.player;
  bool have_frame = false, have_out = false, have_capture = false;
  int headless_modes = 0;  // --benchmark and --gl-info, each counted
  auto fail = [&parsed](const std::string& message) {
    parsed.error = message;
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    const bool takes_value = arg == "--data" || arg == "--size" || arg == "--samples" ||
                             arg == "--anisotropy" || arg == "--start" || arg == "--frame" ||
                             arg == "--out" || arg == "--capture" || arg == "--fps";
    if (takes_value) {
      if (value == nullptr) return fail(std::string(arg) + " needs a value");
      ++i;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--version") {
      parsed.version = true;
    } else if (arg == "--data") {
      o.data_dir = value;
    } else if (arg == "--no-setup") {
      o.no_setup = true;
    } else if (arg == "--windowed" || arg == "--fullscreen") {
      o.windowed = arg == "--windowed";
      o.no_setup = true;
    } else if (arg == "--size") {
      if (!parse_size(value, &o.width, &o.height)) {
        return fail("--size takes WxH, such as 800x600, not \"" + std::string(value) + "\"");
      }
      o.no_setup = true;
    } else if (arg == "--samples" || arg == "--anisotropy") {
      int* target = arg == "--samples" ? &o.samples : &o.anisotropy;
      if (!parse_count(value, target, 0, 64)) {
        return fail(std::string(arg) + " takes a count from 0 to 64, not \"" + value + "\"");
      }
      o.no_setup = true;
    } else if (arg == "--no-music") {
      o.music_off = true;
      o.no_setup = true;
    } else if (arg == "--loop") {
      o.loop = 1;
      o.no_setup = true;
    } else if (arg == "--start" || arg == "--frame") {
      int32_t* target = arg == "--start" ? &o.start_ms : &o.frame_ms;
      if (!parse_time(value, target)) {
        return fail(std::string(arg) +
                    " takes minutes:seconds:milliseconds, such as 0:12:500, not \"" + value + "\"");
      }
      if (arg == "--frame") have_frame = true;
    } else if (arg == "--out" || arg == "--capture") {
      if (*value == '\0') return fail(std::string(arg) + " needs a file name");
      std::error_code error;
      const std::filesystem::path path = std::filesystem::absolute(value, error);
      if (error) return fail(std::string(arg) + " " + value + ": " + error.message());
      o.out_path = path.string();
      (arg == "--out" ? have_out : have_capture) = true;
    } else if (arg == "--fps") {
      if (!parse_count(value, &o.fps, 1, 240)) {
        return fail("--fps takes a rate from 1 to 240, not \"" + std::string(value) + "\"");
      }
    } else if (arg == "--benchmark") {
      o.mode = PlayerMode::Benchmark;
      ++headless_modes;
    } else if (arg == "--no-post") {
      o.post_passes = false;
    } else if (arg == "--gl-info") {
      o.mode = PlayerMode::GlInfo;
      ++headless_modes;
    } else {
      return fail("unknown option \"" + std::string(arg) + "\"");
    }
  }
  const int modes = (have_frame ? 1 : 0) + (have_capture ? 1 : 0) + headless_modes;
  if (modes > 1) return fail("--frame, --capture, --benchmark and --gl-info exclude each other");
  if (have_frame != have_out && !have_capture) return fail("--frame and --out go together");
  if (have_frame) o.mode = PlayerMode::Frame;
  if (have_capture) {
    if (have_out) return fail("--capture names its file itself; --out goes with --frame");
    o.mode = PlayerMode::Capture;
  }
  return parsed;
}

}  // namespace zarvo::app
