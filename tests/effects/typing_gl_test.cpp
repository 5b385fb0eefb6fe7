// The typed login text drawn for real: at each time the picture shows exactly the characters
// whose times have passed, where their columns and lines are, and the cursor while it blinks;
// the login file's digits come from the calendar hook, other files keep theirs; the frame leaves
// the GL state clean.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "core/demo_random.h"
#include "effects/binding_table.h"
#include "effects/typing/typing.h"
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
constexpr int kWidth = kSize, kHeight = kSize * 3 / 4, kBar = (kSize - kHeight) / 2;

// An atlas whose every cell is a white square inside a black gutter: a shown glyph is a lit
// square on the picture.
std::vector<uint8_t> block_atlas() {
  constexpr int cell = 8, w = 17 * cell, h = 6 * cell;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool in = x % cell >= 1 && x % cell < cell - 1 && y % cell >= 1 && y % cell < cell - 1;
      for (int c = 0; c < 3; ++c) rgb.push_back(in ? 255 : 0);
    }
  }
  return content::png_encode(rgb.data(), w, h, 3);
}

// The timing file: "ab c", a newline, "de"; the rest of the 527 entries come long after.
std::string login_text() {
  std::string text =
      "0:00:100\t\t'a'\n0:00:200\t\t'b'\n0:00:300\t\t' '\n0:00:400\t\t'c'\n"
      "0:00:500\t\t'\n'\n0:00:600\t\t'd'\n0:00:700\t\t'e'\n";
  for (int i = 7; i < 527; ++i) text += "59:59:999\t\t'z'\n";
  return text;
}

constexpr float kPx = -0.45f, kPy = 0.2f, kPz = 1.5f;  // the null

class TypingGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kWidth;
    ctx.height = kHeight;
    ctx.screen_width = ctx.screen_height = kSize;
    ctx.projection_dirty = 1;
    render::render_passes().objects = render::draw_scene_objects;
    typing_shared_release();
    lw::ItemBlock null = lw::null_item("Typing_Login");
    null.motion[0] = lw::constant_envelope(kPx);
    null.motion[1] = lw::constant_envelope(kPy);
    null.motion[2] = lw::constant_envelope(kPz);
    lw::ItemBlock other = lw::null_item("Typing_Other");
    test::load_archive({
        {"Demo/Fonts.png", block_atlas()},
        test::text_entry("Demo/Login.txt", login_text()),
        test::text_entry("Demo/Other.txt", login_text()),
        test::text_entry("Demo/Login.lws", lw::scene_text(lw::scene_of({null, other}))),
    });
    ctx.scenes.assign(1, content::Scene{});
    ctx.scene_count = 1;
    app::gl_state_init(ctx, engine);
    app::engine_load_scene(ctx, engine, ctx.scenes[0], "Demo/Login.lws");
    ctx.scenes[0].render.glow_mode = 0;
    ctx.scenes[0].render.color_ops.clear();
    ctx.hooks.calendar_seconds = [] { return int64_t{12345}; };
    // The table's row, and one like it for another file, whose digits must stay.
    rows.assign(binding_table().begin(), binding_table().end());
    const BindingRow* login = binding_row_find("Typing_Login");
    ASSERT_NE(login, nullptr);
    rows.push_back({"Typing_Other", login->family, nullptr, "Demo/Other.txt", login->params});
    core::demo_srand(777);
    effects_bind(ctx, rows);
    after_bind = core::demo_rand();
    ctx.current_scene = &ctx.scenes[0];
    ctx.current_camera = &ctx.scenes[0].cameras[0];
  }
  void TearDown() override {
    ctx.hooks.calendar_seconds = nullptr;
    render::render_passes().objects = nullptr;
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    data::archive_close();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Green of every picture pixel at `time`, rows top first; only the login slot draws.
  std::vector<int> frame(int32_t time) {
    ctx.scenes[0].effects[1].kind = content::EFFECT_NEVER;
    render::render_scene_frame(ctx, time);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<int> green;
    for (int row = 0; row < kHeight; ++row) {
      const int y = kBar + kHeight - 1 - row;
      for (int x = 0; x < kWidth; ++x)
        green.push_back(rgba[(size_t(y) * kSize + size_t(x)) * 4 + 1]);
    }
    return green;
  }

  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
  std::vector<BindingRow> rows;
  int after_bind = 0;
};

