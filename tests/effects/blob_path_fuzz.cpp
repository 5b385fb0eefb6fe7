// libFuzzer target: any bytes as a light blob's path scene; what reads is evaluated.
#include <cstdint>
#include <memory>

#include "core/error.h"
#include "data/archive.h"
#include "effects/blobs/blob_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  data::archive_load_bytes(data::archive_pack({{"p.lws", {data, data + size}}}, false), "f.dat");
  try {
    auto path = std::make_unique<effects::BlobPath>();
    effects::blob_path_read("p.lws", *path);
    float sum = 0;
    for (const content::Envelope& e : *path) sum += content::envelope_evaluate(e, 1.5f);
    (void)sum;
  } catch (const core::DemoError&) {
  }
  data::archive_close();
  return 0;
}
