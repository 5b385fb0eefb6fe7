// The metaball field and its marching cubes: the tables against known rows, closed and
// consistently turned surfaces for random fields and for one charge, vertices on the level, a
// count that a whole-cell shift keeps, balls that merge as they approach, and the field's
// windows and edge cases.
#include "effects/blobs/marching_cubes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "effects/blobs/metaball_grid.h"

namespace zarvo::effects {
namespace {

using Triangle = std::array<int, 3>;

// Triangles of one polygonisation with their vertices welded by exact position (cells that
// share an edge give it the same vertex bit for bit).
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<Triangle> triangles;
  int emitted = 0;
};

Mesh polygonise(const MetaballGrid& grid, float iso = 0.5f) {
  struct Gather {
    std::vector<MeshVertex> raw;
  } gather;
  MeshVertex buffer[3 * 7];  // a small batch: the flushes inside the loop are exercised too
  TriangleBatch batch;
  batch.vertices = buffer;
  batch.capacity = 7;
  batch.user = &gather;
  batch.flush = [](void* user, const MeshVertex* v, int triangles) {
    auto& raw = static_cast<Gather*>(user)->raw;
    raw.insert(raw.end(), v, v + 3 * triangles);
  };
  Mesh mesh;
  mesh.emitted = marching_cubes(grid, iso, batch);
  EXPECT_EQ(batch.count, 0);
  std::map<std::tuple<float, float, float>, int> index;
  for (size_t i = 0; i < gather.raw.size(); i += 3) {
    Triangle t;
    for (size_t k = 0; k < 3; ++k) {
      const MeshVertex& v = gather.raw[i + k];
      const auto key = std::make_tuple(v.position[0], v.position[1], v.position[2]);
      auto [it, added] = index.try_emplace(key, static_cast<int>(mesh.vertices.size()));
      if (added) mesh.vertices.push_back(v);
      t[k] = it->second;
    }
    mesh.triangles.push_back(t);
  }
  return mesh;
}

// Faults of a closed, consistently turned surface: every directed edge once, its reverse once,
// no triangle with two equal corners. Empty when the surface is closed.
std::vector<std::string> closure_faults(const Mesh& mesh) {
  std::map<std::pair<int, int>, int> directed;
  std::vector<std::string> faults;
  for (const Triangle& t : mesh.triangles) {
    if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) faults.push_back("degenerate triangle");
    for (int k = 0; k < 3; ++k) ++directed[{t[k], t[(k + 1) % 3]}];
  }
  for (const auto& [edge, count] : directed) {
    const auto reverse = directed.find({edge.second, edge.first});
    if (count != 1 || reverse == directed.end() || reverse->second != 1) {
      faults.push_back("edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                       " used " + std::to_string(count) + " times, reversed " +
                       std::to_string(reverse == directed.end() ? 0 : reverse->second));
    }
    if (faults.size() > 5) break;
  }
  return faults;
}

// V - E + F: 2 for each closed surface of a sphere's shape.
int euler_characteristic(const Mesh& mesh) {
  std::set<std::pair<int, int>> edges;
  for (const Triangle& t : mesh.triangles) {
    for (int k = 0; k < 3; ++k) {
      edges.insert(std::minmax(t[k], t[(k + 1) % 3]));
    }
  }
  return static_cast<int>(mesh.vertices.size()) - static_cast<int>(edges.size()) +
         static_cast<int>(mesh.triangles.size());
}

int components(const Mesh& mesh) {
  std::vector<int> parent(mesh.vertices.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&parent](int v) {
    while (parent[static_cast<size_t>(v)] != v)
      v = parent[static_cast<size_t>(v)] =
          parent[static_cast<size_t>(parent[static_cast<size_t>(v)])];
    return v;
  };
  for (const Triangle& t : mesh.triangles) {
    parent[static_cast<size_t>(find(t[1]))] = find(t[0]);
    parent[static_cast<size_t>(find(t[2]))] = find(t[0]);
  }
  std::set<int> roots;
  for (size_t v = 0; v < parent.size(); ++v) roots.insert(find(static_cast<int>(v)));
  return static_cast<int>(roots.size());
}

std::unique_ptr<MetaballGrid> field_of(std::vector<MetaBall> balls) {
  auto grid = std::make_unique<MetaballGrid>();
  metaball_field(*grid, balls);
  return grid;
}

// The rows of the table as sets of triangles, each triangle turned to start at its smallest edge.
std::set<Triangle> row_triangles(int index) {
  std::set<Triangle> out;
  const auto& row = kTriangleTable[static_cast<size_t>(index)];
  for (size_t i = 0; row[i] != -1; i += 3) {
    Triangle t = {row[i], row[i + 1], row[i + 2]};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.insert(t);
  }
  return out;
}

