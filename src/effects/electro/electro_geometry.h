// Electro geometry: the surfaces of complex functions and closed formulas, and the ribbons that
// trail along a null's path, as vertex arrays recomputed from the time; and the triangle lists
// that join them. Pure logic, no GL and no allocation: the routines run every frame, the index
// lists once at load.
#pragma once

#include <cstdint>
#include <span>

#include "content/effect_slot.h"

namespace zarvo::effects::electro {

// One vertex of every electro array, 32 bytes.
struct ElectroVertex {
  float position[3];
  float turbulence_coord[3];  // (s, t, r) in the 3D turbulence texture
  float glow_coord[2];        // s: signed distance across the glowing band; t: feeds its fade
};
static_assert(sizeof(ElectroVertex) == 32);

constexpr int kGridSide = 40;  // a surface is 40 rows (u) of 40 vertices (v)
constexpr int kGridVertices = kGridSide * kGridSide;
constexpr int kGridIndices = (kGridSide - 1) * (kGridSide - 1) * 6;  // 9126
constexpr int kRibbonSamples = 190;                                  // three vertices each
constexpr int kRibbonVertices = kRibbonSamples * 3;
constexpr int kRibbonIndices = (kRibbonSamples - 1) * 2 * 6;  // 2268

// A geometry routine: fills its array for the slot at scene time `time_ms` and returns it. The
// array is the routine's own, shared by every slot using the routine and overwritten by the next
// call, so a caller uploads it before calling again. `camera` is the current camera's position
// (x, y, z) for this frame, or null when there is none; only the ribbon reads it.
//
// The surfaces read the reverse flag param[7] (the pattern runs backwards at a third of the speed;
// the blob and the ring stop rippling) and the ranges param[20..23] (u0, du, v0, dv); the ribbon
// reads param[7], param[20] (start time, s) and param[21] (time span, s) and the position
// channels.
using ElectroRoutine = const ElectroVertex* (*)(const content::EffectInstance& slot,
                                                int32_t time_ms, const float* camera);

// Rippling unit sphere (u longitude, v latitude).
const ElectroVertex* grid_blob(const content::EffectInstance& slot, int32_t time_ms,
                               const float* camera);
// e^(v + i(u + T)); the complex value spans the horizontal plane (x real, z imaginary), the
// height is 0.3 sin(20T + v) cos(20T + u), in these five.
const ElectroVertex* grid_exp(const content::EffectInstance& slot, int32_t time_ms,
                              const float* camera);
// cos((10T + v) + iu).
const ElectroVertex* grid_cos(const content::EffectInstance& slot, int32_t time_ms,
                              const float* camera);
// sin((10T + v) + iu).
const ElectroVertex* grid_sin(const content::EffectInstance& slot, int32_t time_ms,
                              const float* camera);
// tan((u + T) + iv).
const ElectroVertex* grid_tan(const content::EffectInstance& slot, int32_t time_ms,
                              const float* camera);
// cot((u + T) + iv); its pole band is left out of its triangle list (grid_indices).
const ElectroVertex* grid_cot(const content::EffectInstance& slot, int32_t time_ms,
                              const float* camera);
// Twisted ring.
const ElectroVertex* grid_ring(const content::EffectInstance& slot, int32_t time_ms,
                               const float* camera);
// 190 samples of the null's path from param[20] s on, over param[21] s, each a left, centre and
// right vertex across the path, facing the camera. Reseeds the demo random generator with 0.
const ElectroVertex* ribbon_path(const content::EffectInstance& slot, int32_t time_ms,
                                 const float* camera);

// The surface triangle list: for row j and column k (0 to 38), a = 40j + k, the triangles
// (a, a+1, a+41) and (a+41, a+40, a). With `pole_gap` (the cotangent) the quads of columns 18 to
// 21 become degenerate triangles at vertex 40j.
void grid_indices(std::span<uint16_t, kGridIndices> out, bool pole_gap);

// The ribbon triangle list: for sample h (0 to 188) and half l (0 left, 1 right), t = 3h + l,
// the triangles (t, t+1, t+4) and (t+4, t+3, t).
void ribbon_indices(std::span<uint16_t, kRibbonIndices> out);

}  // namespace zarvo::effects::electro
