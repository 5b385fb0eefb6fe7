// zarvo-tool: make, inspect and unpack what the player reads.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/error.h"
#include "tools/tool_commands.h"

namespace zarvo::tools {
namespace {

// One row per subcommand, in the order --help lists them.
const Subcommand kSubcommands[] = {
    {"help", "show this help", nullptr},
    {"pack", "pack a folder into a data archive: pack DIR OUT [--compress]", run_pack},
    {"list", "list the entries of a data archive: list ARCHIVE", run_list},
    {"unpack", "write the entries of a data archive as files: unpack ARCHIVE DIR", run_unpack},
    {"inspect",
     "what the readers make of files, as JSON: inspect FILE... or ARCHIVE ENTRY... [--at T,...]",
     run_inspect},
    {"check", "read everything a demo names and report every problem: check ARCHIVE", run_check},
    {"sample", "write the sample demo (demo.dat, demo.mp3): sample DIR", run_sample},
    {"montage", "pictures of one size in a grid: montage OUT COLUMNS PICTURE.png...", run_montage},
};

void usage(std::FILE* out) {
  std::fprintf(out, "usage: zarvo-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const Subcommand& c : kSubcommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out,
               "\nzarvo-tool COMMAND --help shows the usage of one command;\n"
               "zarvo-tool --version prints the version.\n");
}

// Handles the tool's own options first, then hands over to the row whose name matches and returns
// its exit code; 2 means no command or an unknown one.
int run(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    // Usage that was asked for goes to stdout with code 0; a missing command makes it an error, on
    // stderr with code 2.
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("zarvo-tool %s\n", ZARVO_VERSION);
    return 0;
  }
  for (const Subcommand& c : kSubcommands) {
    // The "help" row exists for the listing and has no function, hence the null test. The
    // subcommand sees only what follows its name: for `zarvo-tool montage out.png 3 a.png` it gets
    // argc 3 with argv[0] "out.png".
    if (c.run != nullptr && std::strcmp(c.name, argv[1]) == 0) return c.run(argc - 2, argv + 2);
  }
  std::fprintf(
      stderr, "zarvo-tool: unknown command \"%s\"\nTry 'zarvo-tool --help' for more information.\n",
      argv[1]);
  return 2;
}

}  // namespace
}  // namespace zarvo::tools

// Catches the DemoError a subcommand lets through and takes the exit code from the error itself.
int main(int argc, char** argv) {
  try {
    return zarvo::tools::run(argc, argv);
  } catch (const zarvo::core::DemoError& e) {
    std::fprintf(stderr, "zarvo-tool: %s\n", e.message().c_str());
    return e.exit_code();
  }
}
