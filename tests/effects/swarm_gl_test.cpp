// The boid swarms drawn for real: a school shows and swims, a restart puts it back exactly, every
// slot has its own model copy and programs, and the frame leaves the clean state.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "effects/binding_table.h"
#include "effects/swarm/swarm.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/fish.h"
#include "tools/sample/scene_kit.h"

namespace zarvo::effects {
namespace {

namespace lw = tools::lightwave;
namespace sample = tools::sample;

constexpr int kSize = test::kGlWindowSize;

std::vector<uint8_t> fish_object(std::array<float, 3> colour) {
  sample::FishShape shape;
  shape.length = 0.4f;
  shape.height = 0.06f;
  shape.width = 0.025f;
  shape.tail = 0.06f;
  lw::LwoObjectDesc o = sample::fish(shape);
  o.clips = {lw::still_clip("Demo/FishSkin.png")};
  o.surfaces[0].color = colour;
  o.surfaces[0].specularity = 0.4f;
  o.surfaces[0].layers = {lw::image_layer("COLR", 1, "Texture")};
  return lw::lwo_object_bytes(o);
}

// A small school swimming along x past a camera 3 units away, with a point light besides the
// scene's distant one; and a scene of two schools of one model file.
data::PackEntry school_scene() {
  lw::SceneFile s = lw::scene_of({lw::null_item("Herring_Boids_3")});
  s.items[0].motion[0] = sample::sampled([](float t) { return -1 + 0.5f * t; });
  s.items[0].motion[1] = sample::sampled([](float t) { return 0.2f * std::sin(t); });
  lw::LightBlock point;
  point.type = 1;
  point.motion[2] = lw::constant_envelope(-2);
  s.lights.push_back(point);
  s.cameras = {sample::camera("Camera", sample::still({0, 0.2f, -3}), sample::still({0, 0, 0}))};
  return test::text_entry("Demo/School.lws", lw::scene_text(s));
}

// Two swarms whose targets swim, so that their flocks move.
data::PackEntry twin_scene() {
  lw::SceneFile s = lw::scene_of({lw::null_item("Yellow_Boids"), lw::null_item("Yellow_Boids_2")});
  for (lw::ItemBlock& item : s.items) {
    item.motion[0] = sample::sampled([](float t) { return 2 * t; });
    item.motion[2] = sample::sampled([](float t) { return std::sin(t); });
  }
  return test::text_entry("Demo/Twins.lws", lw::scene_text(s));
}

class SwarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kSize;
    ctx.height = kSize * 3 / 4;
    ctx.screen_width = ctx.screen_height = kSize;
    render::render_passes().objects = render::draw_scene_objects;
    const sample::Picture skin = sample::fish_skin(64);
    test::load_archive({
        {"Demo/FishSkin.png", content::png_encode(skin.pixels.data(), 64, 64, 3)},
        {"Demo/slec2.lwo", fish_object({0.7f, 0.8f, 0.9f})},
        {"Demo/Ryba_Zolta.lwo", fish_object({1, 0.85f, 0.2f})},
        school_scene(),
        twin_scene(),
    });
    const char* paths[] = {"Demo/School.lws", "Demo/Twins.lws"};
    ctx.scenes.assign(std::size(paths), content::Scene{});
    ctx.scene_count = int32_t(std::size(paths));
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < std::size(paths); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], paths[i]);
      ctx.scenes[i].render.glow_mode = 0;
      ctx.scenes[i].render.color_ops.clear();
    }
    effects_bind(ctx);
    ctx.current_scene = &ctx.scenes[0];
    ctx.current_camera = &ctx.scenes[0].cameras[0];
  }
  void TearDown() override {
    render::render_passes().objects = nullptr;
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    data::archive_close();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  std::vector<uint8_t> frame(int32_t time_ms) {
    render::render_scene_frame(ctx, time_ms);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  content::EffectInstance& school() { return ctx.scenes[0].effects[0]; }

  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

// Pixels brighter than the black backdrop.
int lit(const std::vector<uint8_t>& rgba) {
  int n = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
  return n;
}

int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
  }
  return n;
}

TEST_F(SwarmTest, TheSchoolShowsAndSwims) {
  const std::vector<uint8_t> a = frame(2000), b = frame(2150);
  EXPECT_GT(lit(a), 60);
  EXPECT_GT(lit(b), 60);
  EXPECT_GT(differing(a, b), 20);
  // The same time again, after other times, is the same picture: the flock moved on only in
  // whole steps from its reset, and a restart brings it back.
  school().restart = 1;
  const std::vector<uint8_t> again = frame(2000);
  EXPECT_EQ(differing(a, again), 0);
}

TEST_F(SwarmTest, ARestartPutsTheSchoolBackExactly) {
  (void)frame(1500);
  const std::vector<Boid> first = swarm_flock(school()).boids;
  (void)frame(3000);
  school().restart = 1;
  (void)frame(1500);
  const std::vector<Boid>& again = swarm_flock(school()).boids;
  ASSERT_EQ(first.size(), 60u);
  ASSERT_EQ(again.size(), first.size());
  EXPECT_EQ(std::memcmp(first.data(), again.data(), first.size() * sizeof(Boid)), 0);
  EXPECT_EQ(school().restart, 0);
}

TEST_F(SwarmTest, SwarmsThatStepSideBySideEndWhereOneThreadTakesThem) {
  // The twins' flocks as loaded, stepped here one after the other to the frames' times, against
  // the flocks the frames moved (the second twin's steps on a thread of their own).
  content::Scene& twins = ctx.scenes[1];
  ctx.current_scene = &twins;
  ctx.current_camera = &twins.cameras[0];
  FlockState expected[2] = {swarm_flock(twins.effects[0]), swarm_flock(twins.effects[1])};
  for (const int32_t time_ms : {1000, 1500, 2300}) {
    (void)frame(time_ms);
    for (int k = 0; k < 2; ++k) {
      flock_advance(expected[k], float(time_ms) * 0.001f, twins.effects[k].param[16].as_float());
      const std::vector<Boid>& boids = swarm_flock(twins.effects[k]).boids;
      ASSERT_EQ(boids.size(), expected[k].boids.size());
      EXPECT_EQ(swarm_flock(twins.effects[k]).time, expected[k].time);
      EXPECT_EQ(std::memcmp(boids.data(), expected[k].boids.data(), boids.size() * sizeof(Boid)), 0)
          << "swarm " << k << " at " << time_ms << " ms";
    }
  }
}

TEST_F(SwarmTest, EverySlotLoadsItsOwnModelAndPrograms) {
  int copies = 0;
  for (const auto& object : ctx.objects.objects) copies += object->name == "Demo/Ryba_Zolta.lwo";
  EXPECT_EQ(copies, 2);
  // Both twins' flocks and programs are their own.
  content::Scene& twins = ctx.scenes[1];
  ASSERT_EQ(twins.effect_count, 2);
  EXPECT_EQ(swarm_flock(twins.effects[0]).boid_count, 135u);
  EXPECT_EQ(swarm_flock(twins.effects[1]).boid_count, 35u);
}

TEST_F(SwarmTest, TheFrameLeavesTheCleanStateAndTheMatrices) {
  render::scene_animate(ctx, 1000);
  render::scene_view_begin(ctx, 1000);
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  content::EffectInstance& slot = school();
  EXPECT_EQ(slot.restart, 1);
  slot.frame(ctx, slot, 1000);
  EXPECT_EQ(slot.restart, 0);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  float p[16], m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(p[k], projection[k]) << k;
    EXPECT_EQ(m[k], modelview[k]) << k;
  }
}

}  // namespace
}  // namespace zarvo::effects
