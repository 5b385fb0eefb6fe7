// libFuzzer target: any bytes as an ".env" file; what reads is evaluated before, inside and after
// its keys.
#include <cstdint>

#include "content/envelope.h"
#include "core/error.h"
#include "data/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  data::archive_load_bytes(data::archive_pack({{"e.env", {data, data + size}}}, false), "f.dat");
  try {
    content::Envelope e;
    content::envelope_load_file(e, "e.env");
    float sum = 0;
    for (float t : {-1e6f, -3.5f, 0.0f, 0.25f, 1.0f, 7.75f, 1e9f}) {
      sum += content::envelope_evaluate(e, t);
    }
    (void)sum;
  } catch (const core::DemoError&) {
  }
  data::archive_close();
  return 0;
}
