// libFuzzer target: any bytes as a scene file, loaded and linked, then every envelope read is
// evaluated once.
#include <cstdint>
#include <memory>

#include "content/scene_loader.h"
#include "core/error.h"
#include "data/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  data::archive_load_bytes(data::archive_pack({{"s.lws", {data, data + size}}}, false), "f.dat");
  auto scene = std::make_unique<content::Scene>();
  try {
    content::scene_load(*scene, "s.lws");
    content::scene_resolve_parents(*scene);
    float sum = 0;
    for (const content::SceneItem& item : scene->items) {
      for (const content::Envelope& e : item.motion) sum += content::envelope_evaluate(e, 1.5f);
    }
    for (int i = 0; i < scene->light_count; ++i) {
      sum += content::envelope_evaluate(scene->lights[i].intensity_envelope, -2);
    }
    (void)sum;
  } catch (const core::DemoError&) {
  }
  data::archive_close();
  return 0;
}
