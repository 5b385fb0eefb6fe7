/*
 * Turns the command line into a ParsedOptions, and holds the usage text and the helpers for times
 * and numbered file names. parse_options walks the arguments once from left to right, storing
 * values as it meets them, and afterwards checks the combinations that can be judged only when all
 * are known. The first failure ends the parse with a message in `error` beside whatever was stored
 * before it, so a caller must look at `error` first. A pattern for numbered files is checked
 * before it is used as a printf format.
 */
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
  // The extra %c catches trailing text: "800x600" converts two fields, "800x600p" three and "800x"
  // one, and only two is accepted. The outputs are written only on success.
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 ||
      h > 16384) {
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

// Both bounds are inclusive. On failure `value` keeps what it had.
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
  // All three fields are required, and the last is a plain count of milliseconds, not a decimal
  // fraction: "0:12:5" is 12005 ms and "0:12:500" is 12500.
  if (std::sscanf(text, "%d:%d:%d%c", &minutes, &seconds, &millis, &tail) != 3) return false;
  // The limit on minutes keeps the sum inside 32 bits: 30000:59:999 is 1800059999 ms.
  if (minutes < 0 || seconds < 0 || millis < 0 || minutes > 30000 || seconds > 59 || millis > 999) {
    return false;
  }
  *ms = minutes * 60000 + seconds * 1000 + millis;
  return true;
}

