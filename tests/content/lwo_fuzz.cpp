// libFuzzer target: any bytes as an LWO2 object; what reads is walked through every record the
// mesh builder follows, so an index the reader let through would be caught here.
#include <cstdint>

#include "content/lwo_reader.h"
#include "core/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  try {
    auto o = content::lwo_read_bytes({data, size}, "f.lwo");
    float sum = 0;
    for (const content::LwoTriangle& t : o->triangles) {
      for (int32_t c : t.corners) sum += o->points.at(size_t(c)).position[0];
      if (t.surface != content::kNoSurface && t.surface >= o->surface_count) __builtin_trap();
    }
    for (const content::LwoPoint& p : o->points) {
      for (int32_t t : o->triangles_of(p)) sum += o->triangles.at(size_t(t)).normal[0];
      for (const content::LwoUv& uv : o->uvs_of(p))
        sum += o->uv_map_names.at(size_t(uv.map)).size();
    }
    for (int s = 0; s < o->surface_count; ++s) {
      const content::LwoSurface& surface = o->surfaces[s];
      for (int l = 0; l < surface.layer_count; ++l) {
        int32_t image = surface.layers[l].image;
        if (image > o->clip_last) __builtin_trap();
      }
    }
    (void)sum;
  } catch (const core::DemoError&) {
  }
  return 0;
}