TEST(MarchingCubesTables, KnownRowsOfTheStandardTables) {
  struct Case {
    int index;
    uint16_t edges;
    std::set<Triangle> triangles;  // each starting at its smallest edge
  };
  const Case cases[] = {
      {0, 0x000, {}},
      {255, 0x000, {}},
      {1, 0x109, {{0, 8, 3}}},    // corner 0 alone below: one triangle facing it
      {254, 0x109, {{0, 3, 8}}},  // corner 0 alone at or above: the same, turned round
      {2, 0x203, {{0, 1, 9}}},
      {3, 0x30a, {{1, 8, 3}, {1, 9, 8}}},  // a quad cut by a diagonal
      {8, 0x80c, {{2, 3, 11}}},
      {15, 0xf00, {{8, 10, 9}, {8, 11, 10}}},
      {16, 0x190, {{4, 7, 8}}},
      {128, 0x8c0, {{6, 11, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(kEdgeTable[static_cast<size_t>(c.index)], c.edges);
    if (c.index == 3 || c.index == 15) {
      // The diagonal of a quad is a choice: only the count and the edges used are fixed.
      EXPECT_EQ(row_triangles(c.index).size(), c.triangles.size());
    } else {
      EXPECT_EQ(row_triangles(c.index), c.triangles);
    }
  }
  // Every row uses exactly the cut edges of its case, in at most five triangles.
  for (int index = 0; index < 256; ++index) {
    uint16_t used = 0;
    int count = 0;
    const auto& row = kTriangleTable[static_cast<size_t>(index)];
    for (size_t i = 0; row[i] != -1; ++i) used |= uint16_t(1u << row[i]), ++count;
    EXPECT_EQ(used, kEdgeTable[static_cast<size_t>(index)]) << index;
    EXPECT_LE(count, 3 * kMaxCellTriangles) << index;
    EXPECT_EQ(count % 3, 0) << index;
  }
}

TEST(MarchingCubes, RandomFieldsGiveClosedConsistentlyTurnedSurfaces) {
  // Values in [0, 1) on a block of the grid, 0 around it: every case, ambiguous faces and
  // ambiguous cells included, meets its neighbours; the surface must still close everywhere.
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    auto grid = field_of({});
    for (int x = 12; x < 28; ++x) {
      for (int y = 12; y < 28; ++y) {
        for (int z = 12; z < 28; ++z)
          grid->value[static_cast<size_t>(grid_index(x, y, z))] = value(random);
      }
    }
    const Mesh mesh = polygonise(*grid);
    EXPECT_GT(mesh.triangles.size(), 1000u);
    EXPECT_EQ(closure_faults(mesh), std::vector<std::string>{});
  }
}

TEST(MarchingCubes, OneChargeIsAClosedSphereOnTheLevelFacingOutwards) {
  const MetaBall ball = {0.3f, -0.7f, 0.45f, 2};  // radius sqrt(2 s) = 2 on the 0.5 level
  auto grid = field_of({ball});
  const Mesh mesh = polygonise(*grid);
  ASSERT_GT(mesh.triangles.size(), 200u);
  EXPECT_EQ(mesh.emitted, static_cast<int>(mesh.triangles.size()));
  EXPECT_EQ(closure_faults(mesh), std::vector<std::string>{});
  EXPECT_EQ(euler_characteristic(mesh), 2);
  EXPECT_EQ(components(mesh), 1);

  // On the level within what linear interpolation over half-unit cells allows, and the
  // emitted turn agrees with the interpolated normal, which points away from the ball.
  float worst = 0;
  for (const MeshVertex& v : mesh.vertices) {
    const float d[3] = {v.position[0] - ball.x, v.position[1] - ball.y, v.position[2] - ball.z};
    const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    worst = std::max(worst, std::abs(ball.strength / (r * r) - 0.5f));
    EXPECT_GT(d[0] * v.normal[0] + d[1] * v.normal[1] + d[2] * v.normal[2], 0);
  }
  EXPECT_LT(worst, 0.03f);
  for (const Triangle& t : mesh.triangles) {
    const float* a = mesh.vertices[static_cast<size_t>(t[0])].position;
    const float* b = mesh.vertices[static_cast<size_t>(t[1])].position;
    const float* c = mesh.vertices[static_cast<size_t>(t[2])].position;
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                        u[0] * w[1] - u[1] * w[0]};
    const float centre[3] = {(a[0] + b[0] + c[0]) / 3 - ball.x, (a[1] + b[1] + c[1]) / 3 - ball.y,
                             (a[2] + b[2] + c[2]) / 3 - ball.z};
    EXPECT_GE(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0);
  }

  // A whole cell along each axis moves the surface with the grid: the same triangles.
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    MetaBall moved = ball;
    (axis == 0 ? moved.x : axis == 1 ? moved.y : moved.z) += kGridStep;
    auto shifted = field_of({moved});
    EXPECT_EQ(polygonise(*shifted).triangles.size(), mesh.triangles.size());
  }
}

