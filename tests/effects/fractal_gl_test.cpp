// The fractal volumes drawn for real: the glow appears where the null item is, brightest at its
// core; the volume reaches the 3D texture as computed, once per routine however many items use
// it; and the frame leaves the GL state clean.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "core/gl_names.h"
#include "effects/binding_table.h"
#include "effects/fractal/fractal.h"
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
constexpr int kWidth = kSize;               // the 4:3 picture inside it
constexpr int kHeight = kSize * 3 / 4;
constexpr int kBar = (kSize - kHeight) / 2;

lw::ItemBlock null_at(const char* name, float x, float y, float z) {
  lw::ItemBlock item = lw::null_item(name);
  item.motion[0] = lw::constant_envelope(x);
  item.motion[1] = lw::constant_envelope(y);
  item.motion[2] = lw::constant_envelope(z);
  return item;
}

struct Place {
  float x, y, z;
};
constexpr Place kPlaces[] = {{0, 0, 3}, {0.7f, 0, 3}, {0, -0.45f, 3}, {-0.4f, 0.3f, 4}};

class FractalGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kWidth;
    ctx.height = kHeight;
    ctx.screen_width = ctx.screen_height = kSize;
    ctx.projection_dirty = 1;
    render::render_passes().objects = render::draw_scene_objects;
    fractal_shared_release();  // each test computes its volumes anew
    std::vector<data::PackEntry> entries;
    for (const Place& p : kPlaces) {
      paths.push_back("Demo/Fractal" + std::to_string(paths.size()) + ".lws");
      entries.push_back(test::text_entry(
          paths.back(),
          lw::scene_text(lw::scene_of({null_at("Small_4DFractal_1", p.x, p.y, p.z)}))));
    }
    paths.push_back("Demo/Shared.lws");
    entries.push_back(test::text_entry(
        paths.back(), lw::scene_text(lw::scene_of({null_at("Small_4DFractal_1", 0, 0, 3),
                                                   null_at("Small_4DFractal_2", 0, 0, 3),
                                                   null_at("Small_4DFractal_1", 0, 0, 3)}))));
    test::load_archive(entries);
    ctx.scenes.assign(paths.size(), content::Scene{});
    ctx.scene_count = int32_t(paths.size());
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < paths.size(); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], paths[i].c_str());
      ctx.scenes[i].render.glow_mode = 0;  // only the effect is looked at
      ctx.scenes[i].render.color_ops.clear();
    }
    textures_before = core::gl_names::live(core::gl_names::TEXTURE);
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

  // Green of every picture pixel, rows top first.
  std::vector<int> frame(size_t scene) {
    show(scene);
    render::render_scene_frame(ctx, 0);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (const char* dir = std::getenv("ZARVO_TEST_PICTURES")) {
      std::vector<uint8_t> rgb;
      for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
          const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
          rgb.insert(rgb.end(), p, p + 3);
        }
      }
      content::png_write_file(std::string(dir) + "/fractal" + std::to_string(scene) + ".png",
                              rgb.data(), kSize, kSize, 3, nullptr);
    }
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
  std::vector<std::string> paths;
  int32_t textures_before = 0;
};

// The slices' middle: the slice quad lies at z = -0.5 of its own space, which the facing rotation
// turns towards the viewer, so the stack is centred half a unit in front of the null.
double stack_depth(const Place& p) {
  return p.z - 0.5;
}

// Where the camera at the origin (looking along +z, zoom 3.2) shows the middle of the slices of a
// null at p, in picture pixels from the top left.
void projected(const Place& p, double* x, double* row) {
  const render::Frustum f = render::camera_frustum(3.2f, kWidth, kHeight);
  const double half_width = std::abs(f.left) / 0.1, half_height = f.top / 0.1;
  *x = kWidth / 2.0 + p.x / stack_depth(p) / half_width * kWidth / 2.0;
  *row = kHeight / 2.0 - p.y / stack_depth(p) / half_height * kHeight / 2.0;
}

