// libFuzzer target: any bytes handed straight to one image decoder (chosen by
// ZARVO_FUZZ_DECODER at build time), past the kind check, so each decoder meets headers that
// image_kind would route elsewhere too.
#include <cstdint>
#include <string>

#include "content/image_bmp.h"
#include "content/image_jpeg.h"
#include "content/image_png.h"
#include "content/image_tga.h"
#include "content/texture.h"
#include "core/error.h"
#include "data/archive.h"

namespace {

using Decoder = std::optional<zarvo::content::PixelBuffer> (*)(zarvo::content::TextureEntry&,
                                                               zarvo::data::VirtualFile);
constexpr Decoder kDecoders[] = {zarvo::content::bmp_read, zarvo::content::tga_read,
                                 zarvo::content::png_read, zarvo::content::jpeg_read};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  content::image_set_failure_hook([](const std::string&, const std::string&) {});
  data::archive_load_bytes(data::archive_pack({{"i.img", {data, data + size}}}, false), "f.dat");
  try {
    data::VirtualFile file = data::vfile_open("i.img", "rb");
    content::TextureEntry entry;
    const auto pixels = kDecoders[ZARVO_FUZZ_DECODER](entry, file);
    // What a decoder delivers is what the upload reads.
    if (pixels && pixels->size() != size_t(entry.width) * entry.height * size_t(entry.bits / 8)) {
      __builtin_trap();
    }
  } catch (const core::DemoError&) {
  }
  data::archive_close();
  return 0;
}
