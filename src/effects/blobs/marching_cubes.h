// Marching cubes over the metaball grid: the standard edge and triangle tables (built here, at
// compile time) and the polygonisation of one iso-level into triangles with interpolated
// normals. Pure: no GL, no allocation; the triangles go to a caller's fixed buffer in batches.
// Per frame.
#pragma once

#include <array>
#include <cstdint>

#include "effects/blobs/metaball_grid.h"

namespace zarvo::effects {

// A cell's eight corners, as offsets from its lowest-index point: base, base + 1 (z), base + 42,
// base + 41, base + 1681 (x), base + 1682, base + 1723, base + 1722. Corner k is below the level
// when bit k of the cell's case is set.
constexpr std::array<int, 8> kCellCorners = {0, 1, 42, 41, 1681, 1682, 1723, 1722};

// Edge k joins corners (0,1), (1,2), (2,3), (3,0), (4,5), (5,6), (6,7), (7,4), (0,4), (1,5),
// (2,6), (3,7).
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

constexpr int kMaxCellTriangles = 5;

// The cut edges of every case: bit k set when edge k joins a corner below the level and one at
// or above it.
extern const std::array<uint16_t, 256> kEdgeTable;

// The triangles of every case as edge numbers, three per triangle, -1 after the last. Listed the
// standard way round: (a, b, c) turns right-handed towards the corners below the level, in the
// corner frame where corners 1, 3 and 4 lie one step from corner 0 along the first, second and
// third axis. Ambiguous faces (two diagonal corners below, two above) keep the two corners below
// apart, so neighbouring cells always agree on their shared face and the surface has no holes;
// the diagonals that split a cell's polygons cross the cell, never lie in a face, so every edge
// of the surface belongs to exactly two triangles.
extern const std::array<std::array<int8_t, 3 * kMaxCellTriangles + 1>, 256> kTriangleTable;

struct MeshVertex {
  float position[3];
  float normal[3];  // the interpolated field gradient, not normalised
};

// Where polygonisation puts its triangles: `vertices` has room for 3 x `capacity` vertices; when
// it is full, and at the end, `flush` gets the `count` triangles gathered and `count` restarts
// at 0.
struct TriangleBatch {
  MeshVertex* vertices = nullptr;
  int capacity = 0;  // triangles, at least 1
  int count = 0;
  void (*flush)(void* user, const MeshVertex* vertices, int triangles) = nullptr;
  void* user = nullptr;
};

// Polygonises the `iso` level of the grid over its 40^3 cells. A cut edge from corner a to b (a
// the lower grid index) gets f = (iso - value_a) / (value_b - value_a), and both its position and
// normal are interpolated by f, so the cells that share an edge give it the same vertex bit for
// bit. Each table triangle (a, b, c) is emitted as (a, c, b): the grid's corner frame is the
// table's mirrored, so the emitted triangles turn right-handed away from the values below the
// level (outwards from the balls). Returns the number of triangles emitted.
int marching_cubes(const MetaballGrid& grid, float iso, TriangleBatch& batch);

}  // namespace zarvo::effects
