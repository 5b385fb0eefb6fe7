// `zarvo-tool inspect FILE... [--at T,...]`: one line of JSON per file, from the reader its
// extension picks, so that what the player's readers make of a file can be checked from outside.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"
#include "tools/inspect.h"
#include "tools/tool_commands.h"

namespace zarvo::tools {
namespace {

void usage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: zarvo-tool inspect FILE... [--at T,...] [--dump OUT]\n\n"
      "Prints one JSON object per line for each FILE, read by the reader its extension\n"
      "picks: .lwo objects, .lws scenes (objects not built), .env envelopes, images\n"
      "(.bmp, .tga, .png, .jpg) and clip scripts (a name ending in ClipScript.txt: its\n"
      "textures, envelopes and clips; the files it names are not read). --at gives the times, in "
      "seconds, at which envelopes\n"
      "are evaluated. --dump writes the decoded pixels of the one image inspected to OUT,\n"
      "exactly as the decoder delivers them. A file a reader refuses is reported on\n"
      "stderr and makes the exit code 1; the other files are still inspected.\n");
}

bool has_extension(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  if (path.size() < n) return false;
  return std::equal(path.end() - long(n), path.end(), extension, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// "0.5,1,2.25" into seconds; false when a part is not a number.
bool parse_times(const char* text, std::vector<float>& times) {
  const char* p = text;
  for (;;) {
    char* end = nullptr;
    errno = 0;
    const float t = std::strtof(p, &end);
    if (end == p || errno == ERANGE) return false;
    times.push_back(t);
    if (*end == '\0') return true;
    if (*end != ',') return false;
    p = end + 1;
  }
}

std::string inspect_one(const std::string& path, const std::vector<float>& times,
                        const std::string& dump) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw core::DemoError(path, std::string("cannot open: ") + std::strerror(errno));
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (in.bad()) throw core::DemoError(path, "cannot read");
  if (has_extension(path, ".lwo")) return inspect_object_json(path, bytes);
  if (has_extension(path, ".lws")) return inspect_scene_json(path, bytes);
  if (has_extension(path, ".env")) return inspect_envelope_json(path, bytes, times);
  if (inspect_is_clip_script_path(path)) return inspect_clip_script_json(path, bytes);
  if (inspect_is_image_path(path)) {
    std::vector<uint8_t> pixels;
    std::string json = inspect_image_json(path, bytes, dump.empty() ? nullptr : &pixels);
    if (!dump.empty()) inspect_write_dump(dump, pixels);
    return json;
  }
  throw core::DemoError(path,
                        "no reader for this kind of file (.lwo, .lws, .env, an image or a "
                        "ClipScript.txt)");
}

}  // namespace

int run_inspect(int argc, char** argv) {
  std::vector<std::string> files;
  std::vector<float> times;
  std::string dump;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--at") == 0) {
      if (i + 1 >= argc || !parse_times(argv[i + 1], times)) {
        std::fprintf(stderr, "zarvo-tool inspect: --at wants times in seconds, like 0,0.5,2\n");
        return 2;
      }
      ++i;
    } else if (std::strcmp(argv[i], "--dump") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zarvo-tool inspect: --dump wants a file to write\n");
        return 2;
      }
      dump = argv[++i];
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty() || (!dump.empty() && files.size() != 1)) {
    usage(stderr);
    return 2;
  }
  int rc = 0;
  for (const std::string& path : files) {
    try {
      const std::string json = inspect_one(path, times, dump);
      std::printf("%s\n", json.c_str());
    } catch (const core::DemoError& e) {
      std::fflush(stdout);
      std::fprintf(stderr, "zarvo-tool inspect: %s\n", e.message().c_str());
      rc = 1;
    }
  }
  return rc;
}

}  // namespace zarvo::tools
