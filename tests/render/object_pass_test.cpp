// Frames drawn for real through the engine's load and the object pass: height fog of a scene
// without a fog setting, and the GL state that the passes leave behind.
#include "render/object_pass.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_fixtures.h"
#include "render/scene_frame.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/meshes.h"
#include "tools/sample/sample_demo.h"

namespace zarvo::render {
namespace {

namespace lw = tools::lightwave;

constexpr int kSize = test::kGlWindowSize;

data::PackEntry scene_entry(const char* path, const lw::SceneFile& scene) {
  const std::string text = lw::scene_text(scene);
  return {path, {text.begin(), text.end()}};
}

lw::LightBlock light(int type, float x, float y, float z) {
  lw::LightBlock l;
  l.type = type;
  l.motion[0] = lw::constant_envelope(x);
  l.motion[1] = lw::constant_envelope(y);
  l.motion[2] = lw::constant_envelope(z);
  return l;
}

lw::CameraBlock camera_at(float y, float z, float pitch) {
  lw::CameraBlock c;
  c.motion[1] = lw::constant_envelope(y);
  c.motion[2] = lw::constant_envelope(z);
  c.motion[4] = lw::constant_envelope(pitch);
  return c;
}

// A grey cube around the origin, so that its faces cross height 0, seen from the front and lit.
lw::SceneFile cube_scene(int32_t fog_type) {
  lw::SceneFile s;
  lw::ItemBlock cube;
  cube.name = "Demo/cube.lwo";
  s.items = {cube};
  s.lights = {light(1, 0.5f, 1, -3)};
  s.cameras = {camera_at(0, -4, 0)};
  s.fog_type = fog_type;
  return s;
}

class ObjectPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.width = ctx.height = ctx.client_width = ctx.client_height = kSize;
    ctx.screen_width = ctx.screen_height = kSize;
    render_passes().objects = draw_scene_objects;
  }
  void TearDown() override {
    render_passes().objects = nullptr;
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    ctx.objects.objects.clear();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Loads the scenes at `paths` from an archive of `files`, one scene record each. None of the
  // paths has a row in the settings table.
  void load(const std::vector<data::PackEntry>& files, const std::vector<const char*>& paths) {
    test::load_archive(files);
    ctx.scenes.assign(paths.size(), content::Scene{});
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < paths.size(); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], paths[i]);
    }
  }

  void show(size_t scene) {
    ctx.current_scene = &ctx.scenes[scene];
    ctx.current_camera = &ctx.scenes[scene].cameras[0];
  }

  // The frame of scene `scene` at time 0, RGBA rows bottom first.
  std::vector<uint8_t> frame(size_t scene) {
    show(scene);
    render_scene_frame(ctx, 0);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

int brightness(const std::vector<uint8_t>& rgba, int x, int y) {
  const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
  return std::max({p[0], p[1], p[2]});
}

TEST_F(ObjectPassTest, FogOnWithoutAFogSettingLeavesTheObjectLitAcrossHeightZero) {
  load({scene_entry("Demo/FogOn.lws", cube_scene(1)),
        scene_entry("Demo/FogOff.lws", cube_scene(0)),
        {"Demo/cube.lwo", lw::lwo_object_bytes(tools::sample::cube(1))}},
       {"Demo/FogOn.lws", "Demo/FogOff.lws"});
  const std::vector<uint8_t> fogged = frame(0);
  const std::vector<uint8_t> clear = frame(1);
  // Above, at and below height 0, in the middle of the cube's front face.
  for (int y : {kSize / 2 + 4, kSize / 2, kSize / 2 - 4}) {
    SCOPED_TRACE(y);
    EXPECT_GT(brightness(clear, kSize / 2, y), 60);
    EXPECT_NEAR(brightness(fogged, kSize / 2, y), brightness(clear, kSize / 2, y), 2);
  }
  // A density of 0 is no height fog at all: the two pictures agree everywhere.
  int differing = 0;
  for (size_t i = 0; i < fogged.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) differing += std::abs(fogged[i + c] - clear[i + c]) > 2;
  }
  EXPECT_EQ(differing, 0);
}

