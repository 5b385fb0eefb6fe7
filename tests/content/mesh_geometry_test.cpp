// Mesh building without GL: sorting, smoothing and welding, tangents, the vertex layout, limits.
#include "content/mesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "core/error.h"
#include "support/archive_fixture.h"
#include "tools/lightwave/lwo_writer.h"

namespace zarvo::content {
namespace {

namespace lw = tools::lightwave;

lw::LwoLayerDesc layer(const char* channel, const char* uv_map = "") {
  lw::LwoLayerDesc l;
  l.channel = channel;
  l.uv_map = uv_map;
  return l;
}

lw::LwoSurfaceDesc surface(const char* name, std::optional<float> smoothing_angle = std::nullopt,
                           std::vector<lw::LwoLayerDesc> layers = {}) {
  lw::LwoSurfaceDesc s;
  s.name = name;
  s.smoothing_angle = smoothing_angle;
  s.layers = std::move(layers);
  return s;
}

std::unique_ptr<LwoObject> read(const lw::LwoObjectDesc& desc) {
  return lwo_read_bytes(lw::lwo_object_bytes(desc), "test.lwo");
}

// A unit cube, two triangles per face, every face on surface "Default".
lw::LwoObjectDesc cube(std::optional<float> smoothing_angle) {
  lw::LwoObjectDesc desc;
  for (int i = 0; i < 8; ++i)
    desc.points.push_back({float(i & 1), float(i >> 1 & 1), float(i >> 2)});
  const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    desc.triangles.push_back({{f[0], f[2], f[1]}, 0});  // wound so that normals point out
    desc.triangles.push_back({{f[0], f[3], f[2]}, 0});
  }
  desc.surfaces.push_back(surface("Default", smoothing_angle));
  return desc;
}

const float* vertex(const SurfaceGeometry& s, int32_t v) {
  return s.vertices.data() + size_t(v) * size_t(s.layout.floats);
}

// Vertices per point, the point found by position.
std::map<std::tuple<float, float, float>, int> vertices_per_position(const SurfaceGeometry& s) {
  std::map<std::tuple<float, float, float>, int> count;
  for (int32_t v = 0; v < s.vertex_count(); ++v) {
    const float* p = vertex(s, v);
    ++count[{p[0], p[1], p[2]}];
  }
  return count;
}

TEST(MeshGeometry, CubeKeepsHardEdgesBelowNinetyDegreesAndSmoothsAbove) {
  struct Case {
    std::optional<float> angle;  // radians
    int per_corner;
  } cases[] = {{89.5f * 3.14159265f / 180, 3}, {std::nullopt, 3}, {100.0f * 3.14159265f / 180, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle ? *c.angle : 0.0f);
    std::unique_ptr<LwoObject> object = read(cube(c.angle));
    const ObjectGeometry g = object_geometry(*object, "cube.lwo");
    ASSERT_EQ(g.surfaces.size(), 1u);
    const SurfaceGeometry& s = g.surfaces[0];
    EXPECT_EQ(s.vertex_count(), 8 * c.per_corner);
    ASSERT_EQ(s.indices.size(), 36u);
    for (const auto& [position, n] : vertices_per_position(s)) EXPECT_EQ(n, c.per_corner);
    for (int32_t v = 0; v < s.vertex_count(); ++v) {
      const float* n = vertex(s, v) + 3;
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
      if (c.per_corner == 3) {
        // Hard edges: the normal is the face's axis.
        EXPECT_NEAR(std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]), 1.0f, 1e-5f);
      } else {
        // Smoothed: the normal points out of the cube at its corner, in every axis.
        const float* p = vertex(s, v);
        for (int k = 0; k < 3; ++k) EXPECT_GT(n[k] * (p[k] - 0.5f), 0.1f) << v << " " << k;
      }
    }
    // Every index names a vertex whose position is its triangle corner's point.
    for (size_t i = 0; i < s.indices.size(); ++i) {
      const LwoTriangle& t = object->triangles[i / 3];
      const float* p = vertex(s, s.indices[i]);
      const float* q = object->points[size_t(t.corners[i % 3])].position;
      EXPECT_EQ(std::make_tuple(p[0], p[1], p[2]), std::make_tuple(q[0], q[1], q[2]));
    }
  }
}

