// The data archive and its virtual files: reading, inflating and indexing the archive at start-up,
// and the stdio-shaped reads of the loaders. Load time only.
#include "data/archive.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/error.h"

namespace zarvo::data {
namespace {

constexpr uint8_t kCompressedFlag = 'c';
// deflate cannot shrink data by more than about 1032:1, so a body length beyond that bound is a lie
// of the header; checking it keeps a damaged header from asking for gigabytes.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr size_t kRecordOverhead = 22;  // skipped byte, terminator, 16 skipped bytes, size

struct ArchiveState {
  std::vector<uint8_t> body;
  std::vector<ArchiveEntry> entries;
};

ArchiveState g_archive;
std::function<void(int)> g_open_hook;

uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void close_streams(ArchiveState& state) {
  for (ArchiveEntry& e : state.entries) {
    if (e.scan_stream != nullptr) std::fclose(e.scan_stream);
    e.scan_stream = nullptr;
  }
}

std::vector<uint8_t> inflate_body(std::span<const uint8_t> file, const std::string& label) {
  if (file.size() < 5)
    throw core::DemoError(label, "truncated: the compressed header is cut short");
  const uint32_t length = read_u32(file.data() + 1);
  const std::span<const uint8_t> packed = file.subspan(5);
  if (uint64_t(length) > uint64_t(packed.size()) * kMaxInflateRatio + 64) {
    throw core::DemoError(label, "truncated: the body is shorter than its declared length");
  }
  std::vector<uint8_t> body(length);
  uLongf produced = length;
  // zlib wants a non-null destination even for an empty body.
  uint8_t empty = 0;
  const int rc = uncompress(length ? body.data() : &empty, &produced, packed.data(), packed.size());
  if (rc != Z_OK || produced != length) {
    throw core::DemoError(label, std::string("the body does not inflate (") +
                                     (rc == Z_OK ? "length differs" : zError(rc)) + ")");
  }
  return body;
}

ArchiveState parse(std::span<const uint8_t> file, const std::string& label) {
  if (file.empty()) throw core::DemoError(label, "truncated: the file is empty");
  ArchiveState state;
  if (file[0] == kCompressedFlag) {
    state.body = inflate_body(file, label);
  } else {
    state.body.assign(file.begin() + 1, file.end());
  }
  const std::vector<uint8_t>& body = state.body;
  if (body.size() < 4) throw core::DemoError(label, "truncated: no entry count");
  const uint32_t count = read_u32(body.data());
  if (uint64_t(count) * kRecordOverhead > body.size() - 4) {
    throw core::DemoError(label, "the directory of " + std::to_string(count) +
                                     " entries runs past the end of the archive");
  }
  state.entries.resize(count);
  size_t cursor = 4;
  for (uint32_t i = 0; i < count; ++i) {
    ArchiveEntry& e = state.entries[i];
    cursor += 1;
    const void* nul =
        cursor < body.size() ? std::memchr(body.data() + cursor, 0, body.size() - cursor) : nullptr;
    if (nul == nullptr) {
      throw core::DemoError(label, "the directory runs past the end of the archive");
    }
    const uint8_t* path = body.data() + cursor;
    const size_t length = size_t(static_cast<const uint8_t*>(nul) - path);
    if (length >= size_t(kEntryNameSize)) {
      throw core::DemoError(label, "entry " + std::to_string(i) + " has a path of " +
                                       std::to_string(length) + " characters (at most " +
                                       std::to_string(kEntryNameSize - 1) + ")");
    }
    std::memcpy(e.name, path, length);
    std::replace(e.name, e.name + length, '\\', '/');
    cursor += length + 17;
    if (cursor + 4 > body.size()) {
      throw core::DemoError(label, "the directory runs past the end of the archive");
    }
    e.size = read_u32(body.data() + cursor);
    cursor += 4;
  }
  uint64_t start = cursor;
  for (ArchiveEntry& e : state.entries) {
    if (start + e.size > body.size()) {
      throw core::DemoError(
          label, std::string("entry \"") + e.name + "\" runs past the end of the archive");
    }
    e.start = e.pos = uint32_t(start);
    start += e.size;
  }
  return state;
}

const char* entry_label(VirtualFile file) {
  return file->name;
}

// A stdio stream holding a copy of the entry's bytes, so it stays valid whatever happens to the
// body; positioned at the file's position. One byte more than the content, because glibc puts a
// terminating zero over the last byte of a full buffer.
std::FILE* make_stream(VirtualFile file) {
  std::FILE* stream = fmemopen(nullptr, size_t(file->size) + 1, "w+");
  if (stream == nullptr) {
    throw core::DemoError(entry_label(file),
                          std::string("cannot make a stream: ") + std::strerror(errno));
  }
  if (file->size != 0 &&
      std::fwrite(g_archive.body.data() + file->start, 1, file->size, stream) != file->size) {
    std::fclose(stream);
    throw core::DemoError(entry_label(file), "cannot fill a stream");
  }
  std::fseek(stream, long(file->pos - file->start), SEEK_SET);
  return stream;
}

std::FILE* scan_stream_at_pos(VirtualFile file) {
  if (file->scan_stream == nullptr) file->scan_stream = make_stream(file);
  // A seek throws the stream's buffer away and the next scan fills it again: in a run of scans
  // with nothing else moving the position, that refill was most of their time.
  const long at = long(file->pos - file->start);
  if (std::ftell(file->scan_stream) != at) std::fseek(file->scan_stream, at, SEEK_SET);
  return file->scan_stream;
}

void take_stream_pos(VirtualFile file) {
  const long at = std::ftell(file->scan_stream);
  if (at >= 0) file->pos = file->start + std::min<uint32_t>(uint32_t(at), file->size);
}

// Counts the conversions of a scanf format that store into a destination, and checks that each
// one filling a character buffer carries a width. Anything else would let the content decide how
// far a scan writes.
void check_format(VirtualFile file, const char* format) {
  int stores = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '\0') break;
    if (*p == '%') continue;
    const bool suppressed = *p == '*';
    if (suppressed) ++p;
    bool has_width = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      has_width = true;
      ++p;
    }
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) ++p;
    if (*p == '\0') break;
    const char conversion = *p;
    if (conversion == '[') {
      ++p;
      if (*p == '^') ++p;
      if (*p == ']') ++p;
      while (*p != '\0' && *p != ']') ++p;
      if (*p == '\0') break;
    }
    if ((conversion == 's' || conversion == '[') && !has_width && !suppressed) {
      throw core::DemoError(entry_label(file), "scan format without a width");
    }
    if (!suppressed) ++stores;
  }
  if (stores > 1) throw core::DemoError(entry_label(file), "scan format with several destinations");
}

}  // namespace

