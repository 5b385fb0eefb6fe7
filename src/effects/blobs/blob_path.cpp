// Reading a light blob's path scene.
#include "effects/blobs/blob_path.h"

#include <cstring>

#include "core/error.h"
#include "data/archive.h"

namespace zarvo::effects {

// Pulls the vertical motion of 210 nulls out of a scene file: it scans words up to the first
// marker, then each pass reads the next nine envelopes and keeps only index 1.
void blob_path_read(const char* path, BlobPath& out) {
  data::VirtualFile vf = data::vfile_open(path, "rb");
  data::vfile_rewind(vf);
  char word[256];
  do {
    if (!data::vfile_scan_word(vf, word, sizeof word)) {
      throw core::DemoError(path,
                            "no \"AddNullObject\": a light blob's path scene starts with "
                            "its path nulls");
    }
  } while (std::strcmp(word, "AddNullObject") != 0);
  for (content::Envelope& y : out) {
    content::Envelope motion[9];
    content::envelope_read(motion, 9, vf);
    // File order gives the meaning: nulls 0 to 208 are control values, null 209 the noise
    // amplitude.
    y = motion[1];
  }
  data::vfile_rewind(vf);
}

}  // namespace zarvo::effects