// Two triangles sharing the edge of points 0 and 1, the second folded by `fold` radians.
lw::LwoObjectDesc hinge(float fold, std::optional<float> smoothing_angle) {
  lw::LwoObjectDesc desc;
  desc.points = {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -std::cos(fold), std::sin(fold)}};
  desc.triangles = {{{0, 1, 2}, 0}, {{1, 0, 3}, 0}};
  desc.surfaces.push_back(surface("Default", smoothing_angle));
  return desc;
}

TEST(MeshGeometry, WeldsByNormalWithinTheToleranceOrTheSmoothingAngle) {
  // A cosine within 0.0001 of 1 (a fold below 0.0141 radians) shares vertices even unsmoothed.
  struct Case {
    float fold;
    std::optional<float> smoothing;
    int vertices;
  } cases[] = {
      {0.0f, std::nullopt, 4}, {0.01f, std::nullopt, 4}, {0.02f, std::nullopt, 6},
      {0.5f, std::nullopt, 6}, {0.5f, 0.0f, 6},          {0.5f, 0.55f, 4},
      {0.6f, 0.55f, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "fold " << c.fold << " smoothing " << (c.smoothing ? *c.smoothing : -1));
    std::unique_ptr<LwoObject> object = read(hinge(c.fold, c.smoothing));
    const ObjectGeometry g = object_geometry(*object, "hinge.lwo");
    const SurfaceGeometry& s = g.surfaces[0];
    EXPECT_EQ(s.vertex_count(), c.vertices);
    if (c.vertices == 4 && c.smoothing) {
      // The shared corners carry the mean of both faces, not the first face's normal.
      const float* n = vertex(s, s.indices[0]) + 3;
      EXPECT_NEAR(n[1], std::sin(c.fold / 2), 1e-4f);
    }
  }
}

// A smoothed normal that sums to nothing (faces with no area, smoothed across a right angle)
// has no direction: it welds with nothing, so every such corner is a vertex of its own.
TEST(MeshGeometry, SmoothedCornersWithNoDirectionNeverWeld) {
  lw::LwoObjectDesc desc;
  desc.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  desc.triangles = {{{0, 1, 2}, 0}, {{2, 1, 0}, 0}};
  desc.surfaces.push_back(surface("Default", 2.0f));
  std::unique_ptr<LwoObject> object = read(desc);
  EXPECT_EQ(object_geometry(*object, "line.lwo").surfaces[0].vertex_count(), 6);
}

TEST(MeshGeometry, VertexLayoutOffsets) {
  struct Case {
    bool skinned, bump;
    int32_t layers;
    int32_t stride, weights, tangent, uvs;
  } cases[] = {
      {false, false, 0, 24, -1, -1, 6}, {false, false, 2, 40, -1, -1, 6},
      {true, false, 1, 48, 6, -1, 10},  {false, true, 1, 56, -1, 6, 12},
      {true, true, 8, 128, 6, 10, 16},
  };
  for (const Case& c : cases) {
    const VertexLayout l = vertex_layout(c.skinned, c.bump, c.layers);
    EXPECT_EQ(std::make_tuple(l.stride(), l.weights, l.tangent, l.uvs),
              std::make_tuple(c.stride, c.weights, c.tangent, c.uvs))
        << c.skinned << c.bump << c.layers;
  }
}

TEST(MeshGeometry, LayerFlagsFromChannelAndOpacityType) {
  struct Case {
    uint8_t channel, opacity_type;
    uint32_t flags;
  } cases[] = {
      {kChannelColor, 0, LAYER_UV | LAYER_OP_MUL},
      {kChannelReflection, 7, LAYER_REFLECTION | LAYER_OP_ADD},
      {kChannelSpecular, 2, LAYER_CAUSTICS | LAYER_OP_DIFFERENCE},
      {kChannelTransparency, 1, LAYER_ALPHA | LAYER_UV},
      {kChannelColor, 5, LAYER_ALPHA | LAYER_UV | LAYER_OP_MUL},
      {kChannelTranslucency, 3, LAYER_ADDITIVE | LAYER_UV | LAYER_OP_MUL},
      {kChannelBump, 4, LAYER_BUMP | LAYER_UV},
      {kChannelDiffuse, 6, LAYER_HEIGHT},
      {kChannelLuminosity, 0, LAYER_GLOW | LAYER_UV | LAYER_OP_MUL},
      {kChannelGlossiness, 1, LAYER_SPECULAR_MAP | LAYER_UV},
      {kChannelRefraction, 1, LAYER_GLOSS_MAP | LAYER_UV},
  };
  for (const Case& c : cases) {
    LwoLayer layer;
    layer.channel = c.channel;
    layer.opacity_type = c.opacity_type;
    EXPECT_EQ(layer_flags_of(layer), c.flags)
        << lwo_channel_name(c.channel) << " " << int(c.opacity_type);
  }
}