void archive_load(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw core::DemoError(path, "is a folder, not an archive");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw core::DemoError(path, std::string("cannot open the archive: ") + std::strerror(errno));
  }
  std::vector<uint8_t> file;
  try {
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure& e) {  // libstdc++ throws from underflow on read errors
    throw core::DemoError(path, std::string("cannot read the archive: ") + e.what());
  }
  if (in.bad()) throw core::DemoError(path, "cannot read the archive");
  archive_load_bytes(file, path);
}

void archive_load_bytes(std::span<const uint8_t> file, const std::string& label) {
  ArchiveState state = parse(file, label);
  archive_close();
  g_archive = std::move(state);
}

namespace {

ArchiveEntry* find_entry(const char* path) {
  for (ArchiveEntry& e : g_archive.entries) {
    if (std::strcmp(e.name, path) == 0) return &e;
  }
  return nullptr;
}

}  // namespace

const ArchiveEntry* archive_find(const char* path) {
  return find_entry(path);
}

VirtualFile vfile_open(const char* path, const char* /*mode*/) {
  if (path == nullptr) throw core::DemoError("", "a file is opened without a path");
  VirtualFile found = find_entry(path);
  if (g_open_hook) g_open_hook(1);
  if (found == nullptr) throw core::DemoError(path, "not in the archive");
  return found;
}

