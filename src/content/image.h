// Image files of the archive: recognising the four kinds and routing the decoders' failure
// messages. Load time only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/archive.h"

namespace zarvo::content {

struct TextureEntry;

enum ImageKind : int32_t {
  IMAGE_UNKNOWN = 0,
  IMAGE_BMP = 1,
  IMAGE_TGA = 2,
  IMAGE_PNG = 3,
  IMAGE_JPEG = 4,
};

// Tightly packed rows of width * bits / 8 bytes; row and channel order depend on the decoder.
using PixelBuffer = std::vector<uint8_t>;

// Caption of the message box that shows a decoder failure.
constexpr const char* kImageFailureCaption = "Failure";

// Receives each decoder failure: the file and the message as the user sees it. Loading goes on
// after it. The application routes it to a message box; content code never shows one itself.
using ImageFailureHook = std::function<void(const std::string& file, const std::string& message)>;
// Installs the hook (an empty one restores the default, which writes the message to stderr).
void image_set_failure_hook(ImageFailureHook hook);
// For the decoders: reports one failure through the hook.
void image_report_failure(data::VirtualFile file, const char* message);
// For the decoders: bytes between the file's position and its end, the most any header may
// promise.
inline size_t image_bytes_left(data::VirtualFile file) {
  return file->start + file->size - file->pos;
}

// Looks at the start of `file` and returns its kind; the position is back at the start after.
// An empty file reports "File Header reading failed" and gives IMAGE_UNKNOWN. A file with bytes
// that is none of the four kinds throws core::DemoError naming it: the player cannot go on.
ImageKind image_kind(data::VirtualFile file);

// Decodes `file` with the reader of `kind`, filling width, height and bits of `entry`. Gives none
// after a reported failure; throws core::DemoError for files outside what the readers handle.
std::optional<PixelBuffer> image_decode(TextureEntry& entry, data::VirtualFile file,
                                        ImageKind kind);

}  // namespace zarvo::content
