// `inspect` for ".lws" and ".env" files: what the scene loader and the envelope reader made of one
// file, as one line of JSON. Scenes are read without building their objects. Tool time.
#include <algorithm>
#include <memory>

#include "content/envelope.h"
#include "content/scene_loader.h"
#include "data/archive.h"
#include "tools/inspect.h"
#include "tools/json_writer.h"
#include "tools/one_file_archive.h"

namespace zarvo::tools {
namespace {

// Kind and index of a parent reference as the loader resolved it; a bone parent also names the
// bone within its item.
void parent_members(JsonWriter& j, uint32_t ref, uint8_t kind) {
  // Adds members to the object the caller has open, so it must run between that object's open and
  // close.
  j.key("parent_kind");
  j.integer(kind);
  j.key("parent_index");
  // Without a parent there is no index to give, and null keeps this apart from a parent at index
  // 0.
  if (kind == content::PARENT_NONE) {
    j.null();
  } else if (kind == content::PARENT_BONE) {
    // For example, 0x40020001 gives parent_index 1 from the low 16 bits and parent_bone 2 from the
    // 12 bits above them.
    j.integer(ref & 0xffffu);
    j.key("parent_bone");
    j.integer((ref >> 16) & 0xfffu);
  } else {
    // The mask drops the top 4 bits and keeps the index: 0x10000003 gives 3.
    j.integer(ref & 0x0fffffffu);
  }
}

}  // namespace

std::string inspect_scene_json(const std::string& path, const std::vector<uint8_t>& bytes) {
  OneFileArchive archive(path, bytes);
  auto scene = std::make_unique<content::Scene>();
  // The copy is cut to leave the last byte of the name alone and adds no terminator itself, so the
  // name relies on the scene starting out zeroed.
  archive.entry.copy(scene->name, sizeof scene->name - 1);
  content::scene_load(*scene, archive.entry.c_str());
  // Must come after the load and before the items are written, because parent_members reads the
  // resolved kind and reference.
  content::scene_resolve_parents(*scene);
  const content::Scene& s = *scene;

  JsonWriter j;
  j.open('{');
  j.key("file");
  j.text(path);
  j.key("items");
  j.open('[');
  for (const content::SceneItem& item : s.items) {
    j.open('{');
    j.key("name");
    j.text(item.name);
    j.key("null");
    j.boolean(item.is_null != 0);
    j.key("bones");
    j.integer(item.bone_count);
    parent_members(j, item.parent_ref, item.parent_kind);
    j.close('}');
  }
  j.close(']');
  j.key("lights");
  j.open('[');
  for (int32_t i = 0; i < s.light_count; ++i) {
    const content::SceneLight& light = s.lights[i];
    j.open('{');
    j.key("type");
    j.integer(light.type);
    j.key("color");
    j.numbers(light.color, 3);
    j.key("intensity");
    // An animated intensity has no single value, so null stands in for the number as soon as the
    // envelope holds a key.
    if (light.intensity_envelope.key_count != 0) {
      j.null();
    } else {
      j.number(light.intensity);
    }
    j.close('}');
  }
  j.close(']');
  j.key("cameras");
  j.open('[');
  for (int32_t i = 0; i < s.camera_count; ++i) {
    const content::SceneCamera& camera = s.cameras[i];
    j.open('{');
    j.key("name");
    j.text(camera.name);
    j.key("zoom");
    // As with the light intensity, null means that the zoom is animated.
    if (camera.zoom_envelope.key_count != 0) {
      j.null();
    } else {
      j.number(camera.zoom);
    }
    j.key("depth_of_field");
    j.boolean(camera.depth_of_field != 0);
    j.close('}');
  }
  j.close(']');
  j.key("fog_type");
  j.integer(s.render.fog_type);
  j.key("fog_color");
  j.numbers(s.render.fog_color, 3);
  j.key("backdrop");
  j.numbers(s.backdrop_color, 3);
  j.close('}');
  return j.out;
}

std::string inspect_envelope_json(const std::string& path, const std::vector<uint8_t>& bytes,
                                  const std::vector<float>& times_seconds) {
  OneFileArchive archive(path, bytes);
  content::Envelope envelope;
  content::envelope_load_file(envelope, archive.entry.c_str());

  JsonWriter j;
  j.open('{');
  j.key("file");
  j.text(path);
  j.key("keys");
  j.integer(envelope.key_count);
  j.key("pre");
  j.integer(envelope.pre_behavior);
  j.key("post");
  j.integer(envelope.post_behavior);
  j.key("values");
  j.open('[');
  // Values follow the order of the requested times, one for each; a non-finite result becomes null
  // and so keeps its place. No times give an empty array.
  for (float t : times_seconds) j.number(content::envelope_evaluate(envelope, t));
  j.close(']');
  j.close('}');
  return j.out;
}

}  // namespace zarvo::tools
