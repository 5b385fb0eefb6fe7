// A light blob's path scene: the LightWave scene whose 210 nulls drive the blob, read for the Y
// position of each null. Load time.
#pragma once

#include <array>

#include "content/envelope.h"
#include "effects/blobs/blob_surface.h"

namespace zarvo::effects {

using BlobPath = std::array<content::Envelope, kBlobPathNulls>;

// Reads the scene at archive path `path`: skips to its first "AddNullObject", then reads 210
// consecutive motion blocks of nine channels and keeps the second channel (Y position) of each.
// Throws core::DemoError naming the file when it has no "AddNullObject" or ends before the 210th
// block is complete.
void blob_path_read(const char* path, BlobPath& out);

}  // namespace zarvo::effects
