// libFuzzer target: any bytes as an image file. As image_fuzz they are recognised and decoded as
// texture loading does; built with ZARVO_FUZZ_DECODER (0 BMP, 1 TGA, 2 PNG, 3 JPEG) they go
// straight to that one decoder, past the kind check, so each decoder also meets headers that
// image_kind would route elsewhere.
#include <cstdint>
#include <optional>
#include <string>

#include "content/image.h"
#include "content/image_bmp.h"
#include "content/image_jpeg.h"
#include "content/image_png.h"
#include "content/image_tga.h"
#include "content/texture.h"
#include "core/error.h"
#include "data/archive.h"

namespace {

using namespace zarvo;

std::optional<content::PixelBuffer> decode(content::TextureEntry& entry, data::VirtualFile file) {
#ifdef ZARVO_FUZZ_DECODER
  using Decoder =
      std::optional<content::PixelBuffer> (*)(content::TextureEntry&, data::VirtualFile);
  constexpr Decoder kDecoders[] = {content::bmp_read, content::tga_read, content::png_read,
                                   content::jpeg_read};
  return kDecoders[ZARVO_FUZZ_DECODER](entry, file);
#else
  return content::image_decode(entry, file, content::image_kind(file));
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  content::image_set_failure_hook([](const std::string&, const std::string&) {});
  data::archive_load_bytes(data::archive_pack({{"i.img", {data, data + size}}}, false), "f.dat");
  try {
    data::VirtualFile file = data::vfile_open("i.img", "rb");
    content::TextureEntry entry;
    const auto pixels = decode(entry, file);
    // What a decoder delivers is what the upload reads.
    if (pixels && pixels->size() != size_t(entry.width) * entry.height * size_t(entry.bits / 8)) {
      __builtin_trap();
    }
  } catch (const core::DemoError&) {
  }
  data::archive_close();
  return 0;
}
