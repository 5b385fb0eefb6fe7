// The PNG decoder over libpng. Load time only.
#pragma once

#include <optional>

#include "content/image.h"

namespace zarvo::content {

// 8-bit samples, low bit depths expanded, transparency as alpha, composited on a background
// chunk, gamma-corrected for a screen gamma of 2.2, colours blue-green-red, rows bottom-up. An
// 8-bit palette image without transparency stays one channel of indices. Gives none without a
// message when the signature is not PNG's; throws core::DemoError naming the file when libpng
// cannot decode it or it has two channels (grey and alpha).
std::optional<PixelBuffer> png_read(TextureEntry& entry, data::VirtualFile file);

}  // namespace zarvo::content
