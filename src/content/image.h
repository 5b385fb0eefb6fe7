// Image files of the archive: recognising the four kinds, and the ending every decoder shares
// (failure messages, refusals, the decoded result). Load time only.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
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

// ---- the decoders' common ending: every way out of a decoder goes through one of these ----

// Reports one failure through the hook, leaving the file where it is; on a thread quietened by
// image_quiet_reports, it only raises that thread's flag.
void image_report_failure(data::VirtualFile file, const char* message);
// Makes this thread's failure reports set `*reported` instead of reaching the hook (decodes made
// ahead, which the loader does again where a problem shows); null reports again.
void image_quiet_reports(bool* reported);
// A quoted failure: reported through the hook, the file rewound, no pixels.
std::nullopt_t image_fail(data::VirtualFile file, const char* message);
// Input outside what the decoders read: the file rewound, core::DemoError naming it thrown.
[[noreturn]] void image_refuse(data::VirtualFile file, const std::string& problem);
// The decoded picture: sets width, height and bits of `entry`, rewinds the file and hands back
// `pixels`, which must hold exactly width * height * bits / 8 bytes, the size the upload reads
// (anything else is refused rather than uploaded).
std::optional<PixelBuffer> image_result(TextureEntry& entry, data::VirtualFile file, uint32_t width,
                                        uint32_t height, int bits, PixelBuffer pixels);

// Sizes `buffer` to `count` elements; false when the memory is not there, so that the decoder
// can give its own message.
template <typename T>
bool image_allocate(std::vector<T>& buffer, uint64_t count) {
  if (count > buffer.max_size()) return false;
  try {
    buffer.resize(size_t(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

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