int vfile_rewind(VirtualFile file) {
  file->pos = file->start;
  return 0;
}

int vfile_seek(VirtualFile file, int32_t offset, int whence) {
  int64_t at;
  switch (whence) {
    case 0:
      at = int64_t(file->start) + offset;
      break;
    case 1:
      at = int64_t(file->pos) + offset;
      break;
    case 2:
      at = int64_t(file->start) + file->size + offset;
      break;
    default:
      return 0;
  }
  const int64_t end = int64_t(file->start) + file->size;
  if (at < int64_t(file->start)) {
    file->pos = file->start;
    return 1;
  }
  if (at > end) {
    file->pos = uint32_t(end);
    return 1;
  }
  file->pos = uint32_t(at);
  return 0;
}

size_t vfile_read(void* destination, size_t item_size, size_t count, VirtualFile file) {
  const size_t left = file->start + file->size - file->pos;
  size_t want = left;
  if (item_size == 0 || count == 0) {
    want = 0;
  } else if (count <= std::numeric_limits<size_t>::max() / item_size) {
    want = std::min(left, item_size * count);
  }
  if (want != 0) std::memcpy(destination, g_archive.body.data() + file->pos, want);
  file->pos += uint32_t(want);
  return want;
}

namespace {

// "%d" and "%f" of a plain decimal number followed by white space or the end, read straight
// from the bytes: true, with the value stored and the position after it, when the number is one.
// Anything else (other formats, "inf", hexadecimal, a number running into other characters, one
// out of range) is left to the stream, which gives scanf's own answer. The scenes are mostly
// numbers, and a stdio call per number was most of their reading time.
bool scan_plain_number(VirtualFile file, const char* format, void* destination) {
  const bool is_int = std::strcmp(format, "%d") == 0;
  if (!is_int && std::strcmp(format, "%f") != 0) return false;
  const uint8_t* bytes = g_archive.body.data() + file->start;
  uint32_t at = file->pos - file->start;
  while (at < file->size && std::isspace(bytes[at])) ++at;
  uint32_t end = at;
  while (end < file->size && !std::isspace(bytes[end])) ++end;
  if (at == end) return false;  // the end: the stream reports it
  const char* first = reinterpret_cast<const char*>(bytes + at);
  const char* last = reinterpret_cast<const char*>(bytes + end);
  // The token's shape: sign, digits, and for %f a point, more digits and an exponent.
  const char* p = first;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  if (*first == '+') first = digits;  // from_chars takes a minus but no plus
  int count = 0;
  while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++count;
  if (!is_int) {
    if (p != last && *p == '.') {
      ++p;
      while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++count;
    }
    if (count > 0 && p != last && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p != last && (*p == '+' || *p == '-')) ++p;
      int exponent_digits = 0;
      while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p, ++exponent_digits;
      if (exponent_digits == 0) return false;
    }
  }
  if (count == 0 || p != last) return false;
  std::from_chars_result r{};
  if (is_int) {
    r = std::from_chars(first, last, *static_cast<int*>(destination));
  } else {
    float value = 0;
    r = std::from_chars(first, last, value);
    if (r.ec == std::errc() && r.ptr == last) *static_cast<float*>(destination) = value;
  }
  if (r.ec != std::errc() || r.ptr != last) return false;
  file->pos = file->start + end;
  return true;
}

}  // namespace

int vfile_scan(VirtualFile file, const char* format, void* destination) {
  if (scan_plain_number(file, format, destination)) return 1;
  check_format(file, format);
  std::FILE* stream = scan_stream_at_pos(file);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int result = std::fscanf(stream, format, destination);
#pragma GCC diagnostic pop
  take_stream_pos(file);
  return result;
}

