// zarvo-tool pack, list and unpack: make a data archive from a folder, show its directory, and
// write its entries back out as files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "data/archive.h"
#include "tools/tool_commands.h"

namespace zarvo::tools {
namespace {

namespace fs = std::filesystem;

// Turns a folder tree into archive entries and back, and prints an archive's directory. The three
// commands share the usage, file and path helpers; the same path check guards the names packing
// makes and the names unpacking is given. Listing and unpacking pass no handle around:
// archive_load comes first, the entry calls then read what it loaded, and archive_close ends the
// work. Problems found here leave as a thrown DemoError that no command catches, so the returned
// codes tell only success or help from wrong usage.
constexpr int kUsageError = 2;

// Looks at every argument, so help wins over a wrong count or an unknown word. A folder really
// named "-h" has to be given as "./-h".
bool wants_help(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

// Help that was asked for is normal output with code 0; the same text after a wrong call goes to
// stderr with code 2, which keeps it out of piped output.
int usage(const char* text, bool asked) {
  std::fputs(text, asked ? stdout : stderr);
  return asked ? 0 : kUsageError;
}

[[noreturn]] void fail(const std::string& file, const std::string& problem) {
  throw core::DemoError(file, problem);
}

// Holds the whole file in memory. An empty file gives an empty vector, not an error.
std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path.string(), "cannot open for reading");
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure& e) {  // libstdc++ throws from underflow on read errors
    fail(path.string(), std::string("cannot read: ") + e.what());
  }
  if (in.bad()) fail(path.string(), "cannot read");
  return bytes;
}

// Replaces an existing file, but does not make missing parent folders; the caller must have done
// that.
void write_file(const fs::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so a disk that fills up at the last moment still shows in the
  // stream state tested next.
  out.close();
  if (!out) fail(path.string(), "cannot write");
}

// An entry path may only name a file below the unpack folder: relative, no "." or ".." parts, no
// empty parts.
bool is_safe_entry_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t begin = 0;
  // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2, the
  // size, and finds an empty part. For "a/b" begin ends at 4, past the size 3, and the loop stops.
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(begin, end - begin);
    if (part.empty() || part == "." || part == "..") return false;
    begin = end + 1;
  }
  return true;
}

// A link is packed as the file it points at. A link to nothing, a loop of links or a link to a
// folder stops the packing, so that no file the author meant to ship goes missing without a word.
void check_link(const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  // Follows the link, and replaces whatever error read_symlink left in ec. A missing target is
  // tested before ec to get its own message; a loop of links ends up in the ec branch.
  const fs::file_status status = fs::status(link, ec);
  if (status.type() == fs::file_type::not_found) {
    fail(link.string(), "is a link to \"" + target.string() + "\", which does not exist");
  }
  if (ec) {
    fail(link.string(),
         "is a link to \"" + target.string() + "\", which cannot be followed: " + ec.message());
  }
  if (fs::is_directory(status)) {
    fail(link.string(),
         "is a link to the folder \"" + target.string() + "\"; pack that folder, or copy it in");
  }
}

// Compares whole path parts, not characters: "/tmp/output/x" is not within "/tmp/out", since
// "output" differs from "out". Equal paths count as within. Nothing is resolved here, so both
// paths must come in canonical form.
bool is_within(const fs::path& inner, const fs::path& outer) {
  const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

}  // namespace

constexpr char kPackUsage[] =
    "usage: zarvo-tool pack DIR OUT [--compress]\n"
    "\n"
    "Packs every file below DIR into the data archive OUT. Entries are named by their path below\n"
    "DIR with \"/\" separators and stored in sorted path order; --compress deflates the archive.\n"
    "A link to a file is packed under its own path with the content of the file it points at; a\n"
    "link to nothing or to a folder stops the packing.\n";

