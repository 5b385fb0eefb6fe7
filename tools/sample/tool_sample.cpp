// `zarvo-tool sample DIR`: writes the sample demo's demo.dat and demo.mp3 into DIR.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/sample/sample_demo.h"
#include "tools/tool_commands.h"

namespace zarvo::tools {

// Passes its single argument as the output folder to sample_write. Returns 0 on success or for a
// lone `--help`, 1 after printing the message of a caught std::exception, and 2 when the argument
// count is wrong.
int run_sample(int argc, char** argv) {
  if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
    std::printf(
        "usage: zarvo-tool sample DIR\n"
        "Writes the sample demo, made by code, into DIR: demo.dat and demo.mp3 (needs lame).\n");
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: zarvo-tool sample DIR\n");
    return 2;
  }
  try {
    sample::sample_write(argv[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zarvo-tool sample: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace zarvo::tools
