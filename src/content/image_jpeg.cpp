// The JPEG decoder over libjpeg. Load time only.
#include "content/image_jpeg.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <utility>

#include "content/texture.h"

namespace zarvo::content {

namespace {

// More output bytes than this per file byte cannot come from real entropy-coded data (an 8 x 8
// block takes at least two bits, and subsampled chroma adds little).
constexpr uint64_t kMaxExpansion = 1024;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to this record
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Everything the decode touches lives here, not in locals: the error handler jumps back into
// jpeg_decode, past no destructor, and the caller's record releases it all afterwards.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  std::FILE* stream = nullptr;
  bool header_only = false;
  uint64_t entry_size = 0;
  PixelBuffer pixels;
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  int components = 0;
  char problem[JMSG_LENGTH_MAX + 64] = {};
};

[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Data that ends early is filled with grey by libjpeg; here it is a truncated file instead.
void on_jpeg_message(j_common_ptr cinfo, int level) {
  if (level < 0) {
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) on_jpeg_error(cinfo);
    cinfo->err->num_warnings++;
  }
}

// No object with a destructor may live in this frame: libjpeg's errors longjmp back into it.
bool jpeg_decode(JpegJob* job) {
  if (setjmp(job->errors.jump)) {
    std::snprintf(job->problem, sizeof job->problem, "JPEG cannot be decoded: %s",
                  job->errors.message);
    return false;
  }
  jpeg_create_decompress(&job->cinfo);
  jpeg_stdio_src(&job->cinfo, job->stream);
  jpeg_read_header(&job->cinfo, TRUE);
  if (job->header_only) return true;

  // Sizes are judged before jpeg_start_decompress: for a progressive or multi-scan file it
  // allocates and clears coefficients for the whole picture, as large as the header says.
  jpeg_calc_output_dimensions(&job->cinfo);
  job->width = job->cinfo.output_width;
  job->height = job->cinfo.output_height;
  job->components = job->cinfo.output_components;
  if (job->components != 1 && job->components != 3) {
    std::snprintf(job->problem, sizeof job->problem,
                  "JPEG with %d colour components is not supported", job->components);
    return false;
  }
  const uint64_t row_bytes = uint64_t(job->width) * uint64_t(job->components);
  if (row_bytes * job->height > job->entry_size * kMaxExpansion) {
    std::snprintf(job->problem, sizeof job->problem,
                  "JPEG of %u x %u pixels is larger than its %llu bytes can hold", job->width,
                  job->height, static_cast<unsigned long long>(job->entry_size));
    return false;
  }
  jpeg_start_decompress(&job->cinfo);
  if (!image_allocate(job->pixels, row_bytes * job->height)) {
    std::snprintf(job->problem, sizeof job->problem, "not enough memory for %u x %u pixels",
                  job->width, job->height);
    return false;
  }
  // Rows top-down, as in the file.
  while (job->cinfo.output_scanline < job->height) {
    JSAMPROW row = job->pixels.data() + job->cinfo.output_scanline * row_bytes;
    jpeg_read_scanlines(&job->cinfo, &row, 1);
  }
  jpeg_finish_decompress(&job->cinfo);
  return true;
}

// Runs the decode over a stdio copy of the file and releases libjpeg's state.
bool jpeg_run(JpegJob* job, data::VirtualFile file) {
  job->entry_size = file->size;
  job->cinfo.err = jpeg_std_error(&job->errors.manager);
  job->errors.manager.error_exit = on_jpeg_error;
  job->errors.manager.emit_message = on_jpeg_message;
  job->stream = data::vfile_stdio(file);
  if (job->stream == nullptr) {
    std::snprintf(job->problem, sizeof job->problem, "no stdio stream for the JPEG decoder");
    return false;
  }
  const bool decoded = jpeg_decode(job);
  jpeg_destroy_decompress(&job->cinfo);
  std::fclose(job->stream);
  return decoded;
}

}  // namespace

bool jpeg_header_readable(data::VirtualFile file, std::string* problem) {
  JpegJob job{};
  job.header_only = true;
  const bool readable = jpeg_run(&job, file);
  if (!readable && problem != nullptr) *problem = job.errors.message;
  return readable;
}

std::optional<PixelBuffer> jpeg_read(TextureEntry& entry, data::VirtualFile file) {
  JpegJob job{};
  if (!jpeg_run(&job, file)) image_refuse(file, job.problem);
  return image_result(entry, file, job.width, job.height, 8 * job.components,
                      std::move(job.pixels));
}

}  // namespace zarvo::content
