// The sample demo's script and scenes: LightWave scenes cut on the beat of the music over one
// minute, the shadow and colour-operation envelope files of their settings rows, the demo script
// and the clip script. Run by the generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/archive.h"

namespace zarvo::tools::sample {

// "Demo/Skrypt.txt".
std::string sample_script();

// The scene files, the envelope files their render settings name, the demo script, and the clip
// script with its pictures and envelopes, as archive entries.
std::vector<data::PackEntry> sample_scene_entries();

}  // namespace zarvo::tools::sample
