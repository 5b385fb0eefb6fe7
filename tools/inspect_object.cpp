// `inspect` for ".lwo" files: what the object reader made of one file, as one line of JSON.
// Tool time.
#include <memory>

#include "content/lwo_reader.h"
#include "tools/inspect.h"
#include "tools/json_writer.h"

namespace zarvo::tools {

std::string inspect_object_json(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<content::LwoObject> object = content::lwo_read_bytes(bytes, path);
  const content::LwoObject& o = *object;
  // Triangles refer to surfaces by index, so one pass tallies them all before the surfaces are
  // written. Starting from zero, a surface that no triangle uses still prints 0.
  std::vector<int> surface_triangles(size_t(o.surface_count), 0);
  for (const content::LwoTriangle& t : o.triangles) {
    // Triangles without a surface carry a marker instead of an index and must be skipped. The
    // surface counts can therefore add up to less than the total: with 12 triangles, 2 of them
    // unassigned, they sum to 10.
    if (t.surface != content::kNoSurface) ++surface_triangles[t.surface];
  }

  JsonWriter j;
  j.open('{');
  j.key("file");
  j.text(path);
  j.key("points");
  j.integer(o.point_count);
  j.key("triangles");
  j.integer(o.triangle_count);
  j.key("bounding_box");
  j.numbers(o.bounding_box, 6);
  j.key("uv_maps");
  j.open('[');
  for (const std::string& name : o.uv_map_names) j.text(name);
  j.close(']');
  j.key("weight_maps");
  j.open('[');
  // The bound is the last used index, not a count, hence the inclusive comparison: a value of 1
  // prints two names, and a negative one leaves the array empty.
  for (int i = 0; i <= o.weight_map_last; ++i) j.text(o.weight_map_names[i]);
  j.close(']');

  j.key("surfaces");
  j.open('[');
  for (int s = 0; s < o.surface_count; ++s) {
    const content::LwoSurface& surface = o.surfaces[s];
    j.open('{');
    j.key("name");
    j.text(surface.name);
    j.key("triangles");
    // The tally has the same order as the surfaces, so the loop index serves both.
    j.integer(surface_triangles[size_t(s)]);
    j.key("color");
    j.numbers(surface.color, 4);
    j.key("diffuse");
    j.number(surface.diffuse);
    j.key("specularity");
    j.number(surface.specularity);
    j.key("glow");
    j.number(surface.glow);
    j.key("shininess");
    j.integer(surface.shininess);
    j.key("smoothing_angle");
    j.number(surface.smoothing_angle);
    j.key("line");
    j.integer(surface.line);
    j.key("layers");
    j.open('[');
    for (int l = 0; l < surface.layer_count; ++l) {
      const content::LwoLayer& layer = surface.layers[l];
      j.open('{');
      j.key("channel");
      j.text(content::lwo_channel_name(layer.channel));
      j.key("opacity_type");
      j.integer(layer.opacity_type);
      j.key("opacity");
      j.number(layer.opacity);
      j.key("pixel_blending");
      j.integer(layer.pixel_blending);
      j.key("wrap");
      // Written as a pair, width first and then height.
      j.open('[');
      j.integer(layer.wrap_width);
      j.integer(layer.wrap_height);
      j.close(']');
      // The map's name; a layer that names none keeps map 0, which exists only when a map does.
      j.key("uv_map");
      // With no maps the size is 0, so even index 0 fails this test and null is written instead of
      // reading past the list.
      if (layer.uv_map < o.uv_map_names.size()) {
        j.text(o.uv_map_names[layer.uv_map]);
      } else {
        j.null();
      }
      j.key("clip");
      // A negative image number means the layer has none; 0 is a valid number and is printed.
      if (layer.image >= 0) {
        j.integer(layer.image);
      } else {
        j.null();
      }
      j.close('}');
    }
    j.close(']');
    j.close('}');
  }
  j.close(']');

  j.key("clips");
  j.open('[');
  // Inclusive again, because this too is a last index rather than a count.
  for (int c = 0; c <= o.clip_last; ++c) {
    const content::LwoClip& clip = o.clips[c];
    j.open('{');
    // The name parts, frame range and digit count are printed separately, as the reader left them;
    // no frame's file name is put together here.
    j.key("prefix");
    j.text(clip.prefix);
    j.key("suffix");
    j.text(clip.suffix);
    j.key("start");
    j.integer(clip.start);
    j.key("end");
    j.integer(clip.end);
    j.key("digits");
    j.integer(clip.digits);
    j.key("frame_rate");
    j.number(clip.frame_rate);
    j.close('}');
  }
  j.close(']');
  j.close('}');
  // The explicit move is needed because the text is a member of the writer: returning a member
  // would copy it, unlike returning a local variable.
  return std::move(j.out);
}

}  // namespace zarvo::tools
