// libFuzzer target: any bytes as the demo script, through both passes, with scenes whose loading
// gives them two cameras.
#include <cstdint>
#include <cstring>

#include "core/error.h"
#include "data/archive.h"
#include "data/demo_script.h"
#include "data/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo::data;
  archive_load_bytes(archive_pack({{kDemoScriptPath, {data, data + size}}}, false), "demo.dat");
  zarvo::core::DemoContext ctx;
  ctx.hooks.load_scene = [](zarvo::core::DemoContext&, zarvo::content::Scene& s, const char*) {
    s.camera_count = 2;
    std::strcpy(s.cameras[0].name, "c");
    std::strcpy(s.cameras[1].name, "d");
  };
  try {
    script_read_settings(kDemoScriptPath, ctx);
    timeline_init(ctx);
    script_load_scenes(kDemoScriptPath, ctx);
  } catch (const zarvo::core::DemoError&) {
  }
  archive_close();
  return 0;
}
