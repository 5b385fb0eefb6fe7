// In-memory archives and files for the tests: an archive holding given entries, text as an
// entry, and the bytes of a file on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/archive.h"

namespace zarvo::test {

// Loads a stored archive holding exactly `entries`, as if it were "test.dat".
inline void load_archive(const std::vector<data::PackEntry>& entries) {
  data::archive_load_bytes(data::archive_pack(entries, false), "test.dat");
}

// An archive entry holding `text`.
inline data::PackEntry text_entry(const std::string& path, const std::string& text) {
  return {path, std::vector<uint8_t>(text.begin(), text.end())};
}

// The bytes of the file at `path`; none when it cannot be read.
inline std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zarvo::test
