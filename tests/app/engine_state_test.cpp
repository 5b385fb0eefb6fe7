// The engine's GL names over a load and a teardown on the real context: every name the loaded
// records hold is one the owner counts and nothing else is alive, the release points' deletions
// take exactly their names, and the shutdown's release leaves no name alive.
#include "app/engine_state.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <set>
#include <string>

#include "content/image_fixtures.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "programs/post_resources.h"
#include "support/gl_context.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/meshes.h"

namespace zarvo::app {
namespace {

namespace lw = tools::lightwave;
namespace names = core::gl_names;

constexpr int kSequenceFrames = 3;

// A cube whose first surface shows a still image and whose second shows a numbered sequence.
lw::LwoObjectDesc textured_cube() {
  lw::LwoObjectDesc o = tools::sample::cube(1);
  o.tags = {"Still", "Sequence"};
  for (size_t t = 0; t < o.triangles.size(); ++t) o.triangles[t].tag = t < 6 ? 0 : 1;
  lw::LwoClipDesc still;
  still.path = "Demo/still.tga";
  lw::LwoClipDesc sequence;
  sequence.sequence = true;
  sequence.path = "Demo/seq";
  sequence.suffix = ".tga";
  sequence.digits = 1;
  sequence.end = kSequenceFrames;
  o.clips = {still, sequence};
  const lw::LwoSurfaceDesc base = o.surfaces[0];
  o.surfaces.clear();
  for (uint32_t image : {1u, 2u}) {
    lw::LwoSurfaceDesc surface = base;
    surface.name = o.tags[image - 1];
    lw::LwoLayerDesc layer;
    layer.image = image;
    layer.uv_map = o.uv_maps[0].name;
    surface.layers = {layer};
    o.surfaces.push_back(surface);
  }
  return o;
}

// Two items share the textured cube, a third shows a plain one. The path has no row in the
// settings table: the fallback row turns glow and colour operations on, so the scene also gets
// its post-processing textures and programs.
std::string scene_text() {
  lw::SceneFile s;
  for (const char* object : {"Demo/textured.lwo", "Demo/textured.lwo", "Demo/plain.lwo"}) {
    lw::ItemBlock item;
    item.name = object;
    s.items.push_back(item);
  }
  lw::LightBlock light;
  light.type = 1;
  s.lights = {light};
  s.cameras = {lw::CameraBlock{}};
  return lw::scene_text(s);
}

std::vector<data::PackEntry> demo_files() {
  const std::string scene = scene_text();
  std::vector<data::PackEntry> files = {
      {"Demo/Names.lws", {scene.begin(), scene.end()}},
      {"Demo/textured.lwo", lw::lwo_object_bytes(textured_cube())},
      {"Demo/plain.lwo", lw::lwo_object_bytes(tools::sample::cube(1))},
      {"Demo/still.tga", test::tga_file(2, 1, 1, 24, {1, 2, 3})},
  };
  for (int i = 0; i < kSequenceFrames; ++i) {
    files.push_back(
        {"Demo/seq" + std::to_string(i) + ".tga", test::tga_file(2, 1, 1, 24, {9, 9, 9})});
  }
  return files;
}

using NameSets = std::set<GLuint>[names::KIND_COUNT];

// Every name the loaded records hold, by kind.
void recorded_names(const core::DemoContext& ctx, NameSets& out) {
  for (int i = 0; i < ctx.textures.count; ++i) {
    for (GLuint t : ctx.textures.entries[i].textures) out[names::TEXTURE].insert(t);
  }
  for (const auto& object : ctx.objects.objects) {
    for (const auto& mesh : object->surfaces) {
      out[names::BUFFER].insert({mesh->vertex_buffer, mesh->index_buffer});
      out[names::DISPLAY_LIST].insert(mesh->display_lists.begin(), mesh->display_lists.end());
    }
  }
  const content::MeshPrograms& d = ctx.depth_programs;
  out[names::PROGRAM].insert({d.dof_depth_vp, d.dof_depth_vp_skinned, d.dof_depth_fp,
                              d.shadow_depth_vp, d.shadow_depth_vp_skinned, d.shadow_depth_fp});
  const programs::PostResources& post = *ctx.post;
  out[names::TEXTURE].insert({post.screen_texture, post.depth_texture, post.dof_texture});
  out[names::PROGRAM].insert({post.dof_blur_program, post.glow_blur_h_program,
                              post.glow_blur_v_program, post.glow_light_program,
                              post.dof_color_program});
  for (const content::Scene& scene : ctx.scenes) {
    out[names::PROGRAM].insert(scene.render.color_program);
    for (const content::SceneItem& item : scene.items) {
      for (const content::SurfaceBinding& b : item.surfaces) {
        out[names::PROGRAM].insert({b.vertex_program, b.fragment_program});
      }
    }
  }
  for (auto& set : out) set.erase(0);
}

bool exists(names::Kind kind, GLuint name) {
  static const auto is_program = test::gl_entry<PFNGLISPROGRAMARBPROC>("glIsProgramARB");
  static const auto is_framebuffer = test::gl_entry<PFNGLISFRAMEBUFFERPROC>("glIsFramebuffer");
  switch (kind) {
    case names::TEXTURE:
      return glIsTexture(name);
    case names::BUFFER:
      return gl::glIsBufferARB(name);
    case names::PROGRAM:
      return is_program(name);
    case names::DISPLAY_LIST:
      return glIsList(name);
    case names::FRAMEBUFFER:
      return is_framebuffer(name);
    default:
      return false;
  }
}

class EngineNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    names::release_all();
    ctx.width = ctx.height = ctx.screen_width = ctx.screen_height = test::kGlWindowSize;
    ctx.depth_programs = {};
    ctx.scenes.assign(1, content::Scene{});
    test::load_archive(demo_files());
    gl_state_init(ctx, engine);
    engine_load_scene(ctx, engine, ctx.scenes[0], "Demo/Names.lws");
  }
  void TearDown() override {
    names::release_all();
    ctx.scenes.clear();
    ctx.objects.objects.clear();
  }

