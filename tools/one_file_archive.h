// One file on disk made the only entry of the in-memory archive while a reader of virtual files
// reads it. Tool time only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/archive.h"

namespace zarvo::tools {

// The readers take virtual files, so the file becomes the one entry of an archive while it is read,
// under its own path, or its last component when the path is too long for an entry.
class OneFileArchive {
 public:
  OneFileArchive(const std::string& path, const std::vector<uint8_t>& bytes) : entry(path) {
    std::replace(entry.begin(), entry.end(), '\\', '/');  // the archive stores "/" separators
    if (entry.size() >= size_t(data::kEntryNameSize)) {
      entry = entry.substr(entry.find_last_of('/') + 1);
      if (entry.size() >= size_t(data::kEntryNameSize)) entry.resize(data::kEntryNameSize - 1);
    }
    data::archive_load_bytes(data::archive_pack({{entry, bytes}}, false), path);
  }
  ~OneFileArchive() { data::archive_close(); }
  OneFileArchive(const OneFileArchive&) = delete;
  OneFileArchive& operator=(const OneFileArchive&) = delete;

  std::string entry;
};

}  // namespace zarvo::tools
