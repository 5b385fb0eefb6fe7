// The zarvo player.
#include <cstdio>

#include "app/options.h"
#include "app/player.h"

// Errors win over --help, and --help over --version. A bad command line ends with 2, the two texts
// with 0, and playing with the player's own code.
int main(int argc, char** argv) {
  const zarvo::app::ParsedOptions options = zarvo::app::parse_options(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "zarvo: %s\nTry 'zarvo --help' for more information.\n",
                 options.error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(zarvo::app::options_usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", zarvo::app::options_version());
    return 0;
  }
  return zarvo::app::player_run(options.player);
}
