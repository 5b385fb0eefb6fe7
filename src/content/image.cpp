// Image kinds and the decoders' common ending: failures, refusals and the result. Load time only.
#include "content/image.h"

#include <png.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "content/image_bmp.h"
#include "content/image_jpeg.h"
#include "content/image_png.h"
#include "content/image_tga.h"
#include "content/texture.h"
#include "core/error.h"

namespace zarvo::content {

namespace {

// A function-local static is built on the first call, so the hook can be set or used even during
// static initialisation. There is one hook for the whole process, while the quiet flag below
// belongs to a single thread.
ImageFailureHook& failure_hook() {
  static ImageFailureHook hook;
  return hook;
}

// The two true-colour TGA headers: no image identification, no colour map, origin 0.
bool is_tga_header(const uint8_t (&header)[12]) {
  // Byte 2 is the TGA image type: 2 is uncompressed true colour, 10 the run-length encoded form.
  if (header[2] != 2 && header[2] != 10) return false;
  for (int i = 0; i < 12; ++i) {
    if (i != 2 && header[i] != 0) return false;
  }
  return true;
}

// Where this thread's reports go instead of the hook, when set.
thread_local bool* t_quiet_reports = nullptr;

}  // namespace

// Only the pointer is kept, so the bool must outlive the quiet period, which ends with a call
// passing null.
void image_quiet_reports(bool* reported) {
  t_quiet_reports = reported;
}

void image_set_failure_hook(ImageFailureHook hook) {
  failure_hook() = std::move(hook);
}

void image_report_failure(data::VirtualFile file, const char* message) {
  // The flag is raised here and never cleared, so one bool can cover several decodes; resetting it
  // is up to its owner.
  if (t_quiet_reports != nullptr) {
    *t_quiet_reports = true;
    return;
  }
  const std::string name = file != nullptr ? file->name : "";
  if (failure_hook()) {
    failure_hook()(name, message);
  } else {
    std::fprintf(stderr, "%s: %s: %s\n", kImageFailureCaption, name.c_str(), message);
  }
}

// The nullopt converts to an empty result, so a decoder can end with "return image_fail(...)".
std::nullopt_t image_fail(data::VirtualFile file, const char* message) {
  image_report_failure(file, message);
  data::vfile_rewind(file);
  return std::nullopt;
}

// This bypasses both the hook and the quiet flag: a refusal throws on a quietened thread too.
void image_refuse(data::VirtualFile file, const std::string& problem) {
  data::vfile_rewind(file);
  throw core::DemoError(file->name, problem);
}

std::optional<PixelBuffer> image_result(TextureEntry& entry, data::VirtualFile file, uint32_t width,
                                        uint32_t height, int bits, PixelBuffer pixels) {
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits. With both sides at most
  // INT32_MAX and 4 bytes a pixel the product still fits 64 bits; larger sides are refused below
  // whatever it gives.
  const uint64_t expected = uint64_t(width) * height * uint64_t(bits / 8);
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      (bits != 8 && bits != 24 && bits != 32) || pixels.size() != expected) {
    image_refuse(file, "decoded " + std::to_string(pixels.size()) + " bytes for " +
                           std::to_string(width) + " x " + std::to_string(height) + " pixels of " +
                           std::to_string(bits) + " bits");
  }
  data::vfile_rewind(file);
  // Written only after the check, so a refused picture leaves these fields as they were.
  entry.width = int32_t(width);
  entry.height = int32_t(height);
  entry.bits = bits;
  return pixels;
}

ImageKind image_kind(data::VirtualFile file) {
  uint8_t start[14] = {};
  const size_t got = data::vfile_read(start, 1, sizeof start, file);
  data::vfile_rewind(file);
  if (got == 0) {
    image_report_failure(file, "File Header reading failed");
    return IMAGE_UNKNOWN;
  }
  if (got >= 2 && start[0] == 'B' && start[1] == 'M') return IMAGE_BMP;

  // Bytes a short file does not have never match a pattern.
  uint8_t header[12] = {};
  // The full count matters because the buffer starts zeroed: a three-byte file 00 00 02 would
  // otherwise pass as a TGA.
  if (data::vfile_read(header, 1, sizeof header, file) == sizeof header && is_tga_header(header)) {
    data::vfile_rewind(file);
    return IMAGE_TGA;
  }
  data::vfile_rewind(file);

  uint8_t signature[8] = {};
  if (data::vfile_read(signature, 1, sizeof signature, file) == sizeof signature &&
      png_sig_cmp(signature, 0, sizeof signature) == 0) {
    data::vfile_rewind(file);
    return IMAGE_PNG;
  }
  data::vfile_rewind(file);

  std::string problem;
  // JPEG is tested by parsing its header rather than by a signature, and the reason for failing
  // goes into either message below.
  const bool jpeg = jpeg_header_readable(file, &problem);
  data::vfile_rewind(file);
  if (jpeg) return IMAGE_JPEG;
  // libjpeg is the last resort for a file of no other kind, and it cannot go on either.
  if (start[0] == 0xFF && start[1] == 0xD8) {
    throw core::DemoError(file->name, "JPEG header cannot be read: " + problem);
  }
  throw core::DemoError(file->name, "is not a BMP, TGA, PNG or JPEG image (" + problem + ")");
}

std::optional<PixelBuffer> image_decode(TextureEntry& entry, data::VirtualFile file,
                                        ImageKind kind) {
  switch (kind) {
    case IMAGE_BMP:
      return bmp_read(entry, file);
    case IMAGE_TGA:
      return tga_read(entry, file);
    case IMAGE_PNG:
      return png_read(entry, file);
    case IMAGE_JPEG:
      return jpeg_read(entry, file);
    case IMAGE_UNKNOWN:
      break;
  }
  // Reached for IMAGE_UNKNOWN, which image_kind has already reported, so nothing is reported
  // again.
  return std::nullopt;
}

}  // namespace zarvo::content
