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
#include "data/archive.h"
#include "data/demo_script.h"
#include "tools/inspect.h"
#include "tools/tool_commands.h"

namespace zarvo::tools {
namespace {

// Serves both `--help`, which passes stdout, and a wrong command line, which passes stderr, so the
// text on stdout stays free of error output.
void usage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: zarvo-tool inspect FILE... [--at T,...] [--dump OUT]\n"
      "       zarvo-tool inspect ARCHIVE.dat ENTRY... [--at T,...]\n\n"
      "Prints one JSON object per line for each FILE, read by the reader its extension\n"
      "picks: .lwo objects, .lws scenes (objects not built), .env envelopes, images\n"
      "(.bmp, .tga, .png, .jpg) and clip scripts (a name ending in ClipScript.txt: its\n"
      "textures, envelopes and clips; the files it names are not read). With an archive\n"
      "first, the ENTRY paths are read from it, and its demo script (Demo/Skrypt.txt) is\n"
      "read with everything it names: times, the timeline with global and scene times,\n"
      "scenes and cameras, the release points with the objects and textures each frees, and the\n"
      "problems met. --at gives the times, in seconds or as M:S:MS, at which envelopes\n"
      "are evaluated. --dump writes the decoded pixels of the one image inspected to OUT,\n"
      "exactly as the decoder delivers them. A file a reader refuses is reported on\n"
      "stderr and makes the exit code 1; the other files are still inspected.\n");
}

// Compares the tail of `path` with `extension`, ignoring case in the path only, so `extension` has
// to be given in lower case: "A.LWO" matches ".lwo", but nothing matches ".LWO". The length test
// keeps `path.end() - n` inside the string.
bool has_extension(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  if (path.size() < n) return false;
  return std::equal(path.end() - long(n), path.end(), extension, [](char a, char b) {
    // std::tolower is undefined for negative values other than EOF, which a plain char holding a
    // non-ASCII byte can be, hence the cast.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// "0.5,1,2.25" or the scripts' "0:01:500" (minutes:seconds:milliseconds) into seconds; false when
// a part is neither.
bool parse_times(const char* text, std::vector<float>& times) {
  const char* p = text;
  for (;;) {
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    float t = std::strtof(p, &end);
    if (end == p || errno == ERANGE) return false;
    // strtof stops at the first colon, having read only the minutes, so the whole item is scanned
    // again from `p`.
    if (*end == ':') {
      int minutes = 0, seconds = 0, millis = 0, used = 0;
      // %n stores how many characters were consumed but is not counted in the result, so a full
      // match returns 3.
      if (std::sscanf(p, "%d:%d:%d%n", &minutes, &seconds, &millis, &used) != 3 || minutes < 0 ||
          seconds < 0 || seconds > 59 || millis < 0 || millis > 999) {
        return false;
      }
      // "1:30:250" gives 1 * 60 + 30 + 0.25 = 90.25 seconds.
      t = float(minutes * 60 + seconds) + float(millis) / 1000.0f;
      end = const_cast<char*>(p) + used;
    }
    // Times are appended, so a repeated --at adds to the list. After a false return the items
    // before the bad one remain in `times`; run_inspect exits in that case.
    times.push_back(t);
    if (*end == '\0') return true;
    if (*end != ',') return false;
    // A number must follow each comma: for "1," strtof finds nothing to convert at the end of the
    // string and the list is refused.
    p = end + 1;
  }
}

// Picks the reader by name alone; the bytes play no part in the choice. Plain files and archive
// entries both end up here, and a name no test accepts throws, which run_inspect turns into a
// message and exit code 1.
std::string inspect_bytes(const std::string& path, const std::vector<uint8_t>& bytes,
                          const std::vector<float>& times, const std::string& dump) {
  if (has_extension(path, ".lwo")) return inspect_object_json(path, bytes);
  if (has_extension(path, ".lws")) return inspect_scene_json(path, bytes);
  if (has_extension(path, ".env")) return inspect_envelope_json(path, bytes, times);
  if (inspect_is_clip_script_path(path)) return inspect_clip_script_json(path, bytes);
  if (inspect_is_image_path(path)) {
    std::vector<uint8_t> pixels;
    // The decoder gets a place for the pixels only when a dump was asked for; otherwise it is
    // passed null.
    std::string json = inspect_image_json(path, bytes, dump.empty() ? nullptr : &pixels);
    if (!dump.empty()) inspect_write_dump(dump, pixels);
    return json;
  }
  throw core::DemoError(path,
                        "no reader for this kind of file (.lwo, .lws, .env, an image or a "
                        "ClipScript.txt)");
}

std::string inspect_one(const std::string& path, const std::vector<float>& times,
                        const std::string& dump) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw core::DemoError(path, std::string("cannot open: ") + std::strerror(errno));
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (in.bad()) throw core::DemoError(path, "cannot read");
  return inspect_bytes(path, bytes, times, dump);
}

// An entry of the archive loaded: the demo script with all it names, or the entry's bytes.
std::string inspect_entry(const std::string& path, const std::vector<float>& times,
                          const std::string& dump) {
  // The demo script is recognised by its exact path and handled before inspect_bytes, because its
  // report draws on the loaded archive and not on the entry's bytes alone. `times` and `dump` have
  // no effect on it.
  if (path == data::kDemoScriptPath) return inspect_demo_script_json();
  const std::span<const uint8_t> contents =
      data::vfile_contents(data::vfile_open(path.c_str(), "rb"));
  // The readers take a vector, so the span's bytes are copied into a temporary one.
  return inspect_bytes(path, {contents.begin(), contents.end()}, times, dump);
}

}  // namespace

// Parses the whole command line before opening anything, so options may stand before, between or
// after the files. Returns 2 for a wrong command line, 1 when the archive or at least one file was
// refused, and 0 otherwise.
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
  // --dump names a single output, so it allows a single input. An archive needs at least one entry
  // after it, which makes two names, so --dump never goes together with an archive's entries.
  if (files.empty() || (!dump.empty() && files.size() != 1)) {
    usage(stderr);
    return 2;
  }
  // Only the first name can be the archive, and only when entries follow it; a lone .dat goes
  // through inspect_one like any other file.
  const bool archive = files.size() > 1 && has_extension(files[0], ".dat");
  if (archive) {
    try {
      data::archive_load(files[0]);
    } catch (const core::DemoError& e) {
      std::fprintf(stderr, "zarvo-tool inspect: %s\n", e.message().c_str());
      return 1;
    }
    // What remains are entry paths, looked up in the archive and not on disk.
    files.erase(files.begin());
  }
  int rc = 0;
  for (const std::string& path : files) {
    try {
      const std::string json =
          archive ? inspect_entry(path, times, dump) : inspect_one(path, times, dump);
      std::printf("%s\n", json.c_str());
    } catch (const core::DemoError& e) {
      // stdout may be buffered while stderr usually is not; flushing keeps the message after the
      // JSON lines of earlier files when both go to the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "zarvo-tool inspect: %s\n", e.message().c_str());
      rc = 1;
    }
  }
  return rc;
}

}  // namespace zarvo::tools
