// The TGA decoder: uncompressed and run-length true colour, 24 and 32 bits. Load time only.
#pragma once

#include <optional>

#include "content/image.h"

namespace zarvo::content {

// Pixels as stored, bytes blue-green-red(-alpha); the origin bits are ignored. A run-length
// image comes out in reverse pixel order (turned by 180 degrees) relative to an uncompressed
// one. Every failure is reported and gives none.
std::optional<PixelBuffer> tga_read(TextureEntry& entry, data::VirtualFile file);

}  // namespace zarvo::content