  core::DemoContext& ctx = test::gl_demo_context();
  EngineState engine;
};

TEST_F(EngineNames, LiveNamesAreExactlyTheNamesTheLoadedRecordsHold) {
  ASSERT_EQ(ctx.textures.count, 2);
  ASSERT_EQ(ctx.objects.objects.size(), 2u);
  NameSets recorded;
  recorded_names(ctx, recorded);
  // Two textures of the table (one still, three frames) and the screen and depth textures.
  EXPECT_EQ(recorded[names::TEXTURE].size(), 1u + kSequenceFrames + 2);
  EXPECT_EQ(recorded[names::FRAMEBUFFER].size(), 0u);
  for (int k = 0; k < names::KIND_COUNT; ++k) {
    const auto kind = static_cast<names::Kind>(k);
    SCOPED_TRACE(names::kind_name(kind));
    EXPECT_EQ(names::live(kind), static_cast<int32_t>(recorded[k].size()));
    for (GLuint name : recorded[k]) {
      EXPECT_TRUE(names::owns(kind, name)) << name;
      EXPECT_TRUE(exists(kind, name)) << name;
    }
  }
}

TEST_F(EngineNames, ReleasePointsDeleteTheirNamesOnceAndShutdownDeletesTheRest) {
  NameSets recorded;
  recorded_names(ctx, recorded);
  const int32_t textures = names::live(names::TEXTURE);
  const int32_t buffers = names::live(names::BUFFER);

  const GLuint still = ctx.textures.entries[0].textures[0];
  engine_release_texture(ctx, 0);
  EXPECT_EQ(ctx.textures.entries[0].textures[0], 0u);
  EXPECT_FALSE(glIsTexture(still));
  const content::LoadedObject& textured = *ctx.objects.objects[0];
  engine_release_object_buffers(ctx, 0);
  for (const auto& mesh : textured.surfaces) {
    EXPECT_EQ(mesh->vertex_buffer, 0u);
    EXPECT_EQ(mesh->index_buffer, 0u);
  }
  // A release point carried out again (two due in one frame name the same entry) finds nothing.
  engine_release_texture(ctx, 0);
  engine_release_object_buffers(ctx, 0);
  EXPECT_EQ(names::live(names::TEXTURE), textures - 1);
  EXPECT_EQ(names::live(names::BUFFER),
            buffers - 2 * static_cast<int32_t>(textured.surfaces.size()));

  names::release_all();
  EXPECT_EQ(names::live_total(), 0);
  for (int k = 0; k < names::KIND_COUNT; ++k) {
    for (GLuint name : recorded[k]) {
      EXPECT_FALSE(exists(static_cast<names::Kind>(k), name))
          << names::kind_name(static_cast<names::Kind>(k)) << " " << name;
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace zarvo::app
