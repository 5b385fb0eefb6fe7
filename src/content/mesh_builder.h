// Mesh building with GL: turns an object file into a loaded-object table entry with per-surface
// vertex and index buffers and one display list per animation frame, and gives the scene loader
// its object hooks. Load time only, with the OpenGL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "content/mesh.h"
#include "content/scene.h"
#include "content/scene_loader.h"
#include "content/texture.h"

namespace zarvo::content {

// What object building reads and writes besides the item: the two shared tables, the texture
// settings of the setup dialog, the depth programs and the number of texture units to reset.
struct MeshBuildContext {
  ObjectTable& objects;
  TextureTable& textures;
  TextureSettings settings;
  MeshPrograms programs;
  int32_t texture_units = 0;
};

// Index of the first loaded object named exactly `path`, or -1.
int32_t object_find(const ObjectTable& table, const char* path);

// Gives `item` loaded object `index`: `object`, `surface_count` and new bindings whose meshes are
// the object's, in surface order.
void object_share(ObjectTable& table, SceneItem& item, int32_t index);

// Position of `name` among the weight-map names of `item`'s object, or -1.
int32_t object_weight_map_index(const SceneItem& item, const char* name);

// Reads the object named by `item.name`, loads its clips into the texture table, builds its
// meshes, display lists and buffers, appends it to the table and fills the item's `object`,
// `surfaces` and `surface_count`. Returns the new entry's index; every texture unit is back in
// its default state afterwards and no buffer is left bound. Throws core::DemoError naming the
// object when the table already holds kMaxLoadedObjects, and passes on what the reader,
// object_geometry and the texture loader throw; the loaded-object table is unchanged then.
int32_t object_build(MeshBuildContext& ctx, SceneItem& item);

// The scene loader's object hooks over `ctx`, which must outlive their use.
void object_hooks_install(SceneHooks& hooks, MeshBuildContext& ctx);

}  // namespace zarvo::content
