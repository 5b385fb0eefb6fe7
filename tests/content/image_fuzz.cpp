// libFuzzer target: any bytes as an image file, recognised and decoded as texture loading does.
#include <cstdint>
#include <string>

#include "content/image.h"
#include "content/texture.h"
#include "core/error.h"
#include "data/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  content::image_set_failure_hook([](const std::string&, const std::string&) {});
  data::archive_load_bytes(data::archive_pack({{"i.img", {data, data + size}}}, false), "f.dat");
  try {
    data::VirtualFile file = data::vfile_open("i.img", "rb");
    content::TextureEntry entry;
    const auto pixels = content::image_decode(entry, file, content::image_kind(file));
    // What a decoder delivers is what the upload reads.
    if (pixels && pixels->size() != size_t(entry.width) * entry.height * size_t(entry.bits / 8)) {
      __builtin_trap();
    }
  } catch (const core::DemoError&) {
  }
  data::archive_close();
  return 0;
}