TEST_F(FractalGlTest, TheGlowAppearsWhereTheNullIsBrightestAtItsCore) {
  // The set is not symmetric about its centre, so its glow's centroid sits a little off the
  // projection of the slices' middle; for places at one depth that offset is the same, and it
  // stays within a small part of the glow's size everywhere.
  double first_dx = 0, first_drow = 0;
  for (size_t s = 0; s < std::size(kPlaces); ++s) {
    SCOPED_TRACE(paths[s]);
    const Place& place = kPlaces[s];
    const std::vector<int> green = frame(s);
    double sum = 0, sx = 0, sy = 0;
    int lit = 0, peak = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) {
        const int g = green[size_t(row * kWidth + x)];
        sum += g;
        sx += g * (x + 0.5);
        sy += g * (row + 0.5);
        lit += g > 8;
        peak = std::max(peak, g);
      }
    }
    ASSERT_GT(lit, 40) << "nothing drawn";
    EXPECT_GT(peak, 40);
    double ex, erow;
    projected(place, &ex, &erow);
    const double dx = sx / sum - ex, drow = sy / sum - erow;
    // The slice quad's half width on the picture.
    const double radius = 0.5 / stack_depth(place) * kWidth / 2.0 /
                          (std::abs(render::camera_frustum(3.2f, kWidth, kHeight).left) / 0.1);
    EXPECT_LT(std::hypot(dx, drow), radius * 0.4);
    if (s == 0) {
      first_dx = dx;
      first_drow = drow;
    } else if (place.z == kPlaces[0].z) {
      EXPECT_NEAR(dx, first_dx, 1.0);
      EXPECT_NEAR(drow, first_drow, 1.0);
    }
    // Brightness falls from the core outwards: the pixels near the centre are the brightest, a
    // ring farther out is dimmer, and beyond the quad nothing is lit.
    const double cx = sx / sum, crow = sy / sum;
    double inner = 0, outer = 0;
    int inner_n = 0, outer_n = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) {
        const double d = std::hypot(x + 0.5 - cx, row + 0.5 - crow);
        const int g = green[size_t(row * kWidth + x)];
        if (d < radius * 0.25) {
          inner += g;
          ++inner_n;
        } else if (d > radius * 0.6 && d < radius * 0.9) {
          outer += g;
          ++outer_n;
        } else if (std::hypot(x + 0.5 - ex, row + 0.5 - erow) > radius * 1.6) {
          ASSERT_LE(g, 2) << "lit far from the fractal at " << x << ", " << row;
        }
      }
    }
    ASSERT_GT(inner_n, 0);
    EXPECT_GT(inner / inner_n, 1.5 * outer / outer_n + 5);
  }
}

TEST_F(FractalGlTest, EachRoutineUploadsItsVolumeOnceForAllItsItems) {
  content::Scene& scene = ctx.scenes.back();
  ASSERT_EQ(scene.effect_count, 3);
  const GLuint first = GLuint(scene.effects[0].param[0].as_int());
  const GLuint second = GLuint(scene.effects[1].param[0].as_int());
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, first);
  for (size_t s = 0; s + 1 < ctx.scenes.size(); ++s) {
    EXPECT_EQ(GLuint(ctx.scenes[s].effects[0].param[0].as_int()), first) << s;
  }
  EXPECT_EQ(GLuint(scene.effects[2].param[0].as_int()), first);
  // Two routines, two volumes, whatever the number of items.
  EXPECT_EQ(core::gl_names::live(core::gl_names::TEXTURE), textures_before + 2);

  // The texture holds the volume as julia_volume computes it, as 8-bit luminance, 64 on a side.
  glBindTexture(GL_TEXTURE_3D, first);
  EXPECT_EQ(test::gl_integer(GL_TEXTURE_BINDING_3D), GLint(first));
  GLint width = 0, depth = 0, format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(depth, 64);
  EXPECT_EQ(format, GL_LUMINANCE8);
  GLint wrap = 0, filter = 0;
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrap);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
  EXPECT_EQ(filter, GL_LINEAR);
  std::vector<uint8_t> uploaded(64 * 64 * 64), expected(64 * 64 * 64);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, uploaded.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_3D, 0);
  const VolumeRecipe recipe = volume_recipe(volume_small_1);
  julia_volume(expected, recipe.iterations, recipe.constant, 64);
  EXPECT_TRUE(uploaded == expected);
  EXPECT_EQ(test::gl_integer(GL_TEXTURE_3D), GL_FALSE);  // setup leaves 3D texturing off
}

TEST_F(FractalGlTest, TheFrameLeavesTheCleanStateAndTheMatrices) {
  show(ctx.scenes.size() - 1);
  render::scene_animate(ctx, 0);
  render::scene_view_begin(ctx, 0);
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  content::Scene& scene = *ctx.current_scene;
  for (int i = 0; i < scene.effect_count; ++i) {
    SCOPED_TRACE(i);
    content::EffectInstance& slot = scene.effects[i];
    EXPECT_EQ(slot.restart, 1);
    slot.frame(ctx, slot, 1500);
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
