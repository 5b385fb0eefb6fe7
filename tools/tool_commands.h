// The subcommands of zarvo-tool. Each takes the arguments after its own name and returns the
// process exit code; `--help` on any of them prints its usage and returns 0.
#pragma once

#include <string>

namespace zarvo::tools {

struct Subcommand {
  const char* name;
  const char* summary;  // one line for the tool's --help
  int (*run)(int argc, char** argv);
};

// tool_archive.cpp: make, list and unpack data archives.
int run_pack(int argc, char** argv);
int run_list(int argc, char** argv);
int run_unpack(int argc, char** argv);

// tool_inspect.cpp: what the readers make of objects, scenes, envelopes and images, as JSON lines.
int run_inspect(int argc, char** argv);

// tool_check.cpp: reads everything a demo's script names and reports every problem.
int run_check(int argc, char** argv);
// The demo script of the archive loaded, with everything it names read as check reads it: its
// times, the timeline (global and scene times, scenes, cameras), the release points with the
// objects and textures each frees, and the problems met, as one line of JSON.
std::string inspect_demo_script_json();

// tool_montage.cpp: pictures of one size laid out in a grid (contact sheets).
int run_montage(int argc, char** argv);

// sample/tool_sample.cpp: writes the sample demo into a folder.
int run_sample(int argc, char** argv);

}  // namespace zarvo::tools
