// The data archive and its virtual files: every content file of the demo is read from one archive
// held whole in memory from start-up until the first frame of playback. Load time only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zarvo::data {

constexpr int kEntryNameSize = 256;  // paths of 256 characters or more are refused

struct ArchiveEntry {
  uint32_t start = 0;  // offset of the first byte in the archive body
  uint32_t size = 0;   // bytes
  uint32_t pos = 0;    // read position, from start to start + size; shared by every open
  char name[kEntryNameSize] = {};    // path with "/" separators
  std::FILE* scan_stream = nullptr;  // made by the first scan, kept until archive_close
};

// A file in the archive. Every open of one path gives the same entry, so they share a position.
using VirtualFile = ArchiveEntry*;

// Reads the archive file at `path` into memory and builds the entry table. Throws core::DemoError
// naming `path` when it is missing, unreadable, truncated or does not inflate, or when its
// directory does not fit its body.
void archive_load(const std::string& path);
// The same from bytes already in memory (the whole file, storage flag first); `label` names them
// in messages. For tools, tests and fuzzing.
void archive_load_bytes(std::span<const uint8_t> file, const std::string& label);

// Finds the first entry whose path equals `path` byte for byte. The mode is ignored. Every open
// notifies the loading hook with one step. Throws core::DemoError naming the path when it is not
// in the archive.
VirtualFile vfile_open(const char* path, const char* mode);
// The same entry without opening it (no loading step): null when `path` is not in the archive.
const ArchiveEntry* archive_find(const char* path);
int vfile_rewind(VirtualFile file);
// whence 0: from the start, 1: from the position, 2: from the end. A position past the end is
// clamped to the end and reports 1; one before the start is clamped to the start and reports 1.
int vfile_seek(VirtualFile file, int32_t offset, int whence);
// Copies up to item_size * count bytes; returns the number of bytes copied (not items).
size_t vfile_read(void* destination, size_t item_size, size_t count, VirtualFile file);
// One scanf-style conversion with exactly one destination, continuing at the file's position.
// Conversions that fill a word buffer must carry a width ("%127s").
int vfile_scan(VirtualFile file, const char* format, void* destination);
// Reads one white-space-separated word into `word` (at most `capacity` - 1 characters). Returns
// false at the end of the file. Throws core::DemoError naming the file for a longer word.
bool vfile_scan_word(VirtualFile file, char* word, size_t capacity);
// A new stdio stream over the entry's bytes, positioned at the file's position; the caller closes
// it.
std::FILE* vfile_stdio(VirtualFile file);
// The entry's whole content, valid until archive_close.
std::span<const uint8_t> vfile_contents(VirtualFile file);

// Frees the body and the entries and closes every scan stream. Streams from vfile_stdio belong to
// their callers and stay readable (they hold their own copy).
void archive_close();
// Number of entries loaded (0 after archive_close), and entry i in directory order.
int archive_entry_count();
const ArchiveEntry& archive_entry(int index);

// Called with 1 by every vfile_open; the start-up sequence installs the loading bar's tick.
void archive_set_open_hook(std::function<void(int steps)> hook);

// Builds an archive file from (path, bytes) pairs, in the given order: stored, or compressed with
// zlib when `compress` is set. The two uninterpreted parts of each directory record are zeros.
struct PackEntry {
  std::string path;
  std::vector<uint8_t> bytes;
};
std::vector<uint8_t> archive_pack(const std::vector<PackEntry>& entries, bool compress);

}  // namespace zarvo::data
