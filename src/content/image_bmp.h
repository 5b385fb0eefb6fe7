// The BMP decoder: uncompressed 8-, 24- and 32-bit bitmaps, pixels as stored. Load time only.
#pragma once

#include <optional>

#include "content/image.h"

namespace zarvo::content {

// Rows bottom-up (a top-down file is turned the right way up), bytes blue-green-red(-alpha) or
// palette indices. Stored rows are read with their 4-byte padding, also when the image-size field
// is 0; only a nonzero field too small for padded rows gives packed ones.
// The quoted failures are reported and give none; headers outside the uncompressed 8-, 24- and
// 32-bit forms throw core::DemoError naming the file.
std::optional<PixelBuffer> bmp_read(TextureEntry& entry, data::VirtualFile file);

}  // namespace zarvo::content
