// The wave-deformed objects drawn for real: the five rows, each slot's own copy and programs, the
// phase per item speed, a rippling that is a function of the time, the scale taken as it stands,
// and the clean state after the frame.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "core/gl_ext.h"
#include "effects/binding_table.h"
#include "effects/waves/waves.h"
#include "programs/program_slots.h"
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

// The object comes in by value, so the caller's description stays as it was. It must already have
// a surface: only surfaces[0] is coloured and textured, and the clip list is replaced by the one
// skin.
std::vector<uint8_t> skinned(lw::LwoObjectDesc o, std::array<float, 3> colour) {
  o.clips = {lw::still_clip("Demo/Skin.png")};
  o.surfaces[0].color = colour;
  o.surfaces[0].specularity = 0.3f;
  o.surfaces[0].layers = {lw::image_layer("COLR", 1, "Texture")};
  return lw::lwo_object_bytes(o);
}

lw::ItemBlock null_at(const char* name, float x, float scale = 1) {
  lw::ItemBlock item = lw::null_item(name);
  item.motion[0] = lw::constant_envelope(x);
  // Motion channels 6 to 8 are the scale on x, y and z; 0 to 2 are the position, of which only x
  // is set here.
  for (int c = 6; c < 9; ++c) item.motion[size_t(c)] = lw::constant_envelope(scale);
  return item;
}

data::PackEntry scene(const char* path, std::vector<lw::ItemBlock> items, float distance) {
  lw::SceneFile s = lw::scene_of(std::move(items));
  // The camera stands back on negative z at height 0.8 with no rotation, so it looks along +z at
  // nulls near the origin.
  s.cameras = {
      sample::camera("Camera", sample::still({0, 0.8f, -distance}), sample::still({0, 0, 0}))};
  return test::text_entry(path, lw::scene_text(s));
}

class WavesTest : public ::testing::Test {
 protected:
  // The order matters: the archive must be open before the scenes load from it, and the scenes
  // must hold their nulls before the binding looks for them by name.
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kSize;
    // The picture is 4:3 inside a square window, so a full read-back also holds the bars above and
    // below it.
    ctx.height = kSize * 3 / 4;
    ctx.screen_width = ctx.screen_height = kSize;
    render::render_passes().objects = render::draw_scene_objects;
    const sample::Picture skin = sample::whale_skin(64);
    // Whale_Fast's file is not packed, since none of these scenes has a null of that name.
    test::load_archive({
        {"Demo/Skin.png", content::png_encode(skin.pixels.data(), 64, 64, 3)},
        {"Demo/kula_tri2.lwo", skinned(sample::wave_ball(0.8f), {0.9f, 0.5f, 0.3f})},
        {"Demo/wielo.lwo", skinned(sample::whale(4), {0.6f, 0.7f, 0.9f})},
        {"Demo/Skrzynka.lwo", skinned(sample::wave_box(1), {0.8f, 0.6f, 0.4f})},
        scene("Demo/Balls.lws", {null_at("Kula", -1), null_at("Kula2", 1), null_at("Cube", 0)}, 5),
        // The whale seen from its side, swimming along x.
        scene("Demo/Whale.lws", {null_at("Whale", 2)}, 6),
        scene("Demo/Gone.lws", {null_at("Whale", 2, 0)}, 6),
    });
    // The order here gives the scene numbers passed to frame: 0 the balls and the cube, 1 the
    // whale, 2 the whale at scale 0.
    const char* paths[] = {"Demo/Balls.lws", "Demo/Whale.lws", "Demo/Gone.lws"};
    ctx.scenes.assign(std::size(paths), content::Scene{});
    ctx.scene_count = int32_t(std::size(paths));
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < std::size(paths); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], paths[i]);
      // Without glow and colour operations the pixel counts below measure the drawn objects alone.
      ctx.scenes[i].render.glow_mode = 0;
      ctx.scenes[i].render.color_ops.clear();
    }
    effects_bind(ctx);
  }
  void TearDown() override {
    render::render_passes().objects = nullptr;
    // These two point into ctx.scenes, so they are reset before the vector is cleared.
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    data::archive_close();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  std::vector<uint8_t> frame(size_t scene, int32_t time_ms) {
    ctx.current_scene = &ctx.scenes[scene];
    ctx.current_camera = &ctx.scenes[scene].cameras[0];
    render::render_scene_frame(ctx, time_ms);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  // The context is shared by all tests, hence the resets in TearDown; the engine state is new for
  // each test.
  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

// Counts pixels whose three channels sum to more than 60 of 765: (20, 20, 20) is still dark, (21,
// 20, 20) is lit.
int lit(const std::vector<uint8_t>& rgba) {
  int n = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
  return n;
}

// Both pictures must have the same size. A pixel counts when its channel differences sum to more
// than 30, so a change of 10 in each channel is ignored.
int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
  }
  return n;
}

// The wave's local of the slot's first surface, as the driver holds it.
std::array<float, 4> phase_local(content::EffectInstance& slot) {
  auto get =
      test::gl_entry<PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC>("glGetProgramLocalParameterfvARB");
  const content::SceneItem& model = wave_model(slot);
  // The query reads whichever program is bound, so the slot's own is bound first. It stays bound
  // on return, so check for the clean state before calling this.
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, model.surfaces[0].vertex_program);
  std::array<float, 4> v{};
  get(GL_VERTEX_PROGRAM_ARB, programs::kWaveLocalPhase, v.data());
  return v;
}

