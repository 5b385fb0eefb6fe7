// The screen-space passes on the real driver: the glow's working region, the glow spreading light
// around a glow mask and nowhere else, the colour-matrix pass against the CPU matrix inside the
// picture rectangle (also for a picture larger than the post textures were made for), depth of
// field sharp at the focus and blurred away from it, and the clean GL state after each pass.
#include "render/post_passes.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/engine_state.h"
#include "core/gl_names.h"
#include "programs/material_fragment_program.h"
#include "programs/post_resources.h"
#include "render/color_matrix.h"
#include "render/gl_state.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/meshes.h"

namespace zarvo::render {
namespace {

namespace lw = tools::lightwave;
namespace names = core::gl_names;

TEST(GlowRegion, IsTheShrunkenPictureWithItsMarginInsideThePicture) {
  struct Case {
    int32_t width, height, downsample;
    GlowRegion region;
  };
  const Case cases[] = {
      {400, 300, 4, {164, 139}}, {640, 480, 2, {384, 304}}, {640, 480, 4, {224, 184}},
      {400, 300, 1, {400, 300}},  // the margin would reach past the picture
      {400, 300, 0, {400, 300}},  // no divisor counts as 1
      {100, 40, 2, {100, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "/" +
                 std::to_string(c.downsample));
    const GlowRegion r = glow_region(c.width, c.height, c.downsample);
    EXPECT_EQ(r.width, c.region.width);
    EXPECT_EQ(r.height, c.region.height);
  }
}

// Every pixel whose enlarged lookup of the mask touches a texel that is not 0 lies in the area,
// checked against a brute-force walk of the bilinear lookup; the area keeps within a few pixels
// of the lit texels, so that it saves work, and inside the picture.
TEST(GlowArea, HoldsEveryPixelTheLitTexelsReach) {
  struct Case {
    const char* name;
    int32_t width, height, downsample;
    std::vector<std::pair<int32_t, int32_t>> lit;  // texels, x and y
  };
  const Case cases[] = {
      {"nothing lit", 64, 48, 4, {}},
      {"corner texel", 64, 48, 4, {{0, 0}}},
      {"middle texels", 64, 48, 4, {{5, 3}, {9, 7}}},
      {"texel past the picture's shrunken edge", 64, 48, 4, {{16, 12}}},
      {"downsample 2", 40, 30, 2, {{7, 2}}},
      {"odd sizes", 37, 23, 3, {{12, 7}, {0, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mask with its margin; the padding byte at the end of every row is not a texel.
    const int32_t mask_w = c.width / c.downsample + 8, mask_h = c.height / c.downsample + 8;
    const int32_t stride = mask_w + 1;
    std::vector<uint8_t> alpha(static_cast<size_t>(stride * mask_h), 0);
    for (int32_t y = 0; y < mask_h; ++y) alpha[static_cast<size_t>(y * stride + mask_w)] = 255;
    for (const auto& [x, y] : c.lit) alpha[static_cast<size_t>(y * stride + x)] = 1;
    const GlowArea area =
        glow_area(alpha.data(), mask_w, mask_h, stride, c.downsample, c.width, c.height);
    if (c.lit.empty()) {
      EXPECT_EQ(area.width, 0);
      continue;
    }
    EXPECT_GE(area.x, 0);
    EXPECT_GE(area.y, 0);
    EXPECT_LE(area.x + area.width, c.width);
    EXPECT_LE(area.y + area.height, c.height);
    // The texels that pixel p blends along one axis.
    const auto touches = [&](int32_t p, int32_t texel) {
      const int32_t t0 = static_cast<int32_t>(
          std::floor((static_cast<float>(p) + 0.5f) / static_cast<float>(c.downsample) - 0.5f));
      return texel == t0 || texel == t0 + 1;
    };
    int32_t reached = 0;
    for (int32_t py = 0; py < c.height; ++py) {
      for (int32_t px = 0; px < c.width; ++px) {
        bool lit = false;
        for (const auto& [x, y] : c.lit) lit = lit || (touches(px, x) && touches(py, y));
        if (!lit) continue;
        ++reached;
        EXPECT_TRUE(px >= area.x && px < area.x + area.width && py >= area.y &&
                    py < area.y + area.height)
            << px << "," << py;
      }
    }
    // Tight: no more than two pixels beyond the reach of the lit texels on each side.
    int32_t min_x = c.width, max_x = -1, min_y = c.height, max_y = -1;
    for (int32_t py = 0; py < c.height; ++py) {
      for (int32_t px = 0; px < c.width; ++px) {
        for (const auto& [x, y] : c.lit) {
          if (!touches(px, x) || !touches(py, y)) continue;
          min_x = std::min(min_x, px);
          max_x = std::max(max_x, px);
          min_y = std::min(min_y, py);
          max_y = std::max(max_y, py);
        }
      }
    }
    if (reached == 0) continue;  // lit beyond what the picture looks up
    EXPECT_GE(area.x, min_x - 2);
    EXPECT_LE(area.x + area.width, max_x + 1 + 2);
    EXPECT_GE(area.y, min_y - 2);
    EXPECT_LE(area.y + area.height, max_y + 1 + 2);
  }
}

// A window of `width` x `height` pixels to draw into: a framebuffer object with a colour and a
// depth texture, bound while it lives. The shared context's own window is too small for the
// passes' pixel-sized taps.
class Target {
 public:
  Target(int width, int height) : width_(width), height_(height) {
    colour_ = make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    depth_ = make(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    framebuffer_ = names::framebuffer();
    bind_(GL_FRAMEBUFFER, framebuffer_);
    attach_(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    attach_(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    complete_ = status_(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~Target() {
    bind_(GL_FRAMEBUFFER, 0);
    names::release(names::FRAMEBUFFER, framebuffer_);
    names::release(names::TEXTURE, colour_);
    names::release(names::TEXTURE, depth_);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  bool complete() const { return complete_; }

  // RGBA of every pixel, rows bottom first.
  std::vector<uint8_t> read() const {
    std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

 private:
  GLuint make(GLint format, GLenum data_format, GLenum type) const {
    const GLuint t = names::texture();
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width_, height_, 0, data_format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
  }

  PFNGLBINDFRAMEBUFFERPROC bind_ = test::gl_entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  PFNGLFRAMEBUFFERTEXTURE2DPROC attach_ =
      test::gl_entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status_ =
      test::gl_entry<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
  int width_, height_;
  GLuint colour_ = 0, depth_ = 0, framebuffer_ = 0;
  bool complete_ = false;
};

using Rgba = std::array<int, 4>;

struct Frame {
  int width = 0;
  std::vector<uint8_t> rgba;
  Rgba at(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

class PostPassesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(test::gl_window(), nullptr); }
  void TearDown() override {
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    ctx.objects.objects.clear();
    release_post();
    ctx.width = ctx.height = ctx.client_width = ctx.client_height = test::kGlWindowSize;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Deletes the post textures and programs, so that the next case makes its own.
  void release_post() {
    if (!ctx.post) return;
    programs::PostResources& r = *ctx.post;
    for (GLuint* t : {&r.screen_texture, &r.depth_texture, &r.dof_texture}) {
      names::release(names::TEXTURE, *t);
    }
    names::release(names::FRAMEBUFFER, r.dof_framebuffer);
    names::release(names::FRAMEBUFFER, r.frame_framebuffer);
    names::release(names::TEXTURE, r.frame_texture);
    names::release(names::FRAMEBUFFER, r.frame_framebuffer);
    names::release(names::TEXTURE, r.frame_texture);
    names::release(names::RENDERBUFFER, r.dof_depth_buffer);
    for (GLuint* p : {&r.dof_blur_program, &r.glow_blur_h_program, &r.glow_blur_v_program,
                      &r.glow_light_program, &r.dof_color_program}) {
      names::release(names::PROGRAM, *p);
    }
    ctx.post.reset();
  }

  // A client area of `client_w` x `client_h` with a picture of `w` x `h` centred in it, and the
  // post resources `scene` needs for a screen of `screen_w` x `screen_h`.
  void picture(content::Scene& scene, int client_w, int client_h, int w, int h, int screen_w,
               int screen_h) {
    ctx.client_width = client_w;
    ctx.client_height = client_h;
    ctx.width = w;
    ctx.height = h;
    ctx.screen_width = screen_w;
    ctx.screen_height = screen_h;
    ctx.fullscreen = 0;
    release_post();
    names::release(names::PROGRAM, scene.render.color_program);
    ctx.post = std::make_shared<programs::PostResources>();
    programs::ScenePost post;
    post.color_ops = !scene.render.color_ops.empty();
    post.glow_mode = scene.render.glow_mode;
    post.depth_of_field = true;
    programs::post_resources_build(*ctx.post, post, ctx, programs::fragment_dialect(*ctx.caps));
    scene.render.post_width = post.post_width;
    scene.render.post_height = post.post_height;
    scene.render.color_program = post.color_program;
  }

  // Fills the whole client area with `fill` and, when `square` is set, a square of `side`
  // pixels centred on the picture with `square`; then sets the viewport to the picture.
  void draw_frame(std::array<float, 4> fill, const float* square = nullptr, int side = 0) {
    gl_state(GLS_DEPTH_TEST_OFF | GLS_CULL_OFF);
    glViewport(0, 0, ctx.client_width, ctx.client_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, ctx.client_width, 0, ctx.client_height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(fill[0], fill[1], fill[2], fill[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A gradient over the picture, so that the pass sees many colours.
    const ScreenRect r = screen_rect(ctx);
    glBegin(GL_QUADS);
    glColor4f(0.9f, 0.1f, 0.3f, fill[3]);
    glVertex2i(r.x, r.y);
    glColor4f(0.1f, 0.8f, 0.6f, fill[3]);
    glVertex2i(r.x + r.width, r.y);
    glColor4f(0.4f, 0.4f, 0.95f, fill[3]);
    glVertex2i(r.x + r.width, r.y + r.height);
    glColor4f(fill[0], fill[1], fill[2], fill[3]);
    glVertex2i(r.x, r.y + r.height);
    glEnd();
    if (square != nullptr) {
      const int x = r.x + r.width / 2 - side / 2, y = r.y + r.height / 2 - side / 2;
      glColor4fv(square);
      glRecti(x, y, x + side, y + side);
    }
    glColor4f(1, 1, 1, 1);
    gl_state(GLS_CLEAN);
    glViewport(r.x, r.y, r.width, r.height);
  }

  Frame read(const Target& target) const { return {ctx.client_width, target.read()}; }

  void expect_clean() const {
    EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
  }

  core::DemoContext& ctx = test::gl_demo_context();
};

int brightness(const Rgba& c) {
  return std::max({c[0], c[1], c[2]});
}

TEST_F(PostPassesTest, ColourMatrixPassMatchesTheCpuMatrixInsideThePicture) {
  content::Scene scene;
  const float contrast[3] = {1.3f, 1.3f, 1.3f}, offset[3] = {0.05f, -0.1f, 0.02f};
  const float hue[3] = {35, 0, 0}, saturation[3] = {0.6f, 0.7f, 0}, gain[3] = {0.9f, 1, 0.8f};
  color_op_append(scene.render.color_ops, 0, contrast);
  color_op_append(scene.render.color_ops, 1, offset);
  color_op_append(scene.render.color_ops, 2, hue);
  color_op_append(scene.render.color_ops, 3, saturation);
  color_op_append(scene.render.color_ops, 4, gain);
  const core::Matrix4 m = color_matrix_build(scene.render.color_ops, 0);

  struct Case {
    const char* name;
    int client_w, client_h, w, h, screen_w, screen_h;
    bool in_frame_texture;  // the frame drawn into the frame texture, as a frame of the player
  };
  const Case cases[] = {
      {"picture with bars", 200, 170, 160, 120, 200, 170, false},
      // Grown past the screen texture made for a 300-pixel screen (512): the texture follows.
      {"picture larger than the post textures", 700, 540, 680, 510, 300, 200, false},
      // At the window's corner, below the window's extra row: the pass reads the frame texture,
      // and the row keeps the backdrop that the frame's clear gives the window.
      {"frame drawn into its texture", 160, 121, 160, 120, 160, 121, true},
  };
  const std::array<float, 4> fill = {0.2f, 0.3f, 0.7f, 1};
  std::copy(fill.begin(), fill.begin() + 3, scene.backdrop_color);
  ctx.current_scene = &scene;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target target(c.client_w, c.client_h);
    ASSERT_TRUE(target.complete());
    picture(scene, c.client_w, c.client_h, c.w, c.h, c.screen_w, c.screen_h);
    draw_frame(fill);
    const Frame before = read(target);
    if (c.in_frame_texture) {
      glClearColor(1, 0, 0, 1);  // what the window holds from before: the pass must not show it
      glClear(GL_COLOR_BUFFER_BIT);
      frame_image_begin(ctx, false);
      draw_frame(fill);  // into the frame texture
    }
    color_matrix_pass(ctx, scene, 0);
    expect_clean();
    const Frame after = read(target);

    const ScreenRect r = screen_rect(ctx);
    int worst = 0, outside_changed = 0;
    for (int y = 0; y < c.client_h; ++y) {
      for (int x = 0; x < c.client_w; ++x) {
        const Rgba in = before.at(x, y), out = after.at(x, y);
        const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        if (!inside) {
          // The colours only: the frame's clear leaves alpha 0 where draw_frame leaves 1.
          outside_changed += !std::equal(in.begin(), in.begin() + 3, out.begin());
          continue;
        }
        for (int row = 0; row < 3; ++row) {
          const float* e = &m.m[4 * row];
          const float v = e[0] * float(in[0]) / 255 + e[1] * float(in[1]) / 255 +
                          e[2] * float(in[2]) / 255 + e[3];
          const int want = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
          worst = std::max(worst, std::abs(out[size_t(row)] - want));
        }
      }
    }
    EXPECT_LE(worst, 2);
    EXPECT_EQ(outside_changed, 0);  // the bars stay as they were
    EXPECT_NE(before.at(r.x + 5, r.y + 5), after.at(r.x + 5, r.y + 5));
  }
  names::release(names::PROGRAM, scene.render.color_program);
}

// The frame is a dull gradient without glow (alpha 0) and a bright square whose alpha is 1.
TEST_F(PostPassesTest, GlowSpreadsLightAroundTheMaskOnlyAndModeTwoDarkensTheRest) {
  struct Case {
    uint8_t mode;
    int far_change;  // what becomes of the picture far from the square: 0 kept, -1 darker
  };
  for (const Case c : {Case{1, 0}, Case{2, -1}}) {
    SCOPED_TRACE(int(c.mode));
    Target target(200, 170);
    ASSERT_TRUE(target.complete());
    content::Scene scene;
    scene.render.glow_mode = c.mode;
    scene.render.glow_downsample = 2;
    const float glow_colour[4] = {0.6f, 1, 0.7f, 1};
    std::copy(glow_colour, glow_colour + 4, scene.render.glow_color);
    picture(scene, 200, 170, 160, 120, 200, 170);
    const float square[4] = {0.5f, 0.5f, 0.5f, 1};
    draw_frame({0.2f, 0.2f, 0.2f, 0}, square, 16);
    const Frame before = read(target);
    glow_pass(ctx, scene);
    expect_clean();
    const Frame after = read(target);

    const ScreenRect r = screen_rect(ctx);
    const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    // Beside and above the square, within the blur's reach (wider vertically): the glow colour
    // is added, in mode 2 to a frame darkened by the blurred mask.
    for (const auto& [x, y] : {std::pair{cx + 11, cy}, std::pair{cx - 12, cy},
                               std::pair{cx, cy + 16}, std::pair{cx, cy - 17}}) {
      SCOPED_TRACE(std::to_string(x - cx) + "," + std::to_string(y - cy));
      const Rgba b = before.at(x, y), a = after.at(x, y);
      if (c.mode == 1) {
        EXPECT_GT(a[1] - b[1], 8);
        EXPECT_GT(a[1] - b[1], a[0] - b[0] + 3);  // green: the glow colour's strongest
      } else {
        EXPECT_GT(a[1], 10);
        EXPECT_LT(brightness(a), brightness(b));
      }
    }
    // Far from it: mode 1 keeps the frame, mode 2 darkens it to black.
    for (const auto& [x, y] :
         {std::pair{r.x + 10, r.y + 10}, std::pair{cx + 50, cy}, std::pair{cx, cy + 45}}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      if (c.far_change == 0) {
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(after.at(x, y)[k], before.at(x, y)[k], 2);
      } else {
        EXPECT_LE(brightness(after.at(x, y)), 2);
        EXPECT_GT(brightness(before.at(x, y)), 40);
      }
    }
    // Outside the picture nothing moves, whatever the glow reaches.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{195, 85}, std::pair{100, 168}}) {
      for (size_t k = 0; k < 3; ++k) EXPECT_EQ(after.at(x, y)[k], before.at(x, y)[k]);
    }
  }
}

// The blurs at the shrunken size with one combining pass give the picture of the full-size
// vertical pass (the form the NV dialect keeps), within a few levels.
TEST_F(PostPassesTest, GlowAtTheSmallSizeMatchesTheFullSizePass) {
  for (uint8_t downsample : {2, 3, 4}) {
    SCOPED_TRACE(int(downsample));
    Target target(200, 170);
    content::Scene scene;
    scene.render.glow_mode = 2;
    scene.render.glow_downsample = downsample;
    for (float& c : scene.render.glow_color) c = 1;
    picture(scene, 200, 170, 160, 120, 200, 170);
    ASSERT_NE(ctx.post->glow_light_program, 0u);
    const float square[4] = {0.6f, 0.6f, 0.6f, 1};
    draw_frame({0.2f, 0.2f, 0.2f, 0}, square, 24);
    glow_pass(ctx, scene);
    const Frame small = read(target);
    const GLuint combine = ctx.post->glow_light_program;
    ctx.post->glow_light_program = 0;
    draw_frame({0.2f, 0.2f, 0.2f, 0}, square, 24);
    glow_pass(ctx, scene);
    ctx.post->glow_light_program = combine;
    expect_clean();
    const Frame full = read(target);
    int worst = 0, lit = 0;
    double sum = 0;
    for (size_t i = 0; i < small.rgba.size(); i += 4) {
      for (size_t k = 0; k < 3; ++k) {
        const int d = std::abs(small.rgba[i + k] - full.rgba[i + k]);
        worst = std::max(worst, d);
        sum += d;
      }
      lit += full.rgba[i + 1] > 30;
    }
    EXPECT_GT(lit, 24 * 24);  // the square and its halo: not a black picture
    EXPECT_LE(worst, 12);
    EXPECT_LT(sum / double(small.rgba.size() / 4 * 3), 1.0);
  }
}

// The first frame after loading finds lighting on (the loading bar leaves it so) and the last
// effect's material set: the glow is the same as with lighting off.
TEST_F(PostPassesTest, GlowIsTheSameWhateverLightingWasLeftOn) {
  Target target(200, 170);
  content::Scene scene;
  scene.render.glow_mode = 1;
  scene.render.glow_downsample = 2;
  for (float& c : scene.render.glow_color) c = 1;
  picture(scene, 200, 170, 160, 120, 200, 170);
  const float square[4] = {0.5f, 0.5f, 0.5f, 1};
  draw_frame({0.2f, 0.2f, 0.2f, 0}, square, 24);
  glow_pass(ctx, scene);
  const Frame unlit = read(target);
  const float material[4] = {0.3f, 0.3f, 0.3f, 0.1f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
  draw_frame({0.2f, 0.2f, 0.2f, 0}, square, 24);
  glEnable(GL_LIGHTING);
  glow_pass(ctx, scene);
  const bool lighting_left = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  const float standard[4] = {0.8f, 0.8f, 0.8f, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, standard);
  EXPECT_FALSE(lighting_left);
  EXPECT_EQ(read(target).rgba, unlit.rgba);
}

TEST_F(PostPassesTest, GlowModeZeroDrawsNothingEvenWithItsPrograms) {
  Target target(200, 170);
  content::Scene scene;
  scene.render.glow_mode = 1;
  picture(scene, 200, 170, 160, 120, 200, 170);  // the glow programs exist
  scene.render.glow_mode = 0;
  const float square[4] = {1, 1, 1, 1};
  draw_frame({0.2f, 0.2f, 0.2f, 0}, square, 10);
  const Frame before = read(target);
  glow_pass(ctx, scene);
  EXPECT_EQ(read(target).rgba, before.rgba);
}

// ---- Depth of field through the engine: a near cube in focus, a far one out of it ----

data::PackEntry entry(const char* path, const std::string& text) {
  return {path, {text.begin(), text.end()}};
}

lw::ItemBlock cube_at(float x, float y, float z) {
  lw::ItemBlock item;
  item.name = "Demo/cube.lwo";
  item.motion[0] = lw::constant_envelope(x);
  item.motion[1] = lw::constant_envelope(y);
  item.motion[2] = lw::constant_envelope(z);
  item.motion[3] = lw::constant_envelope(0.6f);  // three faces to the camera: edges inside
  item.motion[4] = lw::constant_envelope(0.5f);
  return item;
}

// Local contrast of the edges in the box [x0, x1) x [y0, y1): the mean, over its rows and
// columns, of the largest brightness step across kSpan pixels. A blur spreads each edge wider
// than that; the filtering of a texture lookup softens it by a pixel at most.
constexpr int kSpan = 3;
double contrast(const Frame& f, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    int largest = 0;
    for (int x = x0; x < x1 - kSpan; ++x) {
      const int step = brightness(f.at(x + kSpan, y)) - brightness(f.at(x, y));
      largest = std::max(largest, std::abs(step));
    }
    sum += largest;
  }
  for (int x = x0; x < x1; ++x) {
    int largest = 0;
    for (int y = y0; y < y1 - kSpan; ++y) {
      const int step = brightness(f.at(x, y + kSpan)) - brightness(f.at(x, y));
      largest = std::max(largest, std::abs(step));
    }
    sum += largest;
  }
  return sum / (x1 - x0 + y1 - y0);
}

TEST_F(PostPassesTest, DepthOfFieldKeepsTheFocusSharpAndBlursTheFarObject) {
  constexpr int kW = 640, kH = 480;
  Target target(kW, kH);
  ASSERT_TRUE(target.complete());
  ctx.width = ctx.client_width = ctx.screen_width = kW;
  ctx.height = ctx.client_height = ctx.screen_height = kH;
  ctx.fullscreen = 0;

  // The settings row: depth scale 0.5, circle of confusion 2, focus from the camera. The near
  // cube is 1.2 units away (0.6 scaled), where the camera focuses; the far one 6 units away.
  lw::SceneFile s;
  s.items = {cube_at(-0.2f, 0, 1.2f), cube_at(1.3f, 0, 6)};
  s.items[0].motion[6] = s.items[0].motion[7] = s.items[0].motion[8] = lw::constant_envelope(0.2f);
  lw::LightBlock light;
  light.type = 1;
  light.motion[1] = lw::constant_envelope(2);
  light.motion[2] = lw::constant_envelope(-2);
  s.lights = {light};
  lw::CameraBlock camera;
  camera.depth_of_field = true;
  camera.focal_distance = 0.6f;
  camera.lens_fstop = 60;
  s.cameras = {camera};
  s.backdrop = {0.3f, 0.3f, 0.35f};
  const char* path = "Demo/Scena_z_dziadem_twarz_reka_zblizenie.lws";
  test::load_archive({entry(path, lw::scene_text(s)),
                      {"Demo/cube.lwo", lw::lwo_object_bytes(tools::sample::cube(1))}});
  app::EngineState engine;
  ctx.scenes.assign(1, content::Scene{});
  app::gl_state_init(ctx, engine);
  app::engine_load_scene(ctx, engine, ctx.scenes[0], path);
  ctx.current_scene = &ctx.scenes[0];
  ctx.current_camera = &ctx.scenes[0].cameras[0];
  ASSERT_TRUE(ctx.current_camera->depth_of_field);
  render_passes().objects = draw_scene_objects;

  render_scene_frame(ctx, 0);
  expect_clean();
  const Frame blurred = read(target);
  ctx.current_camera->depth_of_field = 0;
  render_scene_frame(ctx, 0);
  const Frame sharp = read(target);
  render_passes().objects = nullptr;

  // The near cube fills the left of the picture's middle, the far one sits right of it. The
  // near box stays inside the cube's outline (whose outer side takes the blur of the background
  // behind it) and holds the edges between its faces.
  const double near_sharp = contrast(sharp, 110, 170, 270, 310);
  const double near_blurred = contrast(blurred, 110, 170, 270, 310);
  const double far_sharp = contrast(sharp, 380, 140, 580, 340);
  const double far_blurred = contrast(blurred, 380, 140, 580, 340);
  ASSERT_GT(near_sharp, 10);
  ASSERT_GT(far_sharp, 10);  // both boxes hold edges to blur
  EXPECT_NEAR(near_blurred, near_sharp, near_sharp * 0.1);
  EXPECT_LT(far_blurred, far_sharp * 0.7);
}

}  // namespace
}  // namespace zarvo::render