// A quad (two triangles) per surface: surface "Skin" on points 0..3 with weights, surface "Plain"
// on points 4..7 without, whose layers are "REFL" and then "COLR" on UV map "Second". A third
// triangle has a tag that names no surface.
lw::LwoObjectDesc two_surfaces() {
  lw::LwoObjectDesc desc;
  desc.tags = {"Skin", "Plain", "Nothing"};
  for (int q = 0; q < 2; ++q) {
    const float z = float(q);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
      desc.points.push_back({float(x), float(y), z});
  }
  desc.triangles = {{{4, 5, 6}, 1}, {{0, 1, 2}, 0}, {{0, 2, 3}, 2}, {{0, 2, 3}, 0}, {{4, 6, 7}, 1}};
  lw::LwoUvMapDesc first{"First", {}}, second{"Second", {}};
  for (uint32_t p = 0; p < 8; ++p) {
    first.entries.push_back({p, 9, 9});
    second.entries.push_back({p, 0.25f * float(p), 1 - 0.125f * float(p)});
  }
  desc.uv_maps = {first, second};
  desc.weight_maps = {{"Upper", {{0, 0.75f}, {1, 1}}}, {"Lower", {{0, 0.25f}, {3, 0.5f}}}};
  desc.surfaces.push_back(surface("Skin", {}, {layer("COLR", "First")}));
  desc.surfaces.push_back(surface("Plain", {}, {layer("REFL"), layer("COLR", "Second")}));
  return desc;
}

