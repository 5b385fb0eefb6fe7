// The player's command line. With no arguments the player behaves as it always has: it reads
// demo.dat and demo.mp3 from the current folder and asks for its settings in the setup dialog.
#pragma once

#include <cstdint>
#include <string>

#include "app/player.h"

namespace zarvo::app {

struct ParsedOptions {
  PlayerOptions player;
  bool help = false;
  bool version = false;
  std::string error;  // empty when the command line is good
};

// Reads the command line: "--opt value" or "--opt=value", an optional demo folder (as --data)
// and "--" after which every argument is that folder. Relative --out and --capture paths are made
// absolute against the current folder, which is where the user ran the command, since the player
// works inside --data.
ParsedOptions parse_options(int argc, const char* const* argv);

// An --out pattern for several frames: exactly one %d or %0Nd (N up to two digits), other
// percent signs doubled.
bool out_pattern_valid(const std::string& pattern);
// The file name of picture `index` of a valid pattern; any other name stays as it is.
std::string out_pattern_name(const std::string& pattern, int index);

// A time in the demo scripts' form, minutes:seconds:milliseconds, into milliseconds.
bool parse_time(const char* text, int32_t* ms);
// Milliseconds in that form, such as "1:02:345".
std::string format_time(int32_t ms);

// The text of --help, and of --version.
const char* options_usage();
const char* options_version();

}  // namespace zarvo::app
