// The LightWave scene loader: reads one ".lws" scene file from the archive into a Scene record,
// then links its parent references. Load time only.
#pragma once

#include <cstdint>
#include <functional>

#include "content/scene.h"

namespace zarvo::content {

// What the loader asks of the modules built on it: mesh building for objects, the generators for
// material programs. An unset hook does nothing: an item then has no object (`object_index` -1)
// and no surface bindings, a bone no weight map, a binding no programs.
struct SceneHooks {
  // Index of `path` in the loaded-object table (exact comparison), or -1.
  std::function<int32_t(const char* path)> find_object;
  // Gives `item` table entry `index`: `object`, `surface_count` and new bindings whose meshes are
  // the entry's.
  std::function<void(SceneItem& item, int32_t index)> share_object;
  // Loads and builds the object named by item `item` of `scene`, fills its `object`, `surfaces`
  // and `surface_count`, appends the table entry and returns its index.
  std::function<int32_t(Scene& scene, int32_t item)> object_build;
  // Position of `name` among the weight-map names of `item`'s object, or -1.
  std::function<int32_t(const SceneItem& item, const char* name)> weight_map_index;
  // The programs of surface `surface` of item `item`; each stores its program name in the binding.
  std::function<void(Scene& scene, int32_t item, int32_t surface)> material_vertex_program;
  std::function<void(Scene& scene, int32_t item, int32_t surface)> material_fragment_program;
};

// Reads the scene file at archive path `path` into `scene`, whose name and render settings are
// already set; parent references are checked but left unresolved. Scenes of format 3 and of the
// later formats (an item id after "LoadObjectLayer" N, "AddNullObject", "AddLight" ...) load.
// Throws core::DemoError naming the file and the keyword when the file ends before a keyword it
// needs, when a limit (256 items, 50 bones per item, 8 lights, 8 cameras, 127-character names) is
// passed, or when a parent reference points past the items, lights, cameras or bones it names.
void scene_load(Scene& scene, const char* path, const SceneHooks& hooks = {});

// Turns every parent reference of the items, lights and bones into a pointer and sets its
// `parent_kind`. A kind the format does not have (bones: other than item and bone) leaves the
// record without a parent (`parent` null, `parent_kind` PARENT_NONE, `parent_ref` as read).
// Throws core::DemoError naming the scene when a reference is out of range.
void scene_resolve_parents(Scene& scene);

}  // namespace zarvo::content
