// The PNG decoder over libpng. Load time only.
#include "content/image_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "content/texture.h"

namespace zarvo::content {

namespace {

constexpr int kSignatureSize = 8;
constexpr double kScreenGamma = 2.2;
// zlib inflates at most about 1032 bytes from one; more than that cannot be in the file.
constexpr uint64_t kMaxInflateRatio = 1032;

// Everything the decode touches lives here, not in locals: libpng's error handler jumps back
// into png_decode, past no destructor, and the caller's record releases it all afterwards.
struct PngJob {
  std::FILE* stream = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  uint64_t entry_size = 0;
  PixelBuffer pixels;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;
  char problem[256] = {};
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->problem, sizeof job->problem, "PNG cannot be decoded: %s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

int samples_of(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;  // grey, palette
  }
}

// No object with a destructor may live in this frame: libpng's errors longjmp back into it.
bool png_decode(PngJob* job) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_init_io(job->png, job->stream);
  png_set_sig_bytes(job->png, kSignatureSize);
  png_read_info(job->png, job->info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, color_type = 0;
  png_get_IHDR(job->png, job->info, &width, &height, &depth, &color_type, nullptr, nullptr,
               nullptr);
  // The filtered rows must be inflated from the file's bytes; refuse sizes it cannot hold
  // before anything is allocated for them.
  const uint64_t raw =
      uint64_t(height) *
      ((uint64_t(width) * uint64_t(depth) * uint64_t(samples_of(color_type)) + 7) / 8 + 1);
  if (raw > job->entry_size * kMaxInflateRatio + 1024) {
    std::snprintf(job->problem, sizeof job->problem,
                  "PNG of %u x %u pixels is larger than its %llu bytes can hold", width, height,
                  static_cast<unsigned long long>(job->entry_size));
    return false;
  }

  png_set_strip_16(job->png);
  if (depth < 8) png_set_expand(job->png);
  if (png_get_valid(job->png, job->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job->png);
  png_color_16p background = nullptr;
  if (png_get_bKGD(job->png, job->info, &background)) {
    png_set_background(job->png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  }
  double file_gamma = 0;
  if (png_get_gAMA(job->png, job->info, &file_gamma)) {
    png_set_gamma(job->png, kScreenGamma, file_gamma);
  }
  png_set_bgr(job->png);
  png_set_interlace_handling(job->png);
  png_read_update_info(job->png, job->info);

  png_get_IHDR(job->png, job->info, &width, &height, &depth, &color_type, nullptr, nullptr,
               nullptr);
  job->width = width;
  job->height = height;
  job->channels = png_get_channels(job->png, job->info);
  if (job->channels == 2) {
    std::snprintf(job->problem, sizeof job->problem,
                  "PNG with grey and alpha channels is not supported");
    return false;
  }
  const size_t row_bytes = png_get_rowbytes(job->png, job->info);
  if (depth != 8 || row_bytes != size_t(width) * size_t(job->channels)) {
    std::snprintf(job->problem, sizeof job->problem, "PNG rows of %zu bytes are not supported",
                  row_bytes);
    return false;
  }
  if (!image_allocate(job->pixels, uint64_t(row_bytes) * height) ||
      !image_allocate(job->rows, height)) {
    std::snprintf(job->problem, sizeof job->problem, "not enough memory for %u x %u pixels", width,
                  height);
    return false;
  }
  // The first row of the file is the last of the buffer: rows bottom-up, as OpenGL counts them.
  for (png_uint_32 y = 0; y < height; ++y)
    job->rows[y] = job->pixels.data() + (height - 1 - y) * row_bytes;
  png_read_image(job->png, job->rows.data());
  png_read_end(job->png, nullptr);
  return true;
}

}  // namespace

std::optional<PixelBuffer> png_read(TextureEntry& entry, data::VirtualFile file) {
  png_byte signature[kSignatureSize];
  if (data::vfile_read(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    data::vfile_rewind(file);
    return std::nullopt;
  }

  PngJob job;
  job.entry_size = file->size;
  job.stream = data::vfile_stdio(file);
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_png_error, on_png_warning);
  if (job.png != nullptr) job.info = png_create_info_struct(job.png);
  if (job.stream == nullptr || job.png == nullptr || job.info == nullptr) {
    png_destroy_read_struct(job.png != nullptr ? &job.png : nullptr,
                            job.info != nullptr ? &job.info : nullptr, nullptr);
    if (job.stream != nullptr) std::fclose(job.stream);
    data::vfile_rewind(file);
    return std::nullopt;
  }

  const bool decoded = png_decode(&job);
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  std::fclose(job.stream);
  if (!decoded) image_refuse(file, job.problem);
  return image_result(entry, file, job.width, job.height, 8 * job.channels, std::move(job.pixels));
}

}  // namespace zarvo::content
