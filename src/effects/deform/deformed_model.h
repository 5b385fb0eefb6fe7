// The private model of a deforming effect (the fish of a swarm, a wave object): its own copy of a
// LightWave object with one deforming program pair per surface, made at set-up, and the drawing
// of one surface from the object's buffers as the object pass draws an unskinned surface. The
// effect sets the deformation's locals between `begin` and `draw`. Per frame, in the object pass.
#pragma once

#include <cstdint>

#include "content/mesh.h"
#include "content/scene.h"
#include "core/demo_context.h"
#include "programs/deforming_programs.h"

namespace zarvo::effects {

// Loads `file` anew into `model` (a new loaded-object entry, even when another item shows the
// same file) and generates the vertex program of `deformation` and its fragment program (spine or
// wave) for every surface, in the surface bindings. Throws core::DemoError as the object loader
// and the program assembly do, and when the scene has no engine record.
void deformed_model_load(content::Scene& scene, const char* file, programs::Deformation deformation,
                         content::SceneItem& model);

// From the clean state: the surface's display list (the frame of its animated images at
// `time_ms`), its two programs enabled and bound, its vertex arrays on. Leaves the vertex program
// bound for the effect's locals.
void deformed_surface_begin(const core::DemoContext& ctx, const content::LoadedObject& object,
                            const content::SurfaceBinding& binding, int32_t time_ms);

// One indexed draw of the surface's triangles.
void deformed_surface_draw(const content::SurfaceMesh& mesh);

// Arrays, programs, textures and blending off again: the clean state.
void deformed_surface_end(const core::DemoContext& ctx, const content::LoadedObject& object,
                          const content::SurfaceMesh& mesh);

}  // namespace zarvo::effects
