// The full-screen picture and the screen blur drawn for real: the picture shows the top three
// quarters of its image over the 4:3 picture, the blur smooths its edges in place, and both leave
// the GL state clean.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "effects/binding_table.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/scene_writer.h"

namespace zarvo::effects {
namespace {

namespace lw = tools::lightwave;

constexpr int kSize = test::kGlWindowSize;  // the window: kSize x kSize
constexpr int kWidth = kSize;               // the 4:3 picture inside it, with bars above and below
constexpr int kHeight = kSize * 3 / 4;
constexpr int kBar = (kSize - kHeight) / 2;

// A kSize x kSize RGB image, rows top first, from the colour of each pixel.
template <class F>
std::vector<uint8_t> png_of(F colour) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const std::array<uint8_t, 3> c = colour(x, y);
      rgb.insert(rgb.end(), c.begin(), c.end());
    }
  }
  return content::png_encode(rgb.data(), kSize, kSize, 3);
}

// Bands of a quarter each, top down: red, green, blue, white. The picture shows the first three.
std::vector<uint8_t> bands() {
  return png_of([](int, int y) -> std::array<uint8_t, 3> {
    switch (y * 4 / kSize) {
      case 0:
        return {255, 0, 0};
      case 1:
        return {0, 255, 0};
      case 2:
        return {0, 0, 255};
      default:
        return {255, 255, 255};
    }
  });
}

// A white square on black, inside the shown part: columns 16 to 47, rows 8 to 39.
constexpr int kSquareLeft = 16, kSquareRight = 48, kSquareTop = 8, kSquareBottom = 40;
std::vector<uint8_t> square() {
  return png_of([](int x, int y) -> std::array<uint8_t, 3> {
    const bool in = x >= kSquareLeft && x < kSquareRight && y >= kSquareTop && y < kSquareBottom;
    return in ? std::array<uint8_t, 3>{255, 255, 255} : std::array<uint8_t, 3>{0, 0, 0};
  });
}

lw::ItemBlock null_at_x(const char* name, float x) {
  lw::ItemBlock item = lw::null_item(name);
  item.motion[0] = lw::constant_envelope(x);
  return item;
}

data::PackEntry scene_entry(const char* path, std::vector<lw::ItemBlock> items) {
  return test::text_entry(path, lw::scene_text(lw::scene_of(std::move(items))));
}

class ScreenEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kWidth;
    ctx.height = kHeight;
    ctx.screen_width = ctx.screen_height = kSize;
    render::render_passes().objects = render::draw_scene_objects;
    const char* paths[] = {"Demo/Picture.lws", "Demo/Square.lws", "Demo/SquareBlurred.lws"};
    test::load_archive({
        {"Demo/Please_dont_dissappear.png", bands()},
        {"Demo/Apocalypse.png", square()},
        scene_entry(paths[0], {lw::null_item("PleaseDontDissappear")}),
        scene_entry(paths[1], {lw::null_item("Apocalypse")}),
        scene_entry(paths[2],
                    {lw::null_item("Apocalypse"), null_at_x("HorizontalGaussian", kBlurSize)}),
    });
    ctx.scenes.assign(std::size(paths), content::Scene{});
    ctx.scene_count = int32_t(std::size(paths));
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < std::size(paths); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], paths[i]);
      // The scenes' own glow and colour grading would change the pictures the effects are
      // compared with; only the effects are looked at here.
      ctx.scenes[i].render.glow_mode = 0;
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

  void show(size_t scene) {
    ctx.current_scene = &ctx.scenes[scene];
    ctx.current_camera = &ctx.scenes[scene].cameras[0];
  }

  // The frame of `scene` at 0 ms, RGBA rows bottom first over the whole window.
  std::vector<uint8_t> frame(size_t scene) {
    show(scene);
    render::render_scene_frame(ctx, 0);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  static constexpr float kBlurSize = 0.02f;  // taps 1 to 6 texels of the 512-wide copy apart
  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

// Pixel (x, row) of a picture of `width` x `height` centred in the window, `row` counted from
// its top.
std::array<int, 3> at(const std::vector<uint8_t>& rgba, int x, int row, int width = kWidth,
                      int height = kHeight) {
  const int left = (kSize - width) / 2, bottom = (kSize - height) / 2;
  const int y = bottom + height - 1 - row;
  const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(left + x)) * 4];
  return {p[0], p[1], p[2]};
}