TEST(MeshGeometry, SortsBySurfaceAndLaysOutWeightsAndUvsWithZeroedSlots) {
  std::unique_ptr<LwoObject> object = read(two_surfaces());
  const ObjectGeometry g = object_geometry(*object, "two.lwo");
  ASSERT_EQ(g.surfaces.size(), 2u);
  EXPECT_TRUE(g.skinned);
  EXPECT_EQ(g.surfaces[0].triangles, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(g.surfaces[1].triangles, (std::vector<int32_t>{0, 4}));

  const SurfaceGeometry& skin = g.surfaces[0];
  EXPECT_EQ(skin.layout.stride(), 4 * (6 + 4 + 2));
  ASSERT_EQ(skin.vertex_count(), 4);
  // Triangle order decides vertex order: points 0, 1, 2, then 3.
  const float expected_weights[4][4] = {
      {0.75f, 0, 0.25f, 4}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 4, 0, 0}};
  for (int32_t v = 0; v < 4; ++v) {
    const float* w = vertex(skin, v) + skin.layout.weights;
    EXPECT_EQ(std::vector<float>(w, w + 4),
              std::vector<float>(expected_weights[v], expected_weights[v] + 4))
        << v;
    EXPECT_EQ(vertex(skin, v)[skin.layout.uvs], 9.0f);
  }
  EXPECT_EQ(skin.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

  const SurfaceGeometry& plain = g.surfaces[1];
  EXPECT_EQ(plain.layer_flags[0], LAYER_REFLECTION | LAYER_OP_MUL);
  EXPECT_EQ(plain.layout.stride(), 4 * (6 + 4 + 2 * 2));
  ASSERT_EQ(plain.vertex_count(), 4);
  const int32_t points[4] = {4, 5, 6, 7};
  for (int32_t v = 0; v < 4; ++v) {
    const float* x = vertex(plain, v);
    const float p = float(points[v]);
    // Weight slots exist in every surface of a skinned object, zero where points have none;
    // the reflection layer's UV pair is part of the stride and stays zero.
    EXPECT_EQ(std::vector<float>(x + plain.layout.weights, x + plain.layout.uvs + 4),
              (std::vector<float>{0, 0, 0, 0, 0, 0, 0.25f * p, 1 - 0.125f * p}))
        << v;
  }
}

TEST(MeshGeometry, UnskinnedObjectHasNoWeightSlots) {
  lw::LwoObjectDesc desc = two_surfaces();
  desc.weight_maps.clear();
  std::unique_ptr<LwoObject> object = read(desc);
  const ObjectGeometry g = object_geometry(*object, "two.lwo");
  EXPECT_FALSE(g.skinned);
  EXPECT_EQ(g.surfaces[0].layout.weights, -1);
  EXPECT_EQ(g.surfaces[0].layout.stride(), 4 * (6 + 2));
}

// A square of two triangles in the z = 0 plane with a bump layer on UV map "Bump".
lw::LwoObjectDesc bump_square(bool flat_uvs) {
  lw::LwoObjectDesc desc;
  desc.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  desc.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  lw::LwoUvMapDesc uv{"Bump", {}};
  for (uint32_t p = 0; p < 4; ++p) {
    uv.entries.push_back(flat_uvs ? lw::LwoUvEntry{p, 0.5f, 0.5f}
                                  : lw::LwoUvEntry{p, desc.points[p][0], desc.points[p][1]});
  }
  desc.uv_maps = {uv, {"Other", {{0, 0, 0}}}};
  desc.surfaces.push_back(surface("Default", {}, {layer("COLR", "Bump"), layer("BUMP", "Bump")}));
  return desc;
}

TEST(MeshGeometry, BumpLayerGetsTangentAndBinormal) {
  std::unique_ptr<LwoObject> object = read(bump_square(false));
  const ObjectGeometry g = object_geometry(*object, "bump.lwo");
  EXPECT_EQ(g.bump_uv_map, 0);
  const SurfaceGeometry& s = g.surfaces[0];
  EXPECT_EQ(s.bump_layer, 2);
  EXPECT_EQ(s.layer_flags[1] & LAYER_BUMP, LAYER_BUMP);
  EXPECT_EQ(s.layout.stride(), 4 * (6 + 6 + 4));
  ASSERT_EQ(s.vertex_count(), 4);
  for (int32_t v = 0; v < 4; ++v) {
    const float* x = vertex(s, v);
    // Normal +z; u grows along +x, so the tangent is +x and tangent x normal is -y.
    const std::vector<float> frame(x + 3, x + s.layout.tangent + 6);
    const std::vector<float> want = {0, 0, 1, 1, 0, 0, 0, -1, 0};
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(frame[k], want[k], 1e-6f) << v << k;
  }
}

TEST(MeshGeometry, EqualTextureCoordinatesGiveAZeroTangent) {
  std::unique_ptr<LwoObject> object = read(bump_square(true));
  const SurfaceGeometry s = object_geometry(*object, "flat.lwo").surfaces[0];
  for (const LwoTriangle& t : object->triangles) {
    EXPECT_EQ(std::vector<float>(t.tangent, t.tangent + 3), (std::vector<float>{0, 0, 0}));
  }
  for (int32_t v = 0; v < s.vertex_count(); ++v) {
    const float* x = vertex(s, v) + s.layout.tangent;
    EXPECT_EQ(std::vector<float>(x, x + 6), std::vector<float>(6, 0.0f)) << "no NaN either";
  }
}

TEST(MeshGeometry, BumpLayersMustShareOneUvMap) {
  lw::LwoObjectDesc desc = bump_square(false);
  desc.tags = {"Default", "Second"};
  desc.triangles[1].tag = 1;
  desc.surfaces.push_back(surface("Second", {}, {layer("BUMP", "Bump")}));
  {
    std::unique_ptr<LwoObject> object = read(desc);
    EXPECT_EQ(object_geometry(*object, "same.lwo").surfaces[1].bump_layer, 1);
  }
  desc.surfaces[1].layers[0].uv_map = "Other";
  std::unique_ptr<LwoObject> object = read(desc);
  try {
    object_geometry(*object, "Demo/two.lwo");
    FAIL() << "two bump UV maps were accepted";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.message(), "Object Demo/two.lwo has two different BumpUV maps");
    EXPECT_EQ(e.caption(), "Error");
    EXPECT_NE(e.exit_code(), 0);
  }
}