// The inverse of parse_time for times from 0 up: 72500 becomes "1:12:500". Minutes are not carried
// into hours.
std::string format_time(int32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

// The two literals are joined at compile time, so ZARVO_VERSION must be defined as a string
// literal.
const char* options_version() {
  return "zarvo " ZARVO_VERSION;
}

// Must be printed as plain text, as main does with fputs: it contains %d and %03d, which printf
// would take as conversions.
const char* options_usage() {
  return "usage: zarvo [OPTIONS] [DIR]\n"
         "Plays the demo in demo.dat with the music of demo.mp3. With no options it reads both\n"
         "from the current folder and asks for its settings in the setup dialog, which\n"
         "remembers them in $XDG_CONFIG_HOME/zarvo/settings (~/.config/zarvo/settings).\n"
         "Options take their value as --opt VALUE or --opt=VALUE; -- ends the options.\n"
         "\n"
         "  DIR, --data DIR        read demo.dat and demo.mp3 from DIR\n"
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
         "  --end M:S:MS           end playback, --capture, --frames-out or --benchmark after\n"
         "                         this time\n"
         "  --duration M:S:MS      the same, this long after the start\n"
         "  --frame M:S:MS --out FILE.png\n"
         "                         render the frame at that time headless, write it, and end\n"
         "  --frame T1,T2,... --out PATTERN\n"
         "                         several frames in one run; PATTERN numbers them from 0 in\n"
         "                         the order given with one %d, such as f%03d.png\n"
         "  --capture FILE.mp4     render the demo headless (from --start) into a video with\n"
         "                         its music (needs ffmpeg on PATH)\n"
         "  --crf N                the video's quality, 0 (lossless) to 51 (ffmpeg's -crf;\n"
         "                         its default 23 when not given)\n"
         "  --frames-out DIR       like --capture, but every frame as a numbered picture\n"
         "                         DIR/000000.png, DIR/000001.png, ... and no music\n"
         "  --fps N                frames per second of --capture, --frames-out and\n"
         "                         --benchmark (default 30)\n"
         "  --benchmark            play the whole demo headless and report the load phases\n"
         "                         and frame times per timeline entry beside an empty frame\n"
         "  --quiet                no progress lines on the terminal\n"
         "  --load-times           print how long each phase of the start-up took, up to the\n"
         "                         first frame drawn\n"
         "  --warm-up-helpers N    processes that compile the scenes' programs ahead of the\n"
         "                         warm-up while the shader cache lacks them (default: by the\n"
         "                         cores and scenes, none below four cores; 0: none)\n"
         "  --no-post              draw without glow, depth of field and colour grading, to\n"
         "                         see or time the scenes without them\n"
         "  --gl-info              print the graphics driver and its capability table\n"
         "  --version              print the version\n"
         "  --help                 show this text\n"
         "\n"
         "Keys: Escape ends the demo, F1 shows the mouse cursor, Space pauses and resumes\n"
         "(the music too; the title shows the time), Left and Right seek 5 s back and\n"
         "forward, Page Up and Page Down 30 s, Home goes back to the start, and comma and\n"
         "period step one frame (1/--fps s) back and forward while paused.\n"
         "Headless runs use no window, no display server and no sound device; their clock\n"
         "advances one frame per frame, whatever the speed of the machine. Their pictures are\n"
         "exactly --size, and relative --out and --capture files are named from the current\n"
         "folder, not from --data. A time after the end of the demo is refused. Without a\n"
         "display the demo cannot be played: --capture or --frame render it instead. Long\n"
         "headless work shows its progress when stderr is a terminal.\n"
         "The number typed in the login scene changes from run to run, seeded from the\n"
         "clock; headless runs seed it from a fixed value, so that their pictures are the\n"
         "same whenever they are made.\n";
}

namespace {

// Options that take a value, as "--opt value" or "--opt=value".
constexpr std::string_view kValueOptions[] = {
    "--data",         "--size",
    "--samples",      "--anisotropy",
    "--start",        "--end",
    "--duration",     "--frame",
    "--out",          "--capture",
    "--fps",          "--frames-out",
    "--crf",          "--warm-up-helpers",
    "--warm-up-part",
};

// A new option with a value needs an entry in the table as well as a branch in parse_options.
// Without the entry, "--opt=value" is refused and "--opt value" leaves the value to be read as the
// next argument.
bool takes_value(std::string_view name) {
  for (std::string_view o : kValueOptions) {
    if (o == name) return true;
  }
  return false;
}

std::string time_error(std::string_view option, std::string_view value) {
  return std::string(option) + " takes minutes:seconds:milliseconds, such as 0:12:500, not \"" +
         std::string(value) + "\"";
}

// "T1,T2,..." into times, in the order given.
bool parse_time_list(std::string_view text, std::vector<int32_t>* times) {
  // Clearing first makes a repeated --frame replace the earlier list instead of adding to it.
  times->clear();
  size_t from = 0;
  while (true) {
    const size_t comma = text.find(',', from);
    // With no comma left, the count is npos and the piece runs to the end. After a trailing comma
    // `from` equals the length, which substr allows; the empty piece then fails in parse_time.
    const std::string one(
        text.substr(from, comma == std::string_view::npos ? comma : comma - from));
    int32_t ms = 0;
    if (!parse_time(one.c_str(), &ms)) return false;
    times->push_back(ms);
    if (comma == std::string_view::npos) return true;
    from = comma + 1;
  }
}

// Resolves a relative name against the current folder at parse time, so the result does not depend
// on --data. The file need not exist.
bool absolute_path(std::string_view option, const std::string& value, std::string* path,
                   std::string* error) {
  if (value.empty()) {
    *error = std::string(option) + " needs a file name";
    return false;
  }
  // Passing an error_code makes a failure come back as a message for the user instead of an
  // exception.
  std::error_code failure;
  const std::filesystem::path p = std::filesystem::absolute(value, failure);
  if (failure) {
    *error = std::string(option) + " " + value + ": " + failure.message();
    return false;
  }
  *path = p.string();
  return true;
}

}  // namespace

bool out_pattern_valid(const std::string& pattern) {
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    // "%%" stands for a plain percent sign; both characters are skipped so that the second does
    // not start a conversion.
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    // %d, or %0Nd with a width of one or two digits.
    size_t j = i + 1;
    // The zero is optional and is not counted as a digit of the width, so %5d, %05d and %012d pass
    // while %0123d fails at its third digit.
    if (j < pattern.size() && pattern[j] == '0') ++j;
    const size_t digits = j;
    while (j < pattern.size() && j - digits < 2 && pattern[j] >= '0' && pattern[j] <= '9') ++j;
    // Also refuses a percent sign at the very end, and every other conversion, such as %s, which
    // would read the int argument as something else.
    if (j >= pattern.size() || pattern[j] != 'd') return false;
    ++conversions;
    // Leaves `i` on the 'd'; the loop's own increment then steps past it.
    i = j;
  }
  // With no conversion all frames would share one name, and a second one would read an argument
  // that snprintf is not given.
  return conversions == 1;
}