TEST_F(ScreenEffectsTest, ThePictureFillsThePictureRectangleWithTheTopThreeQuartersOfItsImage) {
  // The loading bar leaves fixed-function lighting on for the first frame of playback.
  glEnable(GL_LIGHTING);
  const std::vector<uint8_t> rgba = frame(0);
  glDisable(GL_LIGHTING);
  // Each shown band takes a third of the picture; the image's bottom quarter is not shown.
  struct Band {
    int first_row, last_row;
    std::array<int, 3> colour;
  };
  const Band shown[] = {{1, kHeight / 3 - 2, {255, 0, 0}},
                        {kHeight / 3 + 1, 2 * kHeight / 3 - 2, {0, 255, 0}},
                        {2 * kHeight / 3 + 1, kHeight - 1, {0, 0, 255}}};
  for (const Band& band : shown) {
    for (int row = band.first_row; row <= band.last_row; ++row) {
      for (int x : {0, kWidth / 2, kWidth - 1}) {
        const std::array<int, 3> c = at(rgba, x, row);
        for (int k = 0; k < 3; ++k) {
          ASSERT_NEAR(c[size_t(k)], band.colour[size_t(k)], 3) << "x " << x << " row " << row;
        }
      }
    }
  }
  int white = 0;
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      const std::array<int, 3> c = at(rgba, x, row);
      white += c[0] > 200 && c[1] > 200 && c[2] > 200;
    }
  }
  EXPECT_EQ(white, 0);
}

// Values strictly between black and white along a line of the picture.
int soft_pixels(const std::vector<int>& line) {
  int soft = 0;
  for (int v : line) soft += v > 12 && v < 243;
  return soft;
}

// Where `line` first rises through half of white, with sub-pixel interpolation.
double rising_edge(const std::vector<int>& line) {
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i - 1] < 128 && line[i] >= 128) {
      return double(i - 1) + double(128 - line[i - 1]) / double(line[i] - line[i - 1]);
    }
  }
  return -1;
}

TEST_F(ScreenEffectsTest, TheScreenBlurSmoothsBothEdgesWhereTheyAreAfterAResizeToo) {
  // The picture with bars above and below, then (the window resized) with bars on all sides.
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{kWidth, kHeight}, Size{kSize * 3 / 4, kSize * 9 / 16}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ctx.width = size.width;
    ctx.height = size.height;
    ctx.projection_dirty = 1;
    const std::vector<uint8_t> sharp = frame(1);
    const std::vector<uint8_t> blurred = frame(2);
    const int mid_row = size.height / 2, mid_x = size.width / 2;
    struct Line {
      const char* what;
      std::vector<int> sharp, blurred;
      int middle;
    };
    Line across{"row across the square (horizontal pass)", {}, {}, mid_x};
    Line down{"column down the square (vertical pass)", {}, {}, mid_row};
    for (int x = 0; x < size.width; ++x) {
      across.sharp.push_back(at(sharp, x, mid_row, size.width, size.height)[1]);
      across.blurred.push_back(at(blurred, x, mid_row, size.width, size.height)[1]);
    }
    for (int row = 0; row < size.height; ++row) {
      down.sharp.push_back(at(sharp, mid_x, row, size.width, size.height)[1]);
      down.blurred.push_back(at(blurred, mid_x, row, size.width, size.height)[1]);
    }
    for (const Line& line : {across, down}) {
      SCOPED_TRACE(line.what);
      // At most the one pixel of each edge that the picture's scaling filters.
      EXPECT_LE(soft_pixels(line.sharp), 2);
      EXPECT_GE(soft_pixels(line.blurred), soft_pixels(line.sharp) + 6);  // three on each edge
      // The blur is symmetric and reads the copy where the picture is (inside the bars): the
      // edge stays in place.
      EXPECT_NEAR(rising_edge(line.blurred), rising_edge(line.sharp), 1.0);
      EXPECT_GT(line.blurred[size_t(line.middle)], 240);  // the middle of the square stays white
      // Far outside it black; at a border of a picture smaller than the texture's earlier copies
      // the outer taps read texels beyond this copy, so only the first size is checked there.
      if (size.width == kWidth) {
        EXPECT_LT(line.blurred[0], 12);
      }
    }
  }
}

TEST_F(ScreenEffectsTest, EveryEffectFrameLeavesTheCleanStateAndTheMatrices) {
  show(2);
  render::scene_animate(ctx, 0);
  render::scene_view_begin(ctx, 0);
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  content::Scene& scene = *ctx.current_scene;
  ASSERT_EQ(scene.effect_count, 2);
  for (int i = 0; i < scene.effect_count; ++i) {
    SCOPED_TRACE(i);
    content::EffectInstance& slot = scene.effects[i];
    EXPECT_EQ(slot.restart, 1);
    slot.frame(ctx, slot, 0);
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
}

}  // namespace
}  // namespace zarvo::effects