// An object built by hand (the reader never lets a point have more than 64 triangles): triangles
// of one surface, smoothing off, each with its own normal.
struct HandObject {
  std::unique_ptr<LwoObject> object = std::make_unique<LwoObject>();
  HandObject() {
    object->surfaces.resize(1);
    object->surface_count = 1;
    object->weight_map_last = -1;
  }
  int32_t point() {
    object->points.emplace_back();
    return int32_t(object->points.size()) - 1;
  }
  void triangle(int32_t a, int32_t b, int32_t c, float angle) {
    LwoTriangle t;
    t.corners[0] = a, t.corners[1] = b, t.corners[2] = c;
    t.normal[0] = std::cos(angle);
    t.normal[1] = std::sin(angle);
    t.surface = 0;
    object->triangles.push_back(t);
  }
};

TEST(MeshGeometry, PointLimitPerSurface) {
  for (int triangles : {64, 65}) {
    HandObject h;
    const int32_t hub = h.point();
    for (int i = 0; i < triangles; ++i) h.triangle(hub, h.point(), h.point(), 0.05f * float(i));
    if (triangles <= kMaxPointVertices) {
      EXPECT_EQ(object_geometry(*h.object, "fan.lwo").surfaces[0].vertex_count(), 3 * triangles);
      continue;
    }
    try {
      object_geometry(*h.object, "fan.lwo");
      FAIL() << "a point took 65 vertices";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), "fan.lwo");
      EXPECT_NE(e.problem().find("point 0 needs more than 64 vertices"), std::string::npos)
          << e.problem();
    }
  }
}

TEST(MeshGeometry, SurfaceVertexLimitIsWhatSixteenBitIndicesReach) {
  HandObject h;
  for (int i = 0; i < 21845; ++i) h.triangle(h.point(), h.point(), h.point(), 0);
  // Vertex 65535, the last index that 16 bits hold, next to two welded corners.
  h.triangle(0, 1, h.point(), 0);
  {
    const SurfaceGeometry s = object_geometry(*h.object, "big.lwo").surfaces[0];
    EXPECT_EQ(s.vertex_count(), kMaxSurfaceVertices);
    EXPECT_EQ(s.indices.back(), 65535);
  }
  h.triangle(0, 1, h.point(), 0);
  try {
    object_geometry(*h.object, "big.lwo");
    FAIL() << "65537 vertices were accepted";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "big.lwo");
    EXPECT_NE(e.problem().find("more than 65536 vertices"), std::string::npos) << e.problem();
  }
}

// Objects written by LightWave itself: every surface's indices name its own vertices, each at its
// corner's point with a unit normal (or zero for a triangle without area).
TEST(MeshGeometry, RealLightWaveObjectsBuildConsistentSurfaces) {
  const std::filesystem::path dir = std::filesystem::path(ZARVO_TESTDATA_DIR) / "lightwave/lwo";
  if (!std::filesystem::exists(dir / "cube.lwo")) GTEST_SKIP() << "no shared test data";
  for (const char* name : {"cube.lwo", "rifle.lwo"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = test::read_file(dir / name);
    std::unique_ptr<LwoObject> object = lwo_read_bytes(bytes, name);
    const ObjectGeometry g = object_geometry(*object, name);
    ASSERT_EQ(g.surfaces.size(), size_t(object->surface_count));
    size_t triangles = 0;
    for (const SurfaceGeometry& s : g.surfaces) {
      triangles += s.triangles.size();
      ASSERT_EQ(s.indices.size(), 3 * s.triangles.size());
      EXPECT_LE(s.vertex_count(), int32_t(s.indices.size()));
      for (size_t i = 0; i < s.indices.size(); ++i) {
        ASSERT_LT(s.indices[i], s.vertex_count());
        const float* v = vertex(s, s.indices[i]);
        const int32_t p = object->triangles[size_t(s.triangles[i / 3])].corners[i % 3];
        EXPECT_EQ(std::memcmp(v, object->points[size_t(p)].position, 12), 0) << i;
        const float length = v[3] * v[3] + v[4] * v[4] + v[5] * v[5];
        EXPECT_TRUE(std::fabs(length - 1) < 1e-4f || length == 0) << i << " " << length;
      }
    }
    EXPECT_GT(triangles, 0u);
  }
}

}  // namespace
}  // namespace zarvo::content
