// The programs of loaded scenes: each surface of each item gets its material vertex and fragment
// programs from the caches, and each scene its post-processing resources. Load time only.
#pragma once

#include <cstdint>

#include "content/scene.h"
#include "core/demo_context.h"
#include "programs/material_setup.h"

namespace zarvo::programs {

// What the generators need to know of surface `surface` of `item` in `scene`.
MaterialSetup material_setup_for(const content::Scene& scene, const content::SceneItem& item,
                                 const content::SurfaceMesh& mesh);

// Stores the surface's vertex (or fragment) program in its binding. The caches of `ctx` are made
// on first use.
void surface_vertex_program(core::DemoContext& ctx, content::Scene& scene, int32_t item,
                            int32_t surface);
void surface_fragment_program(core::DemoContext& ctx, content::Scene& scene, int32_t item,
                              int32_t surface);

// The scene's post-processing textures and programs, made when it needs one that does not exist
// yet; sets the scene's `post_width`, `post_height` and `color_program`.
void scene_post_resources_build(core::DemoContext& ctx, content::Scene& scene);

}  // namespace zarvo::programs
