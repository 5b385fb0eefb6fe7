// The depth-of-field blur on the real driver: the blur that also applies the colour matrix gives
// the same picture as the blur followed by the colour-matrix pass, and the blur reaches past the
// picture's edges without darkening them.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/gl_names.h"
#include "programs/material_fragment_program.h"
#include "programs/post_resources.h"
#include "render/color_matrix.h"
#include "render/gl_state.h"
#include "render/post_passes.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"

namespace zarvo::render {
namespace {

namespace names = core::gl_names;

// The picture is centred in the client area, which leaves bars of (200 - 160) / 2 = 20 pixels at
// the left and right and (170 - 120) / 2 = 25 at the bottom and top.
constexpr int kClientW = 200, kClientH = 170, kW = 160, kH = 120;

// A framebuffer object of the client size with a colour texture, bound while it lives: the
// shared context's window is too small for the blur's taps.
class Target {
 public:
  // The entry points are member initialisers, so they are looked up before this body runs and a GL
  // context must already be current.
  Target() {
    colour_ = names::texture();
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kClientW, kClientH, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The texture has a single level, and GL's default minifying filter expects mipmaps, without
    // which the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    framebuffer_ = names::framebuffer();
    bind_(GL_FRAMEBUFFER, framebuffer_);
    attach_(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    // The result is stored for the test to assert, because a fatal gtest assertion cannot be used
    // in a constructor.
    complete_ = status_(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  // The window's framebuffer is bound again before the names are released, so nothing is left
  // drawing into a deleted object.
  ~Target() {
    bind_(GL_FRAMEBUFFER, 0);
    names::release(names::FRAMEBUFFER, framebuffer_);
    names::release(names::TEXTURE, colour_);
  }
  // The object owns its GL names; a copy would release them a second time.
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  bool complete() const { return complete_; }

  // Reads whatever framebuffer is bound, so it gives this target's pixels only if the pass before
  // it left the target bound. Rows come bottom first.
  std::vector<uint8_t> read() const {
    std::vector<uint8_t> rgba(size_t(kClientW) * kClientH * 4);
    glReadPixels(0, 0, kClientW, kClientH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

 private:
  PFNGLBINDFRAMEBUFFERPROC bind_ = test::gl_entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  PFNGLFRAMEBUFFERTEXTURE2DPROC attach_ =
      test::gl_entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status_ =
      test::gl_entry<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
  GLuint colour_ = 0, framebuffer_ = 0;
  bool complete_ = false;
};

// Pixel coordinates over the whole client area, cleared to black, no depth test.
void client_begin() {
  gl_state(GLS_DEPTH_TEST_OFF | GLS_CULL_OFF);
  glViewport(0, 0, kClientW, kClientH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kClientW, 0, kClientH, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Over the picture rectangle, lower left at (x, y): a checkerboard of `cell`-pixel squares in two
// colours (edges for the blur to soften), or with cell 0 a gradient whose depth and blur amounts
// vary across the picture.
void draw(int x, int y, int cell) {
  client_begin();
  if (cell == 0) {
    glBegin(GL_QUADS);
    glColor4f(0.2f, 0.1f, 0.1f, 0.3f);
    glVertex2i(x, y);
    glColor4f(0.9f, 0.4f, 0.9f, 0.6f);
    glVertex2i(x + kW, y);
    glColor4f(0.6f, 0.8f, 0.5f, 0.9f);
    glVertex2i(x + kW, y + kH);
    glColor4f(0.1f, 0.5f, 0.3f, 0.1f);
    glVertex2i(x, y + kH);
    glEnd();
  } else {
    for (int j = 0; j < kH / cell; ++j) {
      for (int i = 0; i < kW / cell; ++i) {
        if ((i + j) % 2 == 0) {
          glColor4f(0.85f, 0.6f, 0.2f, 1);
        } else {
          glColor4f(0.1f, 0.25f, 0.55f, 1);
        }
        glRecti(x + i * cell, y + j * cell, x + (i + 1) * cell, y + (j + 1) * cell);
      }
    }
  }
  glColor4f(1, 1, 1, 1);
  gl_state(GLS_CLEAN);
  glViewport(x, y, kW, kH);
}

// A camera with depth of field over `scene`, both current in `ctx`.
void dof_view(core::DemoContext& ctx, content::Scene& scene, content::SceneCamera& camera,
              float coc, float fstop) {
  scene.render.dof_coc = coc;
  camera.depth_of_field = 1;
  camera.lens_fstop = fstop;
  ctx.current_scene = &scene;
  ctx.current_camera = &camera;
}

// Releases every post-processing name the passes and the test made, and gives the shared context
// back its own size.
void release_post(core::DemoContext& ctx) {
  programs::PostResources& r = *ctx.post;
  for (GLuint* t : {&r.screen_texture, &r.depth_texture, &r.dof_texture, &r.frame_texture}) {
    names::release(names::TEXTURE, *t);
  }
  names::release(names::FRAMEBUFFER, r.dof_framebuffer);
  names::release(names::FRAMEBUFFER, r.frame_framebuffer);
  names::release(names::RENDERBUFFER, r.dof_depth_buffer);
  for (GLuint* p : {&r.dof_blur_program, &r.dof_color_program}) {
    names::release(names::PROGRAM, *p);
  }
  ctx.post.reset();
  ctx.current_scene = nullptr;
  ctx.current_camera = nullptr;
  ctx.width = ctx.height = ctx.client_width = ctx.client_height = test::kGlWindowSize;
}

TEST(DofColorPass, MatchesTheBlurFollowedByTheColourMatrixPass) {
  ASSERT_NE(test::gl_window(), nullptr);
  core::DemoContext& ctx = test::gl_demo_context();
  ctx.client_width = ctx.screen_width = kClientW;
  ctx.client_height = ctx.screen_height = kClientH;
  ctx.width = kW;
  ctx.height = kH;
  ctx.fullscreen = 0;

  content::Scene scene;
  const float contrast[3] = {1.4f, 1.4f, 1.4f}, offset[3] = {0.05f, -0.1f, 0.02f};
  const float hue[3] = {50, 0, 0}, gain[3] = {0.9f, 1, 0.8f};
  color_op_append(scene.render.color_ops, 0, contrast);
  color_op_append(scene.render.color_ops, 1, offset);
  color_op_append(scene.render.color_ops, 2, hue);
  color_op_append(scene.render.color_ops, 4, gain);
  content::SceneCamera camera;
  dof_view(ctx, scene, camera, 2, 60);

  ctx.post = std::make_shared<programs::PostResources>();
  programs::ScenePost post;
  post.color_ops = true;
  post.depth_of_field = true;
  programs::post_resources_build(*ctx.post, post, ctx, programs::fragment_dialect(*ctx.caps));
  scene.render.post_width = post.post_width;
  scene.render.post_height = post.post_height;
  scene.render.color_program = post.color_program;
  ASSERT_NE(ctx.post->dof_color_program, 0u);

  {
    Target target;
    ASSERT_TRUE(target.complete());
    const int x = (kClientW - kW) / 2, y = (kClientH - kH) / 2;
    draw(x, y, 0);
    dof_capture(ctx);

    draw(x, y, 3);
    const std::vector<uint8_t> frame = target.read();
    EXPECT_TRUE(dof_blur_pass(ctx, scene, 0));  // the colour matrix is done
    EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
    const std::vector<uint8_t> fused = target.read();

    const GLuint combined = ctx.post->dof_color_program;
    ctx.post->dof_color_program = 0;
    draw(x, y, 3);
    EXPECT_FALSE(dof_blur_pass(ctx, scene, 0));
    color_matrix_pass(ctx, scene, 0);
    const std::vector<uint8_t> separate = target.read();
    ctx.post->dof_color_program = combined;

    int worst = 0, changed = 0, bars_changed = 0;
    for (int py = 0; py < kClientH; ++py) {
      for (int px = 0; px < kClientW; ++px) {
        const size_t i = (size_t(py) * kClientW + size_t(px)) * 4;
        const bool inside = px >= x && px < x + kW && py >= y && py < y + kH;
        for (size_t k = 0; k < 3; ++k) {
          const int d = std::abs(fused[i + k] - separate[i + k]);
          if (!inside) {
            bars_changed += fused[i + k] != frame[i + k];
            continue;
          }
          worst = std::max(worst, d);
          changed += std::abs(fused[i + k] - frame[i + k]) > 8;
        }
      }
    }
    // The separate path rounds the blurred frame to 8 bits before the matrix: a level or two.
    EXPECT_LE(worst, 2);
    EXPECT_GT(changed, kW * kH);  // the matrix and the blur did change the picture
    EXPECT_EQ(bars_changed, 0);
  }

  names::release(names::PROGRAM, scene.render.color_program);
  release_post(ctx);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Black around the picture rectangle `rect`, and one colour over it.
void fill(const ScreenRect& rect, float r, float g, float b, float a) {
  client_begin();
  glColor4f(r, g, b, a);
  glRecti(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
  glColor4f(1, 1, 1, 1);
  gl_state(GLS_CLEAN);
}

// Taps that reach past the picture take its edge: what lies beyond it (the bars, or the rest of a
// larger texture) never darkens the edge rows, whether the frame and its depth image were drawn
// in the window and copied or drawn into their textures.
TEST(DofBlurPass, KeepsAFlatPictureFlatUpToItsEdges) {
  ASSERT_NE(test::gl_window(), nullptr);
  core::DemoContext& ctx = test::gl_demo_context();
  // A blur amount of 0.1 x 50 spreads the taps 750 units, up to 8 pixels here, and a tap whose
  // depth is nearer than the centre's (as the zeros past a picture would be) weighs 150 against 5.
  content::Scene scene;
  content::SceneCamera camera;
  dof_view(ctx, scene, camera, 150, 50);
  ctx.width = kW;
  ctx.height = kH;
  ctx.fullscreen = 0;
  ctx.screen_width = kClientW;
  ctx.screen_height = kClientH;
  ctx.post = std::make_shared<programs::PostResources>();
  programs::ScenePost post;
  post.depth_of_field = true;
  programs::post_resources_build(*ctx.post, post, ctx, programs::fragment_dialect(*ctx.caps));

  struct Case {
    const char* name;
    int client_w, client_h, w, h;
    bool into_textures;  // the picture at the window's corner, drawn as a frame of the player
  };
  const Case cases[] = {
      {"picture with bars, copied", kClientW, kClientH, kW, kH, false},
      {"picture drawn into its textures", kW, kH + 1, kW, kH, true},
      // The window resized: the textures follow the picture.
      {"smaller picture drawn into its textures", 101, 81, 100, 80, true},
      {"larger picture with bars, copied", kClientW, kClientH, kClientW - 10, kClientH - 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.client_width = c.client_w;
    ctx.client_height = c.client_h;
    ctx.width = c.w;
    ctx.height = c.h;
    const ScreenRect rect = screen_rect(ctx);
    Target target;
    ASSERT_TRUE(target.complete());
    // One distance, 0.1 from the focus, everywhere.
    if (c.into_textures) dof_image_begin(ctx);
    fill(rect, 0.5f, 0.5f, 0.1f, 0);
    dof_capture(ctx);
    if (c.into_textures) frame_image_begin(ctx, true);
    fill(rect, 0.6f, 0.4f, 0.2f, 1);
    glViewport(rect.x, rect.y, rect.width, rect.height);
    EXPECT_FALSE(dof_blur_pass(ctx, scene, 0));
    frame_image_end(ctx);
    const std::vector<uint8_t> out = target.read();

    const uint8_t want[3] = {153, 102, 51};
    int worst = 0;
    for (int py = rect.y; py < rect.y + rect.height; ++py) {
      for (int px = rect.x; px < rect.x + rect.width; ++px) {
        const size_t i = (size_t(py) * kClientW + size_t(px)) * 4;
        for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(out[i + k] - want[k]));
      }
    }
    EXPECT_LE(worst, 2);
  }

  release_post(ctx);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace zarvo::render
