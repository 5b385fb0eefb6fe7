// The LightWave scene loader: a token scanner over the scene text that looks for its keywords in
// the order LightWave writes them and skips every other word. Load time only.
#include "content/scene_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/error.h"
#include "data/archive.h"

namespace zarvo::content {
namespace {

constexpr int kWordSize = 1024;

std::string quoted(const char* keyword) {
  return std::string("\"") + keyword + "\"";
}

class Scanner {
 public:
  explicit Scanner(data::VirtualFile vf) : vf_(vf) {}

  const char* word() const { return word_; }
  bool is(const char* keyword) const { return std::strcmp(word_, keyword) == 0; }
  [[noreturn]] void fail(const std::string& problem) const {
    throw core::DemoError(vf_->name, problem);
  }

  // Reads the next word; `wanted` names what the reader was looking for when the file ends.
  void next(const char* wanted) {
    if (!data::vfile_scan_word(vf_, word_, sizeof word_)) {
      fail("the file ends before " + quoted(wanted));
    }
  }
  // The current word is tested first.
  void scan_to(const char* keyword) {
    while (!is(keyword)) next(keyword);
  }
  // Numbers that do not parse leave the destination as it was; the file ending does not.
  void number(const char* format, void* out, const char* keyword) {
    if (data::vfile_scan(vf_, format, out) == EOF) {
      fail("the file ends inside the values of " + quoted(keyword));
    }
  }
  void floats(float* out, int count, const char* keyword) {
    for (int i = 0; i < count; ++i) number("%f", &out[i], keyword);
  }
  int32_t integer(const char* keyword) {
    int32_t v = 0;
    number("%d", &v, keyword);
    return v;
  }
  uint32_t reference(const char* keyword) {
    unsigned int v = 0;
    number("%8X", &v, keyword);
    return v;
  }
  // A number written as a word, converted the way text-to-float conversion does: garbage reads 0.
  float word_value() const { return std::strtof(word_, nullptr); }
  void envelopes(Envelope* first, int count) {
    envelope_read(first, count, vf_);
    std::strcpy(word_, "}");  // envelope_read stops just after a block's "}"
  }
  // Reads the next word into a name field of `size` bytes.
  void name(char* out, size_t size, const char* keyword) {
    next(keyword);
    if (std::strlen(word_) >= size) {
      fail("the name after " + quoted(keyword) + " is longer than " + std::to_string(size - 1) +
           " characters");
    }
    std::strcpy(out, word_);
  }

