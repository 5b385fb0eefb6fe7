#include "app/options.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace zarvo::app {

namespace {

bool parse_size(const char* text, int* width, int* height) {
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) return false;
  *width = w;
  *height = h;
  return true;
}

bool parse_count(const char* text, int* value) {
  int v = 0;
  char tail = 0;
  if (std::sscanf(text, "%d%c", &v, &tail) != 1 || v < 0) return false;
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

const char* options_usage() {
  return "usage: zarvo [OPTIONS]\n"
         "Plays the demo in demo.dat with the music of demo.mp3.\n"
         "\n"
         "  --data DIR      read demo.dat and demo.mp3 from DIR (default: the current folder)\n"
         "  --windowed      skip the setup dialog and play in a window\n"
         "  --fullscreen    skip the setup dialog and play full screen\n"
         "  --size WxH      picture size without the setup dialog (default 640x480)\n"
         "  --samples N     multisampling without the setup dialog (default 0: off)\n"
         "  --no-music      play without the music\n"
         "  --loop          restart the demo at its end\n"
         "  --start M:S:MS  begin playback at this time of the demo\n"
         "  --still FILE    write the frame at the start time as a PNG picture and end\n"
         "  --video FILE    capture the whole demo with its music into a video (ffmpeg)\n"
         "  --fps N         frames per second of the capture (default 30)\n"
         "  --help          show this text\n"
         "\n"
         "Keys: Escape ends the demo, F1 shows the mouse cursor.\n"
         "Without a display the player runs offscreen with the settings above. Captures\n"
         "advance the clock one frame at a time, whatever the speed of the machine.\n";
}

ParsedOptions parse_options(int argc, const char* const* argv) {
  ParsedOptions parsed;
  PlayerOptions& o = parsed.player;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto needs_value = [&](const char* what) {
      if (value == nullptr) parsed.error = std::string(arg) + " needs " + what;
      return value != nullptr;
    };
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--data") {
      if (!needs_value("a folder")) return parsed;
      o.data_dir = value;
      ++i;
    } else if (arg == "--windowed") {
      o.skip_setup = true;
      o.windowed = true;
    } else if (arg == "--fullscreen") {
      o.skip_setup = true;
      o.windowed = false;
    } else if (arg == "--size") {
      if (!needs_value("WxH")) return parsed;
      if (!parse_size(value, &o.width, &o.height)) {
        parsed.error = "--size takes WxH, such as 800x600, not \"" + std::string(value) + "\"";
        return parsed;
      }
      o.skip_setup = true;
      ++i;
    } else if (arg == "--samples") {
      if (!needs_value("a count")) return parsed;
      if (!parse_count(value, &o.samples)) {
        parsed.error = "--samples takes a count, not \"" + std::string(value) + "\"";
        return parsed;
      }
      o.skip_setup = true;
      ++i;
    } else if (arg == "--no-music") {
      o.music_off = true;
      o.skip_setup = true;
    } else if (arg == "--loop") {
      o.loop = 1;
      o.skip_setup = true;
    } else if (arg == "--start") {
      if (!needs_value("a time")) return parsed;
      if (!parse_time(value, &o.start_ms)) {
        parsed.error = "--start takes minutes:seconds:milliseconds, such as 0:12:500, not \"" +
                       std::string(value) + "\"";
        return parsed;
      }
      ++i;
    } else if (arg == "--still" || arg == "--video") {
      if (!needs_value("a file")) return parsed;
      (arg == "--still" ? o.still_path : o.video_path) = value;
      ++i;
    } else if (arg == "--fps") {
      if (!needs_value("a rate")) return parsed;
      if (!parse_count(value, &o.fps) || o.fps < 1 || o.fps > 240) {
        parsed.error = "--fps takes a rate from 1 to 240, not \"" + std::string(value) + "\"";
        return parsed;
      }
      ++i;
    } else {
      parsed.error = "unknown option \"" + std::string(arg) + "\"";
      return parsed;
    }
  }
  if (!o.still_path.empty() && !o.video_path.empty()) {
    parsed.error = "--still and --video cannot be used together";
  }
  return parsed;
}

}  // namespace zarvo::app
