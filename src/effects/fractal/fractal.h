// The fractal volume effects ("4DFractal", "Small_4DFractal_1", "Small_4DFractal_2", "3DBrain"):
// a quaternion Julia volume computed once per volume routine into a 3D texture, drawn in the
// object pass (kind 2) at the null item as a stack of camera-facing slices whose texture
// coordinates cut through the volume, with a threshold program and additive blending. Setup at
// load time, frame per frame.
#pragma once

#include <cstdint>

#include "effects/effect_family.h"
#include "effects/fractal/julia_volume.h"

namespace zarvo::effects {

extern const EffectFamily kFractalFamily;

// A volume routine (the slot's `variant`): binds the routine's process-wide 3D texture with 3D
// texturing enabled on the active unit, computing the volume of edge `param[1]` and uploading it
// first when the routine has none yet, and stores the name in `param[0]`.
using VolumeRoutine = void(content::EffectInstance& slot);
VolumeRoutine volume_fractal, volume_small_1, volume_small_2, volume_brain;

// What a volume routine computes: its iteration count and Julia constant.
struct VolumeRecipe {
  int iterations;
  JuliaConstant constant;
};
VolumeRecipe volume_recipe(VolumeRoutine* routine);

// Slice quad: 25 vertices on a 5 x 5 grid from -0.5 to 0.5 at z = -0.5 (row x 5 + column), and the
// 16 quads of four indices over it.
constexpr int kSliceVertices = 25;
constexpr int kSliceIndices = 64;
struct SliceQuad {
  float vertices[kSliceVertices * 3];
  uint16_t indices[kSliceIndices];
};
SliceQuad slice_quad();

// The depth of slice i of m in the volume's own space (before its matrix): -0.5 for the first,
// 0.5 for the last. A single slice (which no row has) sits at 0.
float slice_depth(int i, int m);

// The texture coordinates a slice vertex (x, y, -0.5) of slice i of m samples, the volume matrix
// `volume` (column-major) applied to (x, y, slice_depth). The same product the texture matrix and
// the vertex program form on the graphics card.
void slice_texcoord(const float volume[16], float x, float y, int i, int m, float out[3]);

// The camera-facing rotation Q of the frame from the projection matrix (column-major): the rows of
// its 3 x 3 part normalised and transposed, the rest of the identity.
void facing_rotation(const float projection[16], float out[16]);

// Deletes the routines' volumes and the shared programs and forgets them, so that the next setup
// makes them anew (tests; the names otherwise live as long as the process).
void fractal_shared_release();

}  // namespace zarvo::effects
