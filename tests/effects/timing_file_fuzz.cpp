// libFuzzer target: any bytes as the typed login's timing file, read for a few entry counts.
#include <cstdint>

#include "core/error.h"
#include "data/archive.h"
#include "effects/typing/timing_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  for (int32_t count : {1, 5, 527}) {
    data::archive_load_bytes(data::archive_pack({{"Demo/Login.txt", {data, data + size}}}, false),
                             "demo.dat");
    try {
      effects::timing_file_read("Demo/Login.txt", count);
    } catch (const core::DemoError&) {
    }
    data::archive_close();
  }
  return 0;
}