TEST_F(WavesTest, RowsPhasesAndOwnCopies) {
  struct Row {
    const char* name;
    const char* file;
    int32_t kind;
    float speed;
    const char* a;
  } rows[] = {
      {"Whale", "Demo/wielo.lwo", 0, 1.4f, "a=0.25"},
      {"Whale_Fast", "Demo/wielo2.lwo", 0, 2.1f, "a=0.25"},
      {"Kula", "Demo/kula_tri2.lwo", 4, 6.4f, "a=1.25"},
      {"Kula2", "Demo/kula_tri2.lwo", 0, 3.4f, "a=0.25"},
      {"Cube", "Demo/Skrzynka.lwo", 4, 3, "a=1.25"},
  };
  // Each row is applied to an empty slot, which checks the table without loading any model.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const BindingRow* row = binding_row_find(r.name);
    ASSERT_NE(row, nullptr);
    content::EffectInstance slot;
    binding_row_apply(*row, slot);
    EXPECT_EQ(slot.kind, content::EFFECT_IN_OBJECT_PASS);
    EXPECT_STREQ(slot.file_name, r.file);
    EXPECT_EQ(slot.param[0].as_int(), r.kind);
    EXPECT_EQ(slot.param[16].as_float(), r.speed);
    EXPECT_EQ(wave_phase(slot, 0), 0);
    // Milliseconds become seconds times the speed: for the Whale 2.5 * 1.4 = 3.5, for Kula 2.5 *
    // 6.4 = 16.
    EXPECT_FLOAT_EQ(wave_phase(slot, 2500), 2.5f * r.speed);
    // Both sides are booleans: kind 4 must give the fast wave and kind 0 must not.
    EXPECT_EQ(std::string(r.a) == "a=1.25", wave_kind(r.kind) == programs::Deformation::wave_fast);
  }

  // "Kula" and "Kula2" share a file, but each has its own copy, and programs of its own wave.
  int copies = 0;
  // One copy shared by both slots would count 1. A ball left over from an earlier test would also
  // break the count.
  for (const auto& object : ctx.objects.objects) copies += object->name == "Demo/kula_tri2.lwo";
  EXPECT_EQ(copies, 2);
  content::Scene& balls = ctx.scenes[0];
  ASSERT_EQ(balls.effect_count, 3);
  const content::SceneItem* kula = &wave_model(balls.effects[0]);
  const content::SceneItem* kula2 = &wave_model(balls.effects[1]);
  EXPECT_NE(kula->object, kula2->object);
  EXPECT_NE(kula->surfaces[0].vertex_program, kula2->surfaces[0].vertex_program);
  EXPECT_NE(kula->surfaces[0].fragment_program, kula2->surfaces[0].fragment_program);
  // The wave's constant is part of the program text, so reading back the bound string shows which
  // wave each copy was built with.
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, kula->surfaces[0].vertex_program);
  EXPECT_NE(test::bound_program_string(GL_VERTEX_PROGRAM_ARB).find("a=1.25"), std::string::npos);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, kula2->surfaces[0].vertex_program);
  EXPECT_NE(test::bound_program_string(GL_VERTEX_PROGRAM_ARB).find("a=0.25"), std::string::npos);
}

TEST_F(WavesTest, EachFrameSetsThePhaseOfItsTimeAndLeavesTheCleanState) {
  ctx.current_scene = &ctx.scenes[0];
  ctx.current_camera = &ctx.scenes[0].cameras[0];
  // The steps of a frame are run by hand so that each slot can be drawn and checked alone. The
  // modelview read after them is what every slot must leave behind.
  render::scene_animate(ctx, 2000);
  render::scene_view_begin(ctx, 2000);
  float modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  // In the order of the nulls in Demo/Balls.lws: Kula, Kula2, Cube.
  const float speeds[] = {6.4f, 3.4f, 3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    content::EffectInstance& slot = ctx.scenes[0].effects[i];
    slot.frame(ctx, slot, 2000);
    EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(m[k], modelview[k]) << k;
    // All four components hold the negated phase at 2 seconds: -12.8, -6.8 and -6.
    for (float v : phase_local(slot)) EXPECT_FLOAT_EQ(v, -2 * speeds[i]);
  }
}

TEST_F(WavesTest, TheWhaleRipplesWithTimeAndAScaleOfZeroHidesIt) {
  // Time 0 is drawn again after time 700; an identical picture shows that the wave depends on the
  // time alone and not on the frames before.
  const std::vector<uint8_t> a = frame(1, 0), b = frame(1, 700), again = frame(1, 0);
  EXPECT_GT(lit(a), 200);
  EXPECT_GT(differing(a, b), 20);
  EXPECT_EQ(differing(a, again), 0);
  // At scale 0 the whale collapses to a point. The zero also confirms that background and bars
  // stay below the threshold of lit.
  EXPECT_EQ(lit(frame(2, 700)), 0);
  const std::vector<uint8_t> balls = frame(0, 1000);
  EXPECT_GT(lit(balls), 200);
  // In 300 ms the phases move on by 1.92, 1.02 and 0.9, enough to change the outlines or shading
  // visibly.
  EXPECT_GT(differing(balls, frame(0, 1300)), 20);
}

}  // namespace
}  // namespace zarvo::effects