// "f%03d.png" with index 7 gives "f007.png". A name that is not a valid pattern comes back
// unchanged, so a plain name works for a single --frame, where parse_options asks for no pattern.
std::string out_pattern_name(const std::string& pattern, int index) {
  if (!out_pattern_valid(pattern)) return pattern;
  char name[4096];
  // The pattern was checked to hold exactly one integer conversion and escaped percent signs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(name, sizeof name, pattern.c_str(), index);
#pragma GCC diagnostic pop
  // A result that fails or does not fit is dropped whole, so a cut-off name is never returned.
  return n > 0 && static_cast<size_t>(n) < sizeof name ? std::string(name) : pattern;
}

ParsedOptions parse_options(int argc, const char* const* argv) {
  ParsedOptions parsed;
  PlayerOptions& o = parsed.player;
  // These record that an option was given, for the checks after the loop and for the rule of one
  // demo folder.
  bool have_frame = false, have_out = false, have_capture = false, have_frames_out = false;
  bool have_data = false, have_folder = false, have_crf = false;
  int headless_modes = 0;  // --benchmark and --gl-info, each counted
  auto fail = [&parsed](const std::string& message) {
    parsed.error = message;
    return parsed;
  };
  bool options_ended = false;  // after "--" every argument is the demo folder
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    // An empty argument counts as a folder too, and the test comes first because arg[0] needs at
    // least one character. A lone "-" goes on and ends as an unknown option.
    if (options_ended || arg.empty() || arg[0] != '-') {
      if (have_folder || have_data)
        return fail("one demo folder only: \"" + std::string(arg) + "\"");
      o.data_dir = std::string(arg);
      have_folder = true;
      continue;
    }
    // "--opt=value" is "--opt value".
    std::string value_text;
    bool have_value = false;
    // Splits at the first equals sign only, so "--out=a=b.png" keeps "a=b.png" as its value. The
    // single-dash "-h" takes no part in this.
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      value_text = std::string(arg.substr(equals + 1));
      arg = arg.substr(0, equals);
      have_value = true;
    }
    if (takes_value(arg)) {
      if (!have_value) {
        // The next argument is taken whatever it looks like: "--out --quiet" names a file
        // "--quiet".
        if (i + 1 >= argc) return fail(std::string(arg) + " needs a value");
        value_text = argv[++i];
      }
    } else if (have_value) {
      return fail(std::string(arg) + " takes no value");
    }
    const char* value = value_text.c_str();
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a bad argument after --help is still reported as an error.
      parsed.help = true;
    } else if (arg == "--version") {
      parsed.version = true;
    } else if (arg == "--data") {
      if (have_folder || have_data) return fail("one demo folder only: \"" + value_text + "\"");
      o.data_dir = value_text;
      have_data = true;
    } else if (arg == "--no-setup") {
      o.no_setup = true;
    } else if (arg == "--windowed" || arg == "--fullscreen") {
      o.windowed = arg == "--windowed";
      // Each setting that the setup dialog would ask for also skips the dialog; a new one of this
      // kind should do the same.
      o.no_setup = true;
    } else if (arg == "--size") {
      if (!parse_size(value, &o.width, &o.height)) {
        return fail("--size takes WxH, such as 800x600, not \"" + value_text + "\"");
      }
      o.no_setup = true;
    } else if (arg == "--samples" || arg == "--anisotropy") {
      int* target = arg == "--samples" ? &o.samples : &o.anisotropy;
      if (!parse_count(value, target, 0, 64)) {
        return fail(std::string(arg) + " takes a count from 0 to 64, not \"" + value_text + "\"");
      }
      o.no_setup = true;
    } else if (arg == "--no-music") {
      o.music_off = true;
      o.no_setup = true;
    } else if (arg == "--loop") {
      o.loop = 1;
      o.no_setup = true;
    } else if (arg == "--start" || arg == "--end" || arg == "--duration") {
      int32_t* target = arg == "--start" ? &o.start_ms
                        : arg == "--end" ? &o.end_ms
                                         : &o.duration_ms;
      // parse_time yields no negative values, so the checks after the loop can take 0 or more as
      // given, and an --end of 0:0:0 counts.
      if (!parse_time(value, target)) return fail(time_error(arg, value_text));
    } else if (arg == "--frame") {
      if (!parse_time_list(value_text, &o.frame_times)) {
        return fail(
            "--frame takes minutes:seconds:milliseconds, or several joined by commas, "
            "such as 0:12:500,1:00:000, not \"" +
            value_text + "\"");
      }
      have_frame = true;
    } else if (arg == "--out" || arg == "--capture" || arg == "--frames-out") {
      std::string error;
      // --out and --capture share out_path. They cannot both survive the checks below: --out needs
      // --frame, and --frame excludes --capture.
      std::string* target = arg == "--frames-out" ? &o.frames_dir : &o.out_path;
      if (!absolute_path(arg, value_text, target, &error)) return fail(error);
      (arg == "--out" ? have_out : arg == "--capture" ? have_capture : have_frames_out) = true;
    } else if (arg == "--fps") {
      // The lower bound of 1 matters because a frame lasts 1 / fps seconds.
      if (!parse_count(value, &o.fps, 1, 240)) {
        return fail("--fps takes a rate from 1 to 240, not \"" + value_text + "\"");
      }
    } else if (arg == "--crf") {
      if (!parse_count(value, &o.crf, 0, 51)) {
        return fail("--crf takes a quality from 0 (best) to 51, not \"" + value_text + "\"");
      }
      have_crf = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--load-times") {
      o.load_times = true;
    } else if (arg == "--warm-up-helpers") {
      if (!parse_count(value, &o.warm_up_helpers, 0, 15)) {
        return fail("--warm-up-helpers takes a count from 0 to 15, not \"" + value_text + "\"");
      }
    } else if (arg == "--warm-up-part") {
      // Internal: what the player gives a helper it starts.
      WarmUpPart& w = o.warm_up_part;
      // Parts run from 1 to parts - 1, and part 0 is refused: "3,16,0" passes and "0,4,0" does
      // not. At most 16 parts leave 15 numbers to hand out, the same limit as --warm-up-helpers.
      if (std::sscanf(value, "%d,%d,%d", &w.part, &w.parts, &w.texture_format) != 3 ||
          w.parts < 2 || w.parts > 16 || w.part < 1 || w.part >= w.parts || w.texture_format < 0 ||
          w.texture_format > 2) {
        return fail("--warm-up-part is given by the player to its helpers only");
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
  const bool have_capture_mode = have_capture || have_frames_out;
  // --capture and --frames-out count as one mode here, so giving both reaches the more specific
  // message below before the general one.
  const int modes = (have_frame ? 1 : 0) + (have_capture_mode ? 1 : 0) + headless_modes;
  if (have_capture && have_frames_out) {
    return fail("--capture writes a video, --frames-out pictures: choose one");
  }
  if (modes > 1) {
    return fail("--frame, --capture, --frames-out, --benchmark and --gl-info exclude each other");
  }
  // True when just one of the two was given, since each is useless without the other.
  if (have_frame != have_out) {
    if (have_capture) return fail("--capture names its file itself; --out goes with --frame");
    return fail("--frame and --out go together");
  }
  // --frames-out writes pictures, so --crf is refused there as well.
  if (have_crf && !have_capture) return fail("--crf goes with --capture");
  if (o.end_ms >= 0 && o.duration_ms >= 0) return fail("--end and --duration exclude each other");
  // Looks at have_frame because `mode` becomes Frame only further down, whereas --gl-info has
  // already set it in the loop.
  if ((o.end_ms >= 0 || o.duration_ms >= 0) && (have_frame || o.mode == PlayerMode::GlInfo)) {
    return fail("--end and --duration go with playing, --capture, --frames-out or --benchmark");
  }
  if (have_frame) {
    o.mode = PlayerMode::Frame;
    // A single time may use a plain file name; several would overwrite one another without a
    // number in it.
    if (o.frame_times.size() > 1 && !out_pattern_valid(o.out_path)) {
      return fail("several --frame times need an --out pattern with one %d, such as f%03d.png");
    }
  }
  // Serves both the video and the numbered pictures; they differ in whether out_path or frames_dir
  // was filled.
  if (have_capture_mode) o.mode = PlayerMode::Capture;
  return parsed;
}

}  // namespace zarvo::app
