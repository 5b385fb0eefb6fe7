#include "data/release_schedule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "data/timeline.h"

namespace zarvo::data {
namespace {

// Scenes A, B, C shown one after another from 0 to 30 s, then nothing up to 60 s:
//   A: object 0 (textures 0, 1), object 1 (texture 2), a null item
//   B: object 1 (texture 2), object 2 (texture 3), a null item whose object_index is 3
//   C: object 3 (textures 4, 1 and 200, which lies outside the marks), object 9 (past the table)
// with a texture table of 6 and an object table of 4.
class ReleaseScheduleTest : public ::testing::Test {
 protected:
  ReleaseScheduleTest() {
    ctx_.scenes.resize(3);
    ctx_.scene_count = 3;
    add_item(0, 0, {{0, 1}});
    add_item(0, 1, {{2}});
    add_null(0, 0);
    add_item(1, 1, {{2}});
    add_item(1, 2, {{3}});
    add_null(1, 3);
    add_item(2, 3, {{4}, {1, 200}});
    add_item(2, 9, {});
    ctx_.hooks.texture_table_count = [] { return 6; };
    ctx_.hooks.object_table_count = [] { return 4; };
    ctx_.hooks.surface_layer_textures = [this](const content::SurfaceMesh& mesh) {
      const std::vector<int32_t>& t = layers_.at(&mesh);
      return std::span<const int32_t>(t);
    };
    timeline_init(ctx_);
    for (int i = 0; i < 3; ++i) {
      timeline_insert(ctx_, i * 10000, 0, 10000, &ctx_.scenes[size_t(i)],
                      &ctx_.scenes[size_t(i)].cameras[0]);
    }
  }

  // Adds an item of `object` whose surfaces use the given texture lists. The meshes are only
  // addresses the layer hook looks up; nothing reads through them.
  void add_item(int scene, int32_t object, std::vector<std::vector<int32_t>> surfaces) {
    content::SceneItem item;
    item.object_index = object;
    for (std::vector<int32_t>& textures : surfaces) {
      auto* mesh = reinterpret_cast<const content::SurfaceMesh*>(&mesh_ids_[layers_.size()]);
      layers_[mesh] = std::move(textures);
      item.surfaces.push_back({const_cast<content::SurfaceMesh*>(mesh), 0, 0});
    }
    item.surface_count = int32_t(item.surfaces.size());
    add(scene, std::move(item));
  }
  void add_null(int scene, int32_t object_index) {
    content::SceneItem item;
    item.is_null = 1;
    item.object_index = object_index;
    add(scene, std::move(item));
  }
  void add(int scene, content::SceneItem item) {
    content::Scene& s = ctx_.scenes[size_t(scene)];
    s.items.push_back(std::move(item));
    s.item_count = int32_t(s.items.size());
  }

  std::vector<ReleaseEntry*> points() const {
    std::vector<ReleaseEntry*> out;
    for (ReleaseEntry* r = ctx_.release_first; r != nullptr; r = r->next) out.push_back(r);
    return out;
  }