 private:
  data::VirtualFile vf_;
  char word_[kWordSize] = {};
};

// A value that may be animated: "(envelope)" and a block, or a number.
void animated_value(Scanner& s, float& value, Envelope& envelope) {
  if (s.is("(envelope)")) {
    s.envelopes(&envelope, 1);
  } else {
    value = s.word_value();
    envelope = Envelope{};
  }
}

void read_bone(Scanner& s, Scene& scene, SceneItem& item, const SceneHooks& hooks) {
  if (item.bone_count >= kMaxBones) {
    s.fail("item " + std::to_string(scene.item_count) + " has more than " +
           std::to_string(kMaxBones) + " bones at \"AddBone\"");
  }
  // The room for every bone is made at once, so bone addresses never move.
  if (item.bones.capacity() == 0) item.bones.reserve(kMaxBones);
  SceneBone& bone = item.bones.emplace_back();
  s.scan_to("BoneRestPosition");
  s.floats(bone.rest_position, 3, "BoneRestPosition");
  s.next("BoneRestDirection");
  s.floats(bone.rest_direction, 3, "BoneRestDirection");
  s.next("BoneRestLength");
  s.floats(&bone.rest_length, 1, "BoneRestLength");
  s.next("BoneWeightMapName");
  s.next("BoneWeightMapName");
  bone.weight_map = hooks.weight_map_index ? hooks.weight_map_index(item, s.word()) : -1;
  s.scan_to("BoneMotion");
  s.envelopes(bone.motion, 9);
  s.scan_to("ParentItem");
  bone.parent_ref = s.reference("ParentItem");
  ++item.bone_count;
}

void attach_object(Scene& scene, SceneItem& item, const SceneHooks& hooks) {
  item.object_index = -1;
  const int32_t found = hooks.find_object ? hooks.find_object(item.name) : -1;
  if (found >= 0) {
    item.object_index = found;
    if (hooks.share_object) hooks.share_object(item, found);
  } else if (hooks.object_build) {
    item.object_index = hooks.object_build(scene, scene.item_count);
  }
}

void read_items(Scanner& s, Scene& scene, int32_t version, const SceneHooks& hooks) {
  while (s.is("LoadObjectLayer") || s.is("AddNullObject")) {
    if (scene.item_count >= kMaxSceneItems) {
      s.fail("more than " + std::to_string(kMaxSceneItems) + " items at " + quoted(s.word()));
    }
    SceneItem& item = scene.items[size_t(scene.item_count)];
    if (s.is("LoadObjectLayer")) {
      s.next("LoadObjectLayer");                    // the layer number
      if (version >= 4) s.next("LoadObjectLayer");  // the item id
      s.name(item.name, sizeof item.name, "LoadObjectLayer");
      attach_object(scene, item, hooks);
      s.envelopes(item.motion, 9);
      while (!s.is("ShadowOptions")) {
        if (s.is("AddBone")) {
          read_bone(s, scene, item, hooks);
        } else if (s.is("PivotPosition")) {
          s.floats(item.pivot, 3, "PivotPosition");
        } else if (s.is("ParentItem")) {
          item.parent_ref = s.reference("ParentItem");
        }
        s.next("ShadowOptions");
      }
      item.is_null = 0;
    } else {
      if (version >= 4) s.next("AddNullObject");  // the item id
      s.name(item.name, sizeof item.name, "AddNullObject");
      item.object_index = -1;
      s.envelopes(item.motion, 9);
      s.next("ShadowOptions");
      // A null's "PivotPosition" is not read: its pivot stays 0.
      while (!s.is("ShadowOptions")) {
        if (s.is("ParentItem")) item.parent_ref = s.reference("ParentItem");
        s.next("ShadowOptions");
      }
      item.is_null = 1;
    }
    ++scene.item_count;
    s.next("ShadowOptions");  // its value
    s.next("LoadObjectLayer");
  }
}

void read_lights(Scanner& s, Scene& scene) {
  // Every light starts with "AddLight"; reaching the first camera before one means the scene
  // has none, and the renderer needs at least one.
  while (!s.is("AddLight") && !s.is("AddCamera")) s.next("AddLight");
  if (s.is("AddCamera")) {
    s.fail("the scene has no light: no \"AddLight\" before the first \"AddCamera\"");
  }
  for (;;) {
    if (scene.light_count >= kMaxLights) {
      s.fail("more than " + std::to_string(kMaxLights) + " lights at \"AddLight\"");
    }
    SceneLight& light = scene.lights[scene.light_count];
    light = SceneLight{};
    s.envelopes(light.motion, 9);
    while (!s.is("LightColor")) {
      if (s.is("ParentItem")) {
        light.parent_ref = s.reference("ParentItem");
      } else if (s.is("PivotPosition")) {
        float ignored[3];
        s.floats(ignored, 3, "PivotPosition");
      }
      s.next("LightColor");
    }
    s.floats(light.color, 3, "LightColor");
    light.color[3] = 1.0f;
    do {
      s.next("LightIntensity");
    } while (!s.is("LightIntensity"));
    s.next("LightIntensity");
    animated_value(s, light.intensity, light.intensity_envelope);
    s.scan_to("LightType");
    light.type = s.integer("LightType");
    s.next("ShadowType");
    if (s.is("LightFalloffType")) {
      light.falloff_type = s.integer("LightFalloffType");
      s.next("LightRange");
      s.scan_to("LightRange");
      s.floats(&light.range, 1, "LightRange");
    }
    if (light.type == 2) {
      s.scan_to("LightConeAngle");
      s.floats(&light.cone_angle, 1, "LightConeAngle");
      s.scan_to("LightEdgeAngle");
      s.floats(&light.edge_angle, 1, "LightEdgeAngle");
    }
    ++scene.light_count;
    s.scan_to("ShadowType");
    s.next("ShadowType");  // its value
    s.next("AddCamera");
    // LightWave 6 and later write more lines after "ShadowType"; the next light or the first
    // camera still starts with its own keyword.
    while (!s.is("AddCamera") && !s.is("AddLight")) s.next("AddCamera");
    if (s.is("AddCamera")) return;
  }
}

void read_cameras(Scanner& s, Scene& scene) {
  for (;;) {
    if (scene.camera_count >= kMaxCameras) {
      s.fail("more than " + std::to_string(kMaxCameras) + " cameras at \"AddCamera\"");
    }
    SceneCamera& camera = scene.cameras[scene.camera_count];
    s.scan_to("CameraName");
    s.name(camera.name, sizeof camera.name, "CameraName");
    s.scan_to("CameraMotion");
    s.next("CameraMotion");  // "NumChannels"
    s.next("CameraMotion");  // its count
    s.envelopes(camera.motion, 6);
    s.scan_to("ZoomFactor");
    s.next("ZoomFactor");
    animated_value(s, camera.zoom, camera.zoom_envelope);
    s.scan_to("FieldRendering");
    s.next("FieldRendering");  // its value
    s.next("BackdropColor");
    ++scene.camera_count;
    camera.depth_of_field = 0;
    camera.focal_distance_envelope.reset();
    camera.lens_fstop_envelope.reset();
    // The flag means the line is there, whatever its value.
    if (s.is("DepthOfField")) {
      camera.depth_of_field = 1;
      s.next("DepthOfField");   // its value
      s.next("FocalDistance");  // the keyword
      s.next("FocalDistance");  // its value
      if (s.is("(envelope)")) {
        camera.focal_distance_envelope = std::make_shared<Envelope>();
        s.envelopes(camera.focal_distance_envelope.get(), 1);
      } else {
        camera.focal_distance = s.word_value();
      }
      s.next("LensFStop");
      s.next("LensFStop");
      if (s.is("(envelope)")) {
        camera.lens_fstop = 0;
        camera.lens_fstop_envelope = std::make_shared<Envelope>();
        s.envelopes(camera.lens_fstop_envelope.get(), 1);
      } else {
        camera.lens_fstop = s.word_value();
      }
      s.next("BackdropColor");
    }
    // As for lights, later versions write more lines before the next camera.
    while (!s.is("AddCamera") && !s.is("BackdropColor")) s.next("BackdropColor");
    if (!s.is("AddCamera")) return;
  }
}

// The record a parent reference points at, with its kind; null and PARENT_NONE for a kind the
// record cannot have. Throws naming `file` when the index is out of range.
std::pair<void*, uint8_t> parent_target(Scene& scene, uint32_t ref, bool of_bone,
                                        const std::string& file) {
  const uint8_t kind = uint8_t(ref >> 28);
  const uint32_t index = ref & 0x0fffffffu;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", ref);
  auto out_of_range = [&](const char* what, int32_t count) {
    throw core::DemoError(file, std::string("\"ParentItem\" ") + text + " names " + what + " " +
                                    std::to_string(index & (kind == PARENT_BONE ? 0xffffu : ~0u)) +
                                    ", but the scene has " + std::to_string(count));
  };
  if (of_bone && kind != PARENT_ITEM && kind != PARENT_BONE) return {nullptr, PARENT_NONE};
  switch (kind) {
    case PARENT_ITEM:
      if (index >= uint32_t(scene.item_count)) out_of_range("item", scene.item_count);
      return {&scene.items[index], kind};
    case PARENT_LIGHT:
      if (index >= uint32_t(scene.light_count)) out_of_range("light", scene.light_count);
      return {&scene.lights[index], kind};
    case PARENT_CAMERA:
      if (index >= uint32_t(scene.camera_count)) out_of_range("camera", scene.camera_count);
      return {&scene.cameras[index], kind};
    case PARENT_BONE: {
      const uint32_t item = ref & 0xffffu;
      const uint32_t bone = (ref >> 16) & 0xfffu;
      if (item >= uint32_t(scene.item_count)) out_of_range("item", scene.item_count);
      SceneItem& owner = scene.items[item];
      if (bone >= uint32_t(owner.bone_count)) {
        throw core::DemoError(file, std::string("\"ParentItem\" ") + text + " names bone " +
                                        std::to_string(bone) + " of item " + std::to_string(item) +
                                        ", which has " + std::to_string(owner.bone_count));
      }
      return {&owner.bones[bone], kind};
    }
    default:
      return {nullptr, PARENT_NONE};
  }
}

template <typename Record>
void resolve(Scene& scene, Record& r, bool of_bone, const std::string& file) {
  if (r.parent_ref == 0) {
    r.parent = nullptr;
    r.parent_kind = PARENT_NONE;
    return;
  }
  const auto [target, kind] = parent_target(scene, r.parent_ref, of_bone, file);
  r.parent = target;
  r.parent_kind = kind;
}

void check_parents(Scene& scene, const std::string& file) {
  for (int32_t i = 0; i < scene.item_count; ++i) {
    SceneItem& item = scene.items[size_t(i)];
    if (item.parent_ref != 0) parent_target(scene, item.parent_ref, false, file);
    for (int32_t b = 0; b < item.bone_count; ++b) {
      const uint32_t ref = item.bones[size_t(b)].parent_ref;
      if (ref != 0) parent_target(scene, ref, true, file);
    }
  }
  for (int32_t i = 0; i < scene.light_count; ++i) {
    if (scene.lights[i].parent_ref != 0) {
      parent_target(scene, scene.lights[i].parent_ref, false, file);
    }
  }
}

}  // namespace

void scene_load(Scene& scene, const char* path, const SceneHooks& hooks) {
  data::VirtualFile vf = data::vfile_open(path, "r");
  Scanner s(vf);
  s.next("LoadObjectLayer");
  // Format 4 and later put an item id before each object path and null name.
  int32_t version = 3;
  if (s.is("LWSC")) {
    version = s.integer("LWSC");
    // Format 2 has another motion syntax and none of the keywords below.
    if (version < 3)
      s.fail("\"LWSC\" format " + std::to_string(version) + ": formats before 3 are not read");
    s.next("LoadObjectLayer");
  }
  while (!s.is("LoadObjectLayer") && !s.is("AddNullObject")) s.next("LoadObjectLayer");

  scene.item_count = 0;
  scene.light_count = 0;
  scene.camera_count = 0;
  scene.items.clear();
  scene.items.resize(kMaxSceneItems);
  read_items(s, scene, version, hooks);
  read_lights(s, scene);
  read_cameras(s, scene);

  s.scan_to("BackdropColor");
  s.floats(scene.backdrop_color, 3, "BackdropColor");
  s.scan_to("FogType");
  scene.render.fog_type = s.integer("FogType");
  if (scene.render.fog_type != 0) {
    // The distance and amount lines, and the "FogColor" keyword.
    for (int i = 0; i < 9; ++i) s.next("FogColor");
    s.floats(scene.render.fog_color, 3, "FogColor");
    scene.render.fog_color[3] = 1.0f;
  }

  for (int32_t i = 0; i < scene.item_count; ++i) {
    for (int32_t j = 0; j < scene.items[size_t(i)].surface_count; ++j) {
      if (hooks.material_vertex_program) hooks.material_vertex_program(scene, i, j);
      if (hooks.material_fragment_program) hooks.material_fragment_program(scene, i, j);
    }
  }
  scene.items.resize(size_t(scene.item_count));
  scene.items.shrink_to_fit();
  check_parents(scene, vf->name);
  data::vfile_rewind(vf);
}

void scene_resolve_parents(Scene& scene) {
  for (SceneItem& item : scene.items) resolve(scene, item, false, scene.name);
  for (int32_t i = 0; i < scene.light_count; ++i)
    resolve(scene, scene.lights[i], false, scene.name);
  size_t links = scene.items.size();
  for (SceneItem& item : scene.items) {
    for (int32_t b = 0; b < item.bone_count; ++b) {
      resolve(scene, item.bones[size_t(b)], true, scene.name);
    }
    links += static_cast<size_t>(item.bone_count);
  }
  // The renderer walks parent chains every frame: a loop would never end, so refuse it here. A
  // chain longer than the number of items and bones must come back to where it has been.
  auto check = [&](const void* parent, uint8_t kind, const char* what) {
    for (size_t steps = 0; parent != nullptr; ++steps) {
      if (steps > links) throw core::DemoError(scene.name, std::string("parent loop at ") + what);
      if (kind == PARENT_ITEM) {
        const auto* p = static_cast<const SceneItem*>(parent);
        parent = p->parent;
        kind = p->parent_kind;
      } else if (kind == PARENT_BONE) {
        const auto* p = static_cast<const SceneBone*>(parent);
        parent = p->parent;
        kind = p->parent_kind;
      } else {
        break;
      }
    }
  };
  for (const SceneItem& item : scene.items) {
    check(item.parent, item.parent_kind, item.name);
    for (int32_t b = 0; b < item.bone_count; ++b) {
      const SceneBone& bone = item.bones[size_t(b)];
      check(bone.parent, bone.parent_kind, item.name);
    }
  }
}

}  // namespace zarvo::content