// The picture pixel at the middle of the glyph at column m, line q: the glyph spans
// x = -0.2 m ... 0.2 - 0.2 m and y = -0.28333 q ... 0.2 - 0.28333 q about the null, seen by the
// camera at the origin along +z (zoom 3.2), whose picture mirrors x.
void glyph_pixel(int m, int q, int* x, int* row) {
  const render::Frustum f = render::camera_frustum(3.2f, kWidth, kHeight);
  const double th = std::abs(f.left) / 0.1, tv = f.top / 0.1;
  const double gx = -kPx - 0.2 * m + 0.1, gy = kPy + 0.1 - 0.28333333 * q;
  *x = int(kWidth / 2.0 - gx / kPz / th * kWidth / 2.0);
  *row = int(kHeight / 2.0 - gy / kPz / tv * kHeight / 2.0);
}

TEST_F(TypingGlTest, ThePictureShowsExactlyTheCharactersWhoseTimesHavePassed) {
  struct Cell {
    int m, q;
  };
  // Every place a glyph or the cursor can take in this text.
  const Cell places[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 1}};
  struct Case {
    int32_t time;
    std::vector<int> lit;  // indices into places
  };
  const Case cases[] = {
      {100, {}},                   // 'a' is due at 100: not yet
      {101, {0}},                  // a
      {401, {0, 1, 3}},            // a b, a space, c
      {3000, {0, 1, 3, 5, 6}},     // 3000 / 400 odd, but before 3500: no cursor
      {4000, {0, 1, 3, 5, 6}},     // 10: the cursor is off
      {4400, {0, 1, 3, 5, 6, 7}},  // 11: the cursor after "de"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::vector<int> green = frame(c.time);
    for (int i = 0; i < int(std::size(places)); ++i) {
      int x = 0, row = 0;
      glyph_pixel(places[i].m, places[i].q, &x, &row);
      ASSERT_GE(x, 0);
      ASSERT_LT(x, kWidth);
      ASSERT_GE(row, 0);
      ASSERT_LT(row, kHeight);
      const bool expected = std::find(c.lit.begin(), c.lit.end(), i) != c.lit.end();
      const int g = green[size_t(row * kWidth + x)];
      if (expected) {
        // The atlas is white; the colour's green is 0.95.
        EXPECT_GT(g, 200) << "column " << places[i].m << " line " << places[i].q;
      } else {
        EXPECT_LT(g, 10) << "column " << places[i].m << " line " << places[i].q;
      }
    }
  }
}

TEST_F(TypingGlTest, TheLoginFilesDigitsComeFromTheCalendarAndOtherFilesKeepTheirs) {
  const std::span<const TypedChar> login = typing_entries(ctx.scenes[0].effects[0]);
  const std::span<const TypedChar> other = typing_entries(ctx.scenes[0].effects[1]);
  ASSERT_EQ(login.size(), 527u);
  ASSERT_EQ(other.size(), 527u);
  std::string digits;
  for (size_t i = 10; i < 15; ++i) digits += char(login[i].ch);
  EXPECT_EQ(digits, "74558");  // the calendar's 12345
  for (size_t i = 10; i < 15; ++i) EXPECT_EQ(other[i].ch, 'z');
  // The login's setup ran first and seeded the generator with 0; the other file's did not touch
  // it, so the draw after the binding is the first of seed 0, not of 777.
  core::demo_srand(0);
  EXPECT_EQ(after_bind, core::demo_rand());
  EXPECT_EQ(ctx.scenes[0].effects[0].param[0].bits, ctx.scenes[0].effects[1].param[0].bits);
}

TEST_F(TypingGlTest, WithoutALoginFileTheGeneratorIsNotReseeded) {
  // Only the other file's slot: the generator goes on from where it was.
  std::vector<BindingRow> only_other = {rows.back()};
  core::demo_srand(777);
  const int expected = [] {
    core::demo_srand(777);
    return core::demo_rand();
  }();
  core::demo_srand(777);
  effects_bind(ctx, only_other);
  EXPECT_EQ(core::demo_rand(), expected);
}

TEST_F(TypingGlTest, TheFrameLeavesTheCleanState) {
  render::scene_animate(ctx, 0);
  render::scene_view_begin(ctx, 0);
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  content::EffectInstance& slot = ctx.scenes[0].effects[0];
  EXPECT_EQ(slot.restart, 1);
  slot.frame(ctx, slot, 4400);
  EXPECT_EQ(slot.restart, 0);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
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