// The sample's objects with everything the object pass switches: five layers with bump mapping
// (floor), a blending object (glass, drawn after the kind-2 step), a reflective one and a skinned
// one with bones.
lw::SceneFile state_scene() {
  lw::SceneFile s;
  for (const char* path : {"Demo/Floor.lwo", "Demo/Glass.lwo", "Demo/Knot.lwo"}) {
    lw::ItemBlock item;
    item.name = path;
    s.items.push_back(item);
  }
  s.items[0].motion[1] = lw::constant_envelope(-1);
  lw::ItemBlock serpent;
  serpent.name = "Demo/Serpent.lwo";
  for (uint32_t k = 0; k < 5; ++k) {
    lw::BoneBlock bone;
    bone.name = "Spine" + std::to_string(k);
    bone.weight_map = "Bone" + std::to_string(k);
    bone.rest_position = {0, 0, k == 0 ? 0 : 0.6f};
    bone.motion[2] = lw::constant_envelope(bone.rest_position[2]);
    bone.motion[3] = lw::constant_envelope(0.2f);
    if (k > 0) bone.parent = lw::bone_ref(3, k - 1);
    serpent.bones.push_back(bone);
  }
  s.items.push_back(serpent);
  s.lights = {light(0, 0, 8, -6), light(1, 0, 3, 0), light(2, 4, 4, -4)};
  s.cameras = {camera_at(1.5f, -6, 0.2f)};
  s.fog_type = 1;
  return s;
}

TEST_F(ObjectPassTest, ThePassesAndTheFrameLeaveTheCleanState) {
  std::vector<data::PackEntry> files = tools::sample::sample_asset_entries();
  files.push_back(scene_entry("Demo/State.lws", state_scene()));
  load(files, {"Demo/State.lws"});
  show(0);
  const std::vector<std::string> clean;

  scene_animate(ctx, 500);
  scene_view_begin(ctx, 500);
  draw_scene_objects(ctx, 500);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), clean);
  camera_pass_setup(ctx, 500, 0);
  draw_depth_objects(ctx, 500, 0);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), clean);

  const std::vector<uint8_t> rgba = frame(0);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), clean);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  int lit = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) lit += brightness(rgba, x, y) > 40;
  }
  EXPECT_GT(lit, kSize * kSize / 4);  // the objects are there, not a black frame
}

// The sample's bump-mapped floor with a red copy of its middle in its place (their depths tie all
// over it), a column standing on both, a knot in the air and a glass sphere that blends, then
// another column, which must stay behind the glass in the order.
lw::SceneFile ordering_scene() {
  lw::SceneFile s;
  auto item = [&s](const char* path, float x, float y, float z) {
    lw::ItemBlock i;
    i.name = path;
    i.motion[0] = lw::constant_envelope(x);
    i.motion[1] = lw::constant_envelope(y);
    i.motion[2] = lw::constant_envelope(z);
    s.items.push_back(i);
  };
  item("Demo/Floor.lwo", 0, 0, 0);
  item("Demo/Rug.lwo", 0, 0, 0);
  item("Demo/Column.lwo", 0.5f, 0, 0.5f);
  item("Demo/Knot.lwo", -1, 1.4f, 0);
  item("Demo/Glass.lwo", -0.2f, 0.6f, -2);
  item("Demo/Column.lwo", -0.3f, 0, 1.5f);
  s.lights = {light(0, 0, 8, -6), light(1, 0, 3, -2)};
  s.cameras = {camera_at(2.5f, -5, 0.45f)};
  return s;
}

TEST_F(ObjectPassTest, DrawingOpaqueItemsFrontToBackKeepsEveryPixel) {
  std::vector<data::PackEntry> files = tools::sample::sample_asset_entries();
  // The floor's own middle triangles under a plain red surface.
  lw::LwoObjectDesc rug = tools::sample::floor_grid(24, 24, 6);
  std::erase_if(rug.triangles, [&rug](const lw::LwoTriangleDesc& t) {
    for (uint32_t c : t.corners) {
      if (std::fabs(rug.points[c][0]) > 2 || std::fabs(rug.points[c][2]) > 2) return true;
    }
    return false;
  });
  rug.tags = {"Rug"};
  rug.surfaces[0].name = "Rug";
  rug.surfaces[0].color = {0.9f, 0.15f, 0.1f};
  files.push_back({"Demo/Rug.lwo", lw::lwo_object_bytes(rug)});
  files.push_back(scene_entry("Demo/Order.lws", ordering_scene()));
  load(files, {"Demo/Order.lws"});

  object_pass_sort_opaque(false);
  const std::vector<uint8_t> listed = frame(0);
  object_pass_sort_opaque(true);
  const std::vector<uint8_t> sorted = frame(0);
  int lit = 0, red = 0;
  for (size_t i = 0; i < listed.size(); i += 4) {
    lit += std::max({listed[i], listed[i + 1], listed[i + 2]}) > 40;
    red += listed[i] > 2 * listed[i + 1] + 20;
  }
  EXPECT_GT(lit, kSize * kSize / 3);  // the floor and the objects, not a black frame
  EXPECT_EQ(red, 0);                  // the floor, drawn first, wins every tie with the rug
  // Sorted, the rug and the column come before the floor, which must still win those ties.
  int differing = 0;
  for (size_t i = 0; i < listed.size(); ++i) differing += listed[i] != sorted[i];
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace zarvo::render
