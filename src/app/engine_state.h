// The engine state behind loading: OpenGL state, the shared tables and caches, the depth programs,
// and the hooks through which scenes are loaded with their objects and programs. Set up once, when
// the main window's context exists; used while loading.
#pragma once

#include <memory>

#include "content/mesh_builder.h"
#include "content/scene.h"
#include "content/scene_loader.h"
#include "core/demo_context.h"

namespace zarvo::app {

struct EngineState {
  content::SceneHooks scene_hooks;  // object building and material programs
  std::unique_ptr<content::MeshBuildContext> mesh;
};

// Empties the texture and object tables and the program caches, prepares every scene record and
// the OpenGL state, builds the depth programs and the scene hooks, and starts the timeline. The
// context must be current; `ctx` must outlive `state`'s use.
void gl_state_init(core::DemoContext& ctx, EngineState& state);

// Installs the hooks through which the data modules reach GL: the clear of a frame that shows
// nothing, the deletions of the release points (textures, object buffers, programs), and the
// clip script's loads and resources. `ctx`
// must outlive the hooks; they run with the main context current.
void gl_hooks_install(core::DemoContext& ctx);

// Loads one scene of the demo script: its settings row, the scene file with its objects and
// material programs, its parent links and its post-processing resources.
void engine_load_scene(core::DemoContext& ctx, EngineState& state, content::Scene& scene,
                       const char* path);

// What a release point deletes (the hooks `release_texture` and `release_object_buffers`): the
// first texture of texture-table entry `index`; the vertex and index buffers of every surface of
// loaded object `index`. Deleted names become 0, so a second release deletes nothing.
void engine_release_texture(core::DemoContext& ctx, int32_t index);
void engine_release_object_buffers(core::DemoContext& ctx, int32_t index);

}  // namespace zarvo::app
