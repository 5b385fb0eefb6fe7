// The bubble streams drawn by the real driver: the programs compile, the bubbles rise between two
// times, a delayed stream shows nothing before its start, a stream is placed by its own channels
// or under its parent, and the frame leaves the clean state and the matrices.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "effects/binding_table.h"
#include "effects/bubbles/bubbles.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/scene_writer.h"

namespace zarvo::effects {
namespace {

namespace lw = tools::lightwave;

constexpr int kSize = test::kGlWindowSize;

// A scene of one stream at the origin, seen from 10 units back and 2 up, lit from above.
data::PackEntry stream_scene(const char* path, const char* stream) {
  lw::SceneFile s = lw::scene_of({lw::null_item(stream)});
  s.cameras[0].motion[1] = lw::constant_envelope(2);
  s.cameras[0].motion[2] = lw::constant_envelope(-10);
  s.lights[0].type = 1;
  s.lights[0].motion[1] = lw::constant_envelope(30);
  s.lights[0].motion[2] = lw::constant_envelope(-10);
  return test::text_entry(path, lw::scene_text(s));
}

// Lit pixels of a frame, and the mean height (window rows from the bottom) of their brightness.
struct Lit {
  int pixels = 0;
  double mean_row = 0;
};
Lit lit(const std::vector<uint8_t>& rgba) {
  Lit out;
  double weight = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
      const int v = p[0] + p[1] + p[2];
      if (v <= 12) continue;
      ++out.pixels;
      weight += v;
      out.mean_row += double(v) * y;
    }
  }
  if (weight > 0) out.mean_row /= weight;
  return out;
}

class BubblesGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kSize;
    ctx.height = kSize * 3 / 4;
    ctx.screen_width = ctx.screen_height = kSize;
    ctx.projection_dirty = 1;
    render::render_passes().objects = render::draw_scene_objects;
    test::load_archive(
        {stream_scene(kPaths[0], "Bubbles"), stream_scene(kPaths[1], "Bubbles_Whale")});
    ctx.scenes.assign(std::size(kPaths), content::Scene{});
    ctx.scene_count = int32_t(std::size(kPaths));
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < std::size(kPaths); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], kPaths[i]);
      ctx.scenes[i].render.glow_mode = 0;  // only the bubbles are looked at
      ctx.scenes[i].render.color_ops.clear();
    }
    effects_bind(ctx);
  }
  void TearDown() override {
    render::render_passes().objects = nullptr;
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

  static constexpr const char* kPaths[] = {"Demo/Bubbles.lws", "Demo/Whale.lws"};
  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

TEST_F(BubblesGlTest, BubblesRiseBetweenTwoTimes) {
  // Positions are written before each step, so a frame shows the state of the frame before.
  const Lit start = lit(frame(0, 0));
  frame(0, 300);
  const Lit later = lit(frame(0, 600));
  EXPECT_GT(start.pixels, 20);
  EXPECT_GT(later.pixels, 20);
  // Between 0 and 0.3 s the bubbles rise by 0 to 2 units: a few rows of the 48-row picture.
  EXPECT_GT(later.mean_row, start.mean_row + 1.5);
}

TEST_F(BubblesGlTest, TheWhalesStreamShowsNothingBeforeItsStartAndRisesAfter) {
  EXPECT_EQ(lit(frame(1, 0)).pixels, 0);
  EXPECT_EQ(lit(frame(1, 2900)).pixels, 0);
  const Lit first = lit(frame(1, 3100));
  frame(1, 3400);
  const Lit later = lit(frame(1, 3700));
  EXPECT_GT(first.pixels, 10);
  EXPECT_GT(later.mean_row, first.mean_row + 1);
}

// The widest run of lit pixels in any row of a frame over the black backdrop: the glass sphere
// is dim but never black out to its rim.
int lit_width(const std::vector<uint8_t>& rgba) {
  int widest = 0;
  for (int y = 0; y < kSize; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < kSize; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
      if (p[0] + p[1] + p[2] == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0) widest = std::max(widest, last - first + 1);
  }
  return widest;
}

TEST_F(BubblesGlTest, TheVertexProgramPulsesTheRadiusByThreeTenthsOfTheSine) {
  // One bubble of size 1 and phase 0 at the camera's height; the stream's others far above.
  content::EffectInstance& slot = ctx.scenes[1].effects[0];  // delayed: never recycled
  frame(1, 3500);                                            // its random state is drawn
  BubbleState& state = effect_state<BubbleState>(slot);
  for (Bubble& b : state.bubbles) b = Bubble{0, 0, 10000, 0, 0, 0};
  state.bubbles[0].rise = 2;
  std::vector<BubbleCorner> corners = state.corners;
  for (size_t v = 0; v < 4; ++v) {
    corners[v].size = 1;
    corners[v].phase = 0;
  }
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, state.corner_buffer);
  gl::glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, 4 * sizeof(BubbleCorner), corners.data());
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // The pulse is theta = (t mod 6283) x 0.001 - 3.1415: +pi/2 at 4712 ms, -pi/2 at 7854 ms.
  frame(1, 4700);  // positions lag one update
  const int wide = lit_width(frame(1, 4712));
  frame(1, 7840);
  const int narrow = lit_width(frame(1, 7854));
  EXPECT_GT(narrow, 6);
  // 1.3 / 0.7; a cosine where the sine belongs would give the same width twice.
  EXPECT_NEAR(double(wide) / double(narrow), 1.3 / 0.7, 0.25) << wide << " / " << narrow;
}