bool vfile_scan_word(VirtualFile file, char* word, size_t capacity) {
  if (capacity < 2) throw std::invalid_argument("vfile_scan_word needs room for one character");
  // What "%Ns" reads, straight from the bytes: the scripts and scenes are mostly words, and a
  // stdio call per word was most of their reading time.
  const uint8_t* bytes = g_archive.body.data() + file->start;
  uint32_t at = file->pos - file->start;
  while (at < file->size && std::isspace(bytes[at])) ++at;
  if (at == file->size) {
    file->pos = file->start + at;
    word[0] = '\0';
    return false;
  }
  size_t length = 0;
  while (at < file->size && length < capacity - 1 && !std::isspace(bytes[at])) {
    word[length++] = char(bytes[at++]);
  }
  word[length] = '\0';
  file->pos = file->start + at;
  if (at < file->size && !std::isspace(bytes[at])) {
    throw core::DemoError(entry_label(file),
                          "a word is longer than " + std::to_string(capacity - 1) + " characters");
  }
  return true;
}

std::FILE* vfile_stdio(VirtualFile file) {
  return make_stream(file);
}

std::span<const uint8_t> vfile_contents(VirtualFile file) {
  return {g_archive.body.data() + file->start, file->size};
}

void archive_close() {
  close_streams(g_archive);
  g_archive.entries.clear();
  g_archive.entries.shrink_to_fit();
  g_archive.body.clear();
  g_archive.body.shrink_to_fit();
}

int archive_entry_count() {
  return int(g_archive.entries.size());
}

const ArchiveEntry& archive_entry(int index) {
  if (index < 0 || size_t(index) >= g_archive.entries.size()) {
    throw std::out_of_range("archive entry index");
  }
  return g_archive.entries[size_t(index)];
}

void archive_set_open_hook(std::function<void(int steps)> hook) {
  g_open_hook = std::move(hook);
}

std::vector<uint8_t> archive_pack(const std::vector<PackEntry>& entries, bool compress) {
  std::vector<uint8_t> body;
  if (entries.size() > std::numeric_limits<uint32_t>::max()) {
    throw core::DemoError("", "too many entries for an archive");
  }
  put_u32(body, uint32_t(entries.size()));
  uint64_t total = 0;
  for (const PackEntry& e : entries) {
    if (e.path.size() >= size_t(kEntryNameSize)) {
      throw core::DemoError(e.path, "path of " + std::to_string(e.path.size()) +
                                        " characters (at most " +
                                        std::to_string(kEntryNameSize - 1) + ")");
    }
    if (e.path.find('\0') != std::string::npos) {
      throw core::DemoError(e.path, "path contains a zero byte");
    }
    if (e.bytes.size() > std::numeric_limits<uint32_t>::max()) {
      throw core::DemoError(e.path, "file too large for an archive");
    }
    body.push_back(0);
    body.insert(body.end(), e.path.begin(), e.path.end());
    body.push_back(0);
    body.insert(body.end(), 16, 0);
    put_u32(body, uint32_t(e.bytes.size()));
    total += e.bytes.size();
  }
  if (body.size() + total > std::numeric_limits<uint32_t>::max()) {
    throw core::DemoError("", "archive body larger than 4 GiB");
  }
  for (const PackEntry& e : entries) body.insert(body.end(), e.bytes.begin(), e.bytes.end());

  std::vector<uint8_t> file;
  if (!compress) {
    file.reserve(body.size() + 1);
    file.push_back(0);  // any flag other than "c" means stored
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
  uLongf packed_size = compressBound(body.size());
  file.resize(5 + packed_size);
  file[0] = kCompressedFlag;
  const uint32_t length = uint32_t(body.size());
  for (int i = 0; i < 4; ++i) file[1 + i] = uint8_t(length >> (8 * i));
  if (compress2(file.data() + 5, &packed_size, body.data(), body.size(), Z_BEST_COMPRESSION) !=
      Z_OK) {
    throw core::DemoError("", "compression failed");
  }
  file.resize(5 + packed_size);
  return file;
}

}  // namespace zarvo::data
