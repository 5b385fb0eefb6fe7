// The sample demo as a whole: its pictures and objects, the scenes and script, packed into
// `demo.dat`, and its music in `demo.mp3`. Deterministic: the same bytes on every run.
#pragma once

#include <filesystem>
#include <vector>

#include "data/archive.h"

namespace zarvo::tools::sample {

// The pictures (every frame of each sequence) and the objects, as archive entries.
std::vector<data::PackEntry> sample_asset_entries();

// Every file of the archive: assets, scenes, envelope files and the two scripts.
std::vector<data::PackEntry> sample_entries();

// Writes `demo.dat` (compressed) and `demo.mp3` into `dir`, creating it when missing. Throws
// std::runtime_error when a file cannot be written or the music cannot be encoded; without
// `lame` on PATH it throws before anything is written.
void sample_write(const std::filesystem::path& dir);

}  // namespace zarvo::tools::sample