  core::DemoContext ctx_;
  std::map<const content::SurfaceMesh*, std::vector<int32_t>> layers_;
  long mesh_ids_[16] = {};
};

TEST_F(ReleaseScheduleTest, PointsListWhatNoLaterEntryShows) {
  struct Case {
    std::vector<int32_t> times;
    std::vector<std::vector<int32_t>> textures, objects;  // per point
  };
  const Case cases[] = {
      // At 15 s B is in force: everything B and C show stays; A's own object and texture go.
      {{15000}, {{0}}, {{0}}},
      // At 10 s A is still in force (an entry runs up to and including its end).
      {{10000}, {{}}, {{}}},
      {{0}, {{}}, {{}}},
      // After C has ended nothing is needed; the points only look at entries starting from the
      // previous point on, so B (in force at 15 s) is collected by no later point.
      {{15000, 35000}, {{0}, {4, 1}}, {{0}, {3}}},
      {{35000}, {{0, 1, 2, 3, 4}}, {{0, 1, 2, 3}}},
      {{60000}, {{0, 1, 2, 3, 4}}, {{0, 1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first point at " << c.times[0] << " of " << c.times.size());
    ctx_.release_first = ctx_.release_last = nullptr;
    ctx_.release_nodes.clear();
    for (int32_t t : c.times) release_add(ctx_, t);
    const std::vector<ReleaseEntry*> got = points();
    ASSERT_EQ(got.size(), c.times.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i]->time, c.times[i]);
      EXPECT_EQ(got[i]->done, 0);
      EXPECT_EQ(got[i]->prev, i == 0 ? nullptr : got[i - 1]);
      EXPECT_EQ(std::vector<int32_t>(got[i]->textures.begin(),
                                     got[i]->textures.begin() + got[i]->texture_count),
                c.textures[i]);
      EXPECT_EQ(std::vector<int32_t>(got[i]->objects.begin(),
                                     got[i]->objects.begin() + got[i]->object_count),
                c.objects[i]);
      EXPECT_LE(got[i]->textures.size(), 6u);
      EXPECT_LE(got[i]->objects.size(), 4u);
    }
  }
}

TEST_F(ReleaseScheduleTest, OutOfOrderAndLatePointsEndWith102) {
  release_add(ctx_, 20000);
  release_add(ctx_, 20000);  // the same time again is ignored
  EXPECT_EQ(points().size(), 1u);
  for (int32_t t : {19999, 60001}) {
    SCOPED_TRACE(t);
    try {
      release_add(ctx_, t);
      ADD_FAILURE() << "no error";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.exit_code(), kReleaseScheduleExit);
      EXPECT_NE(e.problem().find(std::to_string(t)), std::string::npos) << e.message();
    }
  }
}

TEST_F(ReleaseScheduleTest, RunHandsEveryListedIndexToTheTables) {
  std::vector<int32_t> textures, objects;
  ctx_.hooks.release_texture = [&](int32_t i) { textures.push_back(i); };
  ctx_.hooks.release_object_buffers = [&](int32_t i) { objects.push_back(i); };
  release_add(ctx_, 35000);
  release_run(ctx_, *ctx_.release_first);
  EXPECT_EQ(textures, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(objects, (std::vector<int32_t>{0, 1, 2, 3}));
}

// Identical materials share one program name across objects and scenes, so a released object's
// programs may still be drawn with later.
TEST_F(ReleaseScheduleTest, RunDeletesOnlyProgramsNoLaterSceneDrawsWith) {
  using Kind = core::ProgramKind;
  struct Program {
    int scene, item, surface;
    uint32_t vertex, fragment;
  };
  const Program programs[] = {
      {0, 0, 0, 11, 21},  // A, object 0
      {0, 1, 0, 12, 22},  // A, object 1
      {1, 0, 0, 12, 22},  // B, the same object 1
      {1, 1, 0, 11, 23},  // B, object 2: a copy of object 0's material
      {2, 0, 0, 13, 21},  // C, object 3
      {2, 0, 1, 13, 24},
  };
  for (const Program& p : programs) {
    content::SurfaceBinding& b =
        ctx_.scenes[size_t(p.scene)].items[size_t(p.item)].surfaces[size_t(p.surface)];
    b.vertex_program = p.vertex;
    b.fragment_program = p.fragment;
  }
  std::vector<std::string> deleted;  // "v11": vertex program 11
  ctx_.hooks.release_program = [&](Kind kind, uint32_t name) {
    deleted.push_back((kind == Kind::vertex ? "v" : "f") + std::to_string(name));
  };
  const auto binding = [&](const Program& p) -> content::SurfaceBinding& {
    return ctx_.scenes[size_t(p.scene)].items[size_t(p.item)].surfaces[size_t(p.surface)];
  };

  // At 15 s only object 0 goes; B, in force, draws with its vertex program and C, later, with its
  // fragment program.
  release_add(ctx_, 15000);
  release_run(ctx_, *ctx_.release_last);
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(binding(programs[0]).vertex_program, 0u);
  EXPECT_EQ(binding(programs[0]).fragment_program, 0u);
  EXPECT_EQ(binding(programs[3]).vertex_program, 11u);
  EXPECT_EQ(binding(programs[4]).fragment_program, 21u);

  // After C nothing is shown: C's object goes with every program, each name once.
  release_add(ctx_, 35000);
  release_run(ctx_, *ctx_.release_last);
  EXPECT_EQ(deleted, (std::vector<std::string>{"v13", "f21", "f24"}));

  // One point after everything: the names shared by released items go once.
  deleted.clear();
  for (const Program& p : programs) {
    binding(p).vertex_program = p.vertex;
    binding(p).fragment_program = p.fragment;
  }
  ctx_.release_first = ctx_.release_last = nullptr;
  ctx_.release_nodes.clear();
  release_add(ctx_, 35000);
  release_run(ctx_, *ctx_.release_first);
  EXPECT_EQ(deleted, (std::vector<std::string>{"v11", "f21", "v12", "f22", "f23", "v13", "f24"}));
  for (const Program& p : programs) {
    EXPECT_EQ(binding(p).vertex_program, 0u);
    EXPECT_EQ(binding(p).fragment_program, 0u);
  }
}

TEST(ReleaseSchedule, UnsetTablesListNothing) {
  core::DemoContext ctx;
  ctx.scenes.resize(1);
  content::SceneItem item;
  ctx.scenes[0].items.push_back(item);
  timeline_init(ctx);
  timeline_insert(ctx, 0, 0, 1000, &ctx.scenes[0], &ctx.scenes[0].cameras[0]);
  release_add(ctx, 2000);
  EXPECT_EQ(ctx.release_first->object_count, 0);
  EXPECT_EQ(ctx.release_first->texture_count, 0);
}

}  // namespace
}  // namespace zarvo::data
