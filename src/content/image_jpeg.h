// The JPEG decoder over libjpeg. Load time only.
#pragma once

#include <optional>
#include <string>

#include "content/image.h"

namespace zarvo::content {

// Rows top-down, colours red-green-blue (or one grey channel). Throws core::DemoError naming the
// file when libjpeg cannot decode it (truncated data included) or it is not grey or colour.
std::optional<PixelBuffer> jpeg_read(TextureEntry& entry, data::VirtualFile file);

// Whether libjpeg reads a JPEG header from the file's position; otherwise `problem` gets
// libjpeg's message. The file's position is unchanged.
bool jpeg_header_readable(data::VirtualFile file, std::string* problem);

}  // namespace zarvo::content
