// Marching cubes: the tables, derived at compile time from the cube's faces, and the
// polygonisation of the grid.
#include "effects/blobs/marching_cubes.h"

#include <algorithm>
#include <stdexcept>

namespace zarvo::effects {

namespace {

// ---- The tables ----
//
// In the table's corner frame corner k sits at kCorner2[k] / 2: corners 1, 3 and 4 are one step
// from corner 0 along the first, second and third axis. The grid's corner order (kCellCorners)
// puts z first and x third, the same corners mirrored.
constexpr int kCorner2[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};

// Each face: its corners in order round it, and its outward normal.
struct Face {
  int corner[4];
  int normal[3];
};
constexpr Face kFaces[6] = {
    {{0, 1, 2, 3}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}},  {{0, 1, 5, 4}, {0, -1, 0}},
    {{3, 2, 6, 7}, {0, 1, 0}},  {{0, 3, 7, 4}, {-1, 0, 0}}, {{1, 2, 6, 5}, {1, 0, 0}},
};

constexpr int edge_of(int a, int b) {
  for (int e = 0; e < 12; ++e) {
    if ((kEdgeCorners[e][0] == a && kEdgeCorners[e][1] == b) ||
        (kEdgeCorners[e][0] == b && kEdgeCorners[e][1] == a)) {
      return e;
    }
  }
  throw std::logic_error("no edge joins these corners");
}

// Twice the midpoint of edge e, component i.
constexpr int mid2(int e, int i) {
  return (kCorner2[kEdgeCorners[e][0]][i] + kCorner2[kEdgeCorners[e][1]][i]) / 2;
}

// Whether the face segment from edge p to edge q runs with `corner` (below the level) on its
// left, seen from outside the face: ((q - p) x (corner - p)) . normal > 0.
constexpr bool corner_on_left(int p, int q, int corner, const int normal[3]) {
  int d[3] = {}, w[3] = {};
  for (int i = 0; i < 3; ++i) {
    d[i] = mid2(q, i) - mid2(p, i);
    w[i] = 2 * kCorner2[corner][i] - 2 * mid2(p, i);  // 4x scale keeps everything integer
  }
  const int c[3] = {d[1] * w[2] - d[2] * w[1], d[2] * w[0] - d[0] * w[2],
                    d[0] * w[1] - d[1] * w[0]};
  return c[0] * normal[0] + c[1] * normal[1] + c[2] * normal[2] > 0;
}

// Whether edges a and b lie on one face of the cube.
constexpr bool share_face(int a, int b) {
  for (const Face& face : kFaces) {
    bool has_a = false, has_b = false;
    for (int k = 0; k < 4; ++k) {
      const int e = edge_of(face.corner[k], face.corner[(k + 1) % 4]);
      has_a = has_a || e == a;
      has_b = has_b || e == b;
    }
    if (has_a && has_b) return true;
  }
  return false;
}

struct Tables {
  std::array<uint16_t, 256> edges{};
  std::array<std::array<int8_t, 3 * kMaxCellTriangles + 1>, 256> triangles{};
};

// One case: the surface's boundary on each face is a set of segments between cut edges, each run
// with the face's corners below the level on its left; chained, they close into loops round the
// cell, and each loop is fanned into triangles. Going the same way round on every face makes
// the triangles of all loops face the corners below.
constexpr void build_case(int index, Tables& t) {
  auto below = [index](int corner) { return ((index >> corner) & 1) != 0; };
  uint16_t cut = 0;
  for (int e = 0; e < 12; ++e) {
    if (below(kEdgeCorners[e][0]) != below(kEdgeCorners[e][1])) cut |= uint16_t(1u << e);
  }
  t.edges[static_cast<size_t>(index)] = cut;

  int next[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  auto link = [&next](int p, int q) {
    if (next[p] != -1) throw std::logic_error("two segments leave one edge");
    next[p] = q;
  };
  for (const Face& face : kFaces) {
    int edge[4] = {}, cuts = 0;
    for (int k = 0; k < 4; ++k) {
      edge[k] = edge_of(face.corner[k], face.corner[(k + 1) % 4]);
      if ((cut >> edge[k]) & 1) ++cuts;
    }
    if (cuts == 4) {
      // Ambiguous: a segment round each corner below, which keeps the two apart.
      for (int k = 0; k < 4; ++k) {
        if (!below(face.corner[k])) continue;
        const int p = edge[(k + 3) % 4], q = edge[k];
        if (corner_on_left(p, q, face.corner[k], face.normal)) {
          link(p, q);
        } else {
          link(q, p);
        }
      }
    } else if (cuts == 2) {
      int p = -1, q = -1, corner = -1;
      for (int k = 0; k < 4; ++k) {
        if ((cut >> edge[k]) & 1) (p == -1 ? p : q) = edge[k];
        if (below(face.corner[k])) corner = face.corner[k];
      }
      if (corner_on_left(p, q, corner, face.normal)) {
        link(p, q);
      } else {
        link(q, p);
      }
    }
  }

  auto& out = t.triangles[static_cast<size_t>(index)];
  for (auto& v : out) v = -1;
  int written = 0;
  bool done[12] = {};
  for (int start = 0; start < 12; ++start) {
    if (next[start] == -1 || done[start]) continue;
    int loop[12] = {}, n = 0;
    for (int e = start; !done[e]; e = next[e]) {
      if (next[e] == -1) throw std::logic_error("an open face boundary");
      done[e] = true;
      loop[n++] = e;
    }
    // Fan from a vertex whose diagonals all cross the cell: a diagonal between two vertices of
    // one face would lie in that face, where the neighbouring cell may draw the same edge, and
    // four triangles would meet at it.
    int first = -1;
    for (int s = 0; s < n && first == -1; ++s) {
      bool inside = true;
      for (int i = 2; i + 1 < n; ++i) {
        if (share_face(loop[s], loop[(s + i) % n])) inside = false;
      }
      if (inside) first = s;
    }
    if (first == -1) throw std::logic_error("a loop with no fan through the cell");
    for (int i = 1; i + 1 < n; ++i) {
      if (written + 3 > 3 * kMaxCellTriangles) throw std::logic_error("more than five triangles");
      out[static_cast<size_t>(written++)] = static_cast<int8_t>(loop[first]);
      out[static_cast<size_t>(written++)] = static_cast<int8_t>(loop[(first + i) % n]);
      out[static_cast<size_t>(written++)] = static_cast<int8_t>(loop[(first + i + 1) % n]);
    }
  }
}

constexpr Tables build_tables() {
  Tables t;
  for (int index = 0; index < 256; ++index) build_case(index, t);
  return t;
}

constexpr Tables kTables = build_tables();

// ---- Polygonisation ----

// Per edge: the grid offsets of its two corners, lower index first, and the corners' positions
// relative to the cell's base point (z, y, x order of kCellCorners: +1 z, +41 y, +1681 x).
struct EdgeEnds {
  int from, to;  // grid offsets
  float from_pos[3], to_pos[3];
};

constexpr float corner_offset(int corner, int axis) {
  const int stride[3] = {kGridStrideX, kGridStrideY, kGridStrideZ};
  return (kCellCorners[static_cast<size_t>(corner)] / stride[axis]) % kGridSide != 0 ? kGridStep
                                                                                     : 0.0f;
}

constexpr std::array<EdgeEnds, 12> build_edge_ends() {
  std::array<EdgeEnds, 12> out{};
  for (int e = 0; e < 12; ++e) {
    int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
    if (kCellCorners[static_cast<size_t>(a)] > kCellCorners[static_cast<size_t>(b)]) {
      const int swap = a;
      a = b;
      b = swap;
    }
    EdgeEnds& ends = out[static_cast<size_t>(e)];
    ends.from = kCellCorners[static_cast<size_t>(a)];
    ends.to = kCellCorners[static_cast<size_t>(b)];
    for (int axis = 0; axis < 3; ++axis) {
      ends.from_pos[axis] = corner_offset(a, axis);
      ends.to_pos[axis] = corner_offset(b, axis);
    }
  }
  return out;
}

constexpr std::array<EdgeEnds, 12> kEdgeEnds = build_edge_ends();

void emit(TriangleBatch& batch, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
  MeshVertex* v = batch.vertices + 3 * batch.count;
  v[0] = a;
  v[1] = b;
  v[2] = c;
  if (++batch.count == batch.capacity) {
    batch.flush(batch.user, batch.vertices, batch.count);
    batch.count = 0;
  }
}

}  // namespace

const std::array<uint16_t, 256> kEdgeTable = kTables.edges;
const std::array<std::array<int8_t, 3 * kMaxCellTriangles + 1>, 256> kTriangleTable =
    kTables.triangles;

int marching_cubes(const MetaballGrid& grid, float iso, TriangleBatch& batch) {
  const float* values = grid.value.data();
  // A run of points along z with none at or above the level: the cells between four such runs
  // are all below and give nothing, which is most of the grid.
  bool reaches[kGridSide][kGridSide];
  for (int x = 0; x < kGridSide; ++x) {
    for (int y = 0; y < kGridSide; ++y) {
      const float* run = values + grid_index(x, y, 0);
      float top = run[0];
      for (int z = 1; z < kGridSide; ++z) top = std::max(top, run[z]);
      reaches[x][y] = !(top < iso);
    }
  }
  int emitted = 0;
  MeshVertex cut[12];
  for (int x = 0; x < kGridCellsPerSide; ++x) {
    const float px = grid_coordinate(x);
    for (int y = 0; y < kGridCellsPerSide; ++y) {
      if (!reaches[x][y] && !reaches[x][y + 1] && !reaches[x + 1][y] && !reaches[x + 1][y + 1]) {
        continue;
      }
      const float py = grid_coordinate(y);
      for (int z = 0; z < kGridCellsPerSide; ++z) {
        const int base = grid_index(x, y, z);
        const float* v = values + base;
        int index = 0;
        for (int k = 0; k < 8; ++k) {
          if (v[kCellCorners[static_cast<size_t>(k)]] < iso) index |= 1 << k;
        }
        const uint16_t edges = kTables.edges[static_cast<size_t>(index)];
        if (edges == 0) continue;
        const float base_pos[3] = {px, py, grid_coordinate(z)};
        for (int e = 0; e < 12; ++e) {
          if (((edges >> e) & 1) == 0) continue;
          const EdgeEnds& ends = kEdgeEnds[static_cast<size_t>(e)];
          const float va = v[ends.from], vb = v[ends.to];
          const float f = (iso - va) / (vb - va);
          const size_t from = static_cast<size_t>(base + ends.from);
          const size_t to = static_cast<size_t>(base + ends.to);
          MeshVertex& m = cut[e];
          for (int i = 0; i < 3; ++i) {
            const float a = base_pos[i] + ends.from_pos[i];
            const float b = base_pos[i] + ends.to_pos[i];
            m.position[i] = a + f * (b - a);
            const float ga = grid.gradient[i][from], gb = grid.gradient[i][to];
            m.normal[i] = ga + f * (gb - ga);
          }
        }
        const auto& tris = kTables.triangles[static_cast<size_t>(index)];
        for (int i = 0; tris[static_cast<size_t>(i)] != -1; i += 3) {
          emit(batch, cut[tris[static_cast<size_t>(i)]], cut[tris[static_cast<size_t>(i + 2)]],
               cut[tris[static_cast<size_t>(i + 1)]]);
          ++emitted;
        }
      }
    }
  }
  if (batch.count > 0) {
    batch.flush(batch.user, batch.vertices, batch.count);
    batch.count = 0;
  }
  return emitted;
}

}  // namespace zarvo::effects
