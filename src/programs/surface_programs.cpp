/*
 * Turns loaded scene data into GL programs. For a surface, the scene's fog, shadow and lights, the
 * item's bones and the mesh's layers are gathered into one MaterialSetup, which a generator turns
 * into a program through the caches held by the context; the resulting name goes into the
 * surface's binding. The vertex and fragment paths build their setup with the same function, so
 * both programs of a surface describe the same material. Post-processing is handled per scene,
 * with its results written back to the scene.
 */
#include "programs/surface_programs.h"

#include <memory>

#include "content/mesh.h"
#include "programs/material_fragment_program.h"
#include "programs/material_vertex_program.h"
#include "programs/post_resources.h"
#include "programs/program_cache.h"

namespace zarvo::programs {

namespace {

ProgramCaches& caches(core::DemoContext& ctx) {
  if (!ctx.program_caches) ctx.program_caches = std::make_shared<ProgramCaches>();
  return *ctx.program_caches;
}

// The at() calls throw std::out_of_range for a bad index. Callers fetch the binding first, so
// their later unchecked scene.items[item] is already known to be in range.
content::SurfaceBinding& binding(content::Scene& scene, int32_t item, int32_t surface) {
  return scene.items.at(static_cast<size_t>(item)).surfaces.at(static_cast<size_t>(surface));
}

}  // namespace

MaterialSetup material_setup_for(const content::Scene& scene, const content::SceneItem& item,
                                 const content::SurfaceMesh& mesh) {
  MaterialSetup setup;
  setup.fog = scene.render.fog_type != 0;
  setup.shadow_enabled = scene.render.shadow_enabled != 0;
  setup.shadow_mode = scene.render.shadow_mode;
  setup.light_count = scene.light_count;
  for (int i = 0; i < scene.light_count && i < content::kMaxLights; ++i) {
    setup.light_types[static_cast<size_t>(i)] = scene.lights[i].type;
  }
  // Any non-zero bone count selects the skinned variant.
  setup.skinned = item.bone_count != 0;
  setup.layer_count = mesh.layer_count;
  for (int j = 0; j < mesh.layer_count && j < content::kMaxLayers; ++j) {
    setup.layer_flags[static_cast<size_t>(j)] = mesh.layer_flags[j];
  }
  setup.specularity = mesh.specularity;
  setup.glow = mesh.glow;
  setup.bump_layer = mesh.bump_layer;
  return setup;
}

void surface_vertex_program(core::DemoContext& ctx, content::Scene& scene, int32_t item,
                            int32_t surface) {
  content::SurfaceBinding& b = binding(scene, item, surface);
  const MaterialSetup setup =
      material_setup_for(scene, scene.items[static_cast<size_t>(item)], *b.mesh);
  // The binding's mesh must be set before this point, as the setup above is read through it.
  b.vertex_program = material_vertex_program(caches(ctx).vertex, setup);
}

void surface_fragment_program(core::DemoContext& ctx, content::Scene& scene, int32_t item,
                              int32_t surface) {
  content::SurfaceBinding& b = binding(scene, item, surface);
  const MaterialSetup setup =
      material_setup_for(scene, scene.items[static_cast<size_t>(item)], *b.mesh);
  b.fragment_program =
      material_fragment_program(caches(ctx).fragment, setup, fragment_dialect(*ctx.caps));
}

void scene_post_resources_build(core::DemoContext& ctx, content::Scene& scene) {
  if (!ctx.post) ctx.post = std::make_shared<PostResources>();
  ScenePost post;
  post.color_ops = !scene.render.color_ops.empty();
  post.glow_mode = scene.render.glow_mode;
  for (int i = 0; i < scene.camera_count; ++i) {
    // One camera with depth of field is enough to request it for the whole scene.
    if (scene.cameras[i].depth_of_field) post.depth_of_field = true;
  }
  // Goes in with the scene's present name and is copied back after the build, so it must be set
  // before the call.
  post.color_program = scene.render.color_program;
  post_resources_build(*ctx.post, post, ctx, fragment_dialect(*ctx.caps));
  scene.render.post_width = post.post_width;
  scene.render.post_height = post.post_height;
  scene.render.color_program = post.color_program;
}

}  // namespace zarvo::programs
