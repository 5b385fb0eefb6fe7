// The sample demo's clip script and the pictures and envelopes it loads: a title at the start, an
// emblem with its own mask, an electro banner and the credits before the end card, faded, moved
// and scaled by envelopes. Generator only.
#pragma once

#include <string>
#include <vector>

#include "data/archive.h"

namespace zarvo::tools::sample {

// "Demo/ClipScript.txt": its clips laid over the scenes by the demo's global time; the credits
// end where the end card begins, however long the demo has grown.
std::string sample_clip_script();

// The clip script, its pictures and its envelope files, as archive entries.
std::vector<data::PackEntry> sample_clip_entries();

}  // namespace zarvo::tools::sample