TEST_F(BubblesGlTest, TheFrameLeavesTheCleanStateAndTheMatrices) {
  content::Scene& scene = ctx.scenes[0];
  ctx.current_scene = &scene;
  ctx.current_camera = &scene.cameras[0];
  render::scene_animate(ctx, 0);
  render::scene_view_begin(ctx, 0);
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  ASSERT_EQ(scene.effect_count, 1);
  content::EffectInstance& slot = scene.effects[0];
  for (int32_t t : {0, 40}) {
    slot.frame(ctx, slot, t);
    EXPECT_EQ(slot.restart, 0);
    EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
    float p[16], m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(p[k], projection[k]) << k;
      EXPECT_EQ(m[k], modelview[k]) << k;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // Every stream shares the one texture and the two programs.
  EXPECT_EQ(slot.param[BUBBLE_TEXTURE].as_int(), ctx.scenes[1].effects[0].param[1].as_int());
  EXPECT_EQ(slot.vertex_program, ctx.scenes[1].effects[0].vertex_program);
  EXPECT_TRUE(
      core::gl_names::owns(core::gl_names::TEXTURE, GLuint(slot.param[BUBBLE_TEXTURE].as_int())));
}

content::Envelope constant(float value) {
  content::Envelope e;
  e.keys = std::shared_ptr<content::EnvelopeKey[]>(new content::EnvelopeKey[1]);
  e.keys[0].value = value;
  e.keys[0].shape = content::SHAPE_LINEAR;
  e.key_count = 1;
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_CONSTANT;
  return e;
}

TEST(BubblePlacement, OwnChannelsWithoutAParentTheParentChainWithOne) {
  // A null at (1, 2, 3) turned by a heading of 90 degrees.
  content::EffectInstance slot;
  for (int c = 0; c < 9; ++c) slot.channels[c] = constant(c >= 6 ? 1.0f : 0.0f);
  slot.channels[0] = constant(1);
  slot.channels[1] = constant(2);
  slot.channels[2] = constant(3);
  slot.channels[3] = constant(1.5707964f);
  content::SceneItem parent;  // moved 5 along x
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  std::copy(std::begin(world), std::end(world), parent.world_matrix);
  struct Case {
    bool parented;
    std::array<float, 3> point, placed;
  };
  const Case cases[] = {
      // Only the null's own channels, its position mirrored in x and z: no turn about y.
      {false, {0, 0, 0}, {-1, 2, -3}},
      {false, {1, 0, 0}, {-1, 2, -4}},  // the heading turns x towards -z
      // Under the parent: the half turn about y, the parent's matrix, then the same.
      {true, {0, 0, 0}, {-4, 2, 3}},
      {true, {1, 0, 0}, {-4, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parented ? "parented " : "own ") + std::to_string(c.point[0]));
    slot.parent = c.parented ? &parent : nullptr;
    slot.parent_kind = c.parented ? content::PARENT_ITEM : content::PARENT_NONE;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    bubble_placement(slot, 0);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    for (int r = 0; r < 3; ++r) {
      const float v = m[r] * c.point[0] + m[4 + r] * c.point[1] + m[8 + r] * c.point[2] + m[12 + r];
      EXPECT_NEAR(v, c.placed[size_t(r)], 1e-5f) << "row " << r;
    }
  }
}

}  // namespace
}  // namespace zarvo::effects