int run_pack(int argc, char** argv) {
  if (wants_help(argc, argv)) return usage(kPackUsage, true);
  std::vector<std::string> args;
  bool compress = false;
  // The switch may stand before, between or after the two paths; any other word counts as a path,
  // so a mistyped option fails the count below.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--compress") == 0) {
      compress = true;
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (args.size() != 2) return usage(kPackUsage, false);
  const fs::path dir = args[0];
  const fs::path out = args[1];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) fail(dir.string(), "not a folder");
  // OUT usually does not exist yet, which plain canonical would reject; the weak form resolves the
  // part that exists.
  const fs::path out_abs = fs::weakly_canonical(out, ec);

  std::vector<data::PackEntry> entries;
  // The iterator does not descend into linked folders by default. A listing error ends the loop
  // through ec, which is reported after it, so a partly read folder is never packed.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Asks about the entry itself, without following it; the later fs::status follows links and
    // could not tell a link from its target.
    const fs::file_status own = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(own)) check_link(path);
    const fs::file_status status = fs::status(path, ec);
    if (ec) break;
    // Folders are passed over here while the iterator still visits their contents, so an empty
    // folder leaves no entry.
    if (!fs::is_regular_file(status)) continue;
    // An archive written into the folder it packs must not pack itself.
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) break;
    if (resolved == out_abs) continue;
    // The entry is named by where it stands in the folder, never by where a link leads.
    const std::string name = path.lexically_relative(dir).generic_string();
    if (!is_safe_entry_path(name)) fail(path.string(), "cannot be named inside " + dir.string());
    entries.push_back({name, read_file(path)});
  }
  if (ec) fail(dir.string(), "cannot list: " + ec.message());
  // Directory iteration has no promised order; sorting makes the entry order depend on the names
  // alone. Whole strings are compared, so "a-b" comes before "a/b".
  std::sort(entries.begin(), entries.end(),
            [](const data::PackEntry& a, const data::PackEntry& b) { return a.path < b.path; });
  // Runs only after every input has been read, so a failure while collecting leaves an earlier OUT
  // as it was.
  write_file(out, data::archive_pack(entries, compress));
  return 0;
}

constexpr char kListUsage[] =
    "usage: zarvo-tool list ARCHIVE\n"
    "\n"
    "Prints one line per entry of the data archive, in directory order: the size in bytes and the\n"
    "path, separated by a space.\n";

int run_list(int argc, char** argv) {
  if (wants_help(argc, argv)) return usage(kListUsage, true);
  if (argc != 1) return usage(kListUsage, false);
  data::archive_load(argv[0]);
  for (int i = 0; i < data::archive_entry_count(); ++i) {
    const data::ArchiveEntry& e = data::archive_entry(i);
    std::printf("%u %s\n", e.size, e.name);
  }
  data::archive_close();
  return 0;
}

constexpr char kUnpackUsage[] =
    "usage: zarvo-tool unpack ARCHIVE DIR\n"
    "\n"
    "Writes every entry of the data archive as a file below DIR (made when missing). Of entries\n"
    "with the same path only the first is written, as the player reads only that one. Entry paths\n"
    "that are absolute or contain \"..\" are refused before anything is written.\n";

int run_unpack(int argc, char** argv) {
  if (wants_help(argc, argv)) return usage(kUnpackUsage, true);
  if (argc != 2) return usage(kUnpackUsage, false);
  const std::string archive = argv[0];
  data::archive_load(archive);
  // A separate first pass over all the names, so that one bad path stops the command before the
  // folder or any file is made.
  for (int i = 0; i < data::archive_entry_count(); ++i) {
    const char* name = data::archive_entry(i).name;
    if (!is_safe_entry_path(name)) {
      fail(archive, std::string("refusing to unpack entry \"") + name +
                        "\": its path is absolute or leaves the folder");
    }
  }
  const fs::path dir = argv[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) fail(dir.string(), "cannot make the folder: " + ec.message());
  // Needs an existing folder, hence after create_directories. The containment test below compares
  // against this resolved root, so DIR may itself be reached through a link.
  const fs::path root = fs::canonical(dir, ec);
  if (ec) fail(dir.string(), "cannot resolve the folder: " + ec.message());

  std::set<std::string> written;
  for (int i = 0; i < data::archive_entry_count(); ++i) {
    const data::ArchiveEntry& e = data::archive_entry(i);
    // insert reports false for a name already written; a third or later copy is skipped with the
    // same message.
    if (!written.insert(e.name).second) {
      std::fprintf(stderr, "zarvo-tool unpack: skipping the second entry \"%s\"\n", e.name);
      continue;
    }
    const fs::path target = root / fs::path(e.name);
    fs::create_directories(target.parent_path(), ec);
    if (ec) fail(target.parent_path().string(), "cannot make the folder: " + ec.message());
    // A link already inside DIR could still lead elsewhere.
    if (!is_within(fs::weakly_canonical(target, ec), root) || ec) {
      fail(target.string(), "refusing to write outside " + root.string());
    }
    write_file(target, data::vfile_contents(data::vfile_open(e.name, "rb")));
  }
  data::archive_close();
  return 0;
}

}  // namespace zarvo::tools