TEST(MarchingCubes, TwoBallsMergeIntoOneSurfaceAsTheyApproach) {
  // Two charges of 2 at +-d/2: the field halfway is 16 / d^2, on the level at d = 5.66.
  struct Case {
    float distance;
    int components;
  };
  for (const Case& c : {Case{4.5f, 1}, Case{5.2f, 1}, Case{6.2f, 2}, Case{8.0f, 2}}) {
    SCOPED_TRACE(c.distance);
    auto grid = field_of({{-c.distance / 2, 0.1f, 0.2f, 2}, {c.distance / 2, 0.1f, 0.2f, 2}});
    const Mesh mesh = polygonise(*grid);
    EXPECT_EQ(components(mesh), c.components);
    EXPECT_EQ(euler_characteristic(mesh), 2 * c.components);
    EXPECT_EQ(closure_faults(mesh), std::vector<std::string>{});
  }
}

TEST(MarchingCubes, CellsAllOnOneSideOfTheLevelGiveNothing) {
  auto grid = field_of({});
  for (float level : {0.0f, 0.4999f, 0.5f, 0.5001f, 7.0f}) {
    SCOPED_TRACE(level);
    std::fill(grid->value.begin(), grid->value.end(), level);
    EXPECT_EQ(polygonise(*grid).triangles.size(), 0u);
  }
}

TEST(MetaballField, BallsAtTimeZeroAndTheirWindows) {
  const auto balls = metaballs_at(0);
  const float expected[3][4] = {{2, -2, 0, 2}, {2, 3, 0, 3}, {-5, 0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(balls[static_cast<size_t>(i)].x, expected[i][0], 1e-6f) << i;
    EXPECT_NEAR(balls[static_cast<size_t>(i)].y, expected[i][1], 1e-6f) << i;
    EXPECT_FLOAT_EQ(balls[static_cast<size_t>(i)].z, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(balls[static_cast<size_t>(i)].strength, expected[i][3]) << i;
  }

  struct Case {
    float coordinate, strength;
    int start, end;
  };
  const Case cases[] = {
      {0, 2, 0, 39},         // floor(20.5) - 21 = -1: the end is taken first, then the start is 0
      {0, 1, 9, 29},         // reach 10
      {0, 3, 0, 41},         // reach 30: the whole axis
      {0.2f, 0.5f, 14, 24},  // reach trunc(5.125) = 5, floor(20.91) = 20
      {9, 2, 17, 41},        // floor(38.95) - 21, the end held at 41
      {-10, 1, 0, 9},        // floor(0) - 11 = -11, end -11 + 20
      {-15, 1, 0, -2},       // off the low end: empty
      {20, 1, 50, 41},       // off the high end: empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coordinate << ", " << c.strength);
    const GridWindow w = metaball_window(c.coordinate, c.strength);
    EXPECT_EQ(w.start, c.start);
    EXPECT_EQ(w.end, c.end);
  }
}

TEST(MetaballField, AGridPointAtACentreAndPointsOutsideEveryWindow) {
  // A ball of 1 on point (20, 20, 20): 1 / 0.0001 there; its window is [9, 29) on every axis.
  auto grid = field_of({{0, 0, 0, 1}});
  EXPECT_FLOAT_EQ(grid->value[static_cast<size_t>(grid_index(20, 20, 20))], 1 / 0.0001f);
  EXPECT_FLOAT_EQ(grid->value[static_cast<size_t>(grid_index(28, 20, 20))], 1 / 16.0f);
  EXPECT_EQ(grid->value[static_cast<size_t>(grid_index(29, 20, 20))], 0.0f);  // 1/20.25 cut off
  EXPECT_EQ(grid->value[static_cast<size_t>(grid_index(20, 8, 20))], 0.0f);
  // d s / q^2 away from the ball: at (21, 20, 20), d = (0.5, 0, 0), q = 0.25.
  const size_t at = static_cast<size_t>(grid_index(21, 20, 20));
  EXPECT_FLOAT_EQ(grid->gradient[0][at], 0.5f / 0.0625f);
  EXPECT_EQ(grid->gradient[1][at], 0.0f);
  EXPECT_EQ(grid->gradient[2][at], 0.0f);
  // A second evaluation starts from a clear grid: a ball elsewhere leaves nothing of the first.
  metaball_field(*grid, std::vector<MetaBall>{{-8, -8, -8, 1}});
  EXPECT_EQ(grid->value[static_cast<size_t>(grid_index(20, 20, 20))], 0.0f);
  // Balls add up.
  auto two = field_of({{0, 0, 0, 1}, {0, 0, 1, 2}});
  EXPECT_FLOAT_EQ(two->value[static_cast<size_t>(grid_index(20, 20, 21))], 1 / 0.25f + 2 / 0.25f);
}

}  // namespace
}  // namespace zarvo::effects
