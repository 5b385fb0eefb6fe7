// Where the object pass runs the effects of kind 2: once per frame, before the first item whose
// object blends, or after the last item when none does. Seen on the real driver from inside the
// effect: what of the frame is drawn when it runs.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_context.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/sample_demo.h"

namespace zarvo::render {
namespace {

namespace lw = tools::lightwave;

constexpr int kSize = test::kGlWindowSize;

// Pixels other than the black backdrop in the left and right halves of the window.
struct Halves {
  int left = 0, right = 0;
};
Halves drawn_now() {
  std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  Halves h;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
      if (p[0] + p[1] + p[2] > 30) (x < kSize / 2 ? h.left : h.right) += 1;
    }
  }
  return h;
}

std::vector<Halves> g_seen;  // one entry per call of the kind-2 effect

lw::ItemBlock object_at(const char* path, float x, float y) {
  lw::ItemBlock item;
  item.name = path;
  item.motion[0] = lw::constant_envelope(x);
  item.motion[1] = lw::constant_envelope(y);
  return item;
}

// An opaque column on one side and, when `glass`, a blending sphere after it on the other.
lw::SceneFile scene(bool glass) {
  std::vector<lw::ItemBlock> items = {object_at("Demo/Column.lwo", -1.2f, -1.6f)};
  if (glass) items.push_back(object_at("Demo/Glass.lwo", 1.2f, 0));
  lw::SceneFile s = lw::scene_of(items);
  s.cameras[0].motion[2] = lw::constant_envelope(-6);
  s.lights[0].intensity = 1;
  return s;
}

TEST(Kind2Point, BeforeTheFirstBlendingItemOrAfterTheLast) {
  ASSERT_NE(test::gl_window(), nullptr);
  core::DemoContext& ctx = test::gl_demo_context();
  ctx.width = ctx.height = ctx.client_width = ctx.client_height = kSize;
  ctx.screen_width = ctx.screen_height = kSize;
  std::vector<data::PackEntry> files = tools::sample::sample_asset_entries();
  const char* paths[] = {"Demo/WithGlass.lws", "Demo/Opaque.lws"};
  files.push_back(test::text_entry(paths[0], lw::scene_text(scene(true))));
  files.push_back(test::text_entry(paths[1], lw::scene_text(scene(false))));
  test::load_archive(files);
  ctx.scenes.assign(2, content::Scene{});
  app::EngineState engine;
  app::gl_state_init(ctx, engine);
  render_passes().objects = draw_scene_objects;
  for (size_t i = 0; i < 2; ++i) {
    content::Scene& s = ctx.scenes[i];
    app::engine_load_scene(ctx, engine, s, paths[i]);
    // The glow and colour-matrix passes of the scene's settings run after the effect and would
    // repaint the window; only the object pass is looked at here.
    s.render.glow_mode = 0;
    s.render.color_ops.clear();
    s.backdrop_color[0] = s.backdrop_color[1] = s.backdrop_color[2] = 0;
    s.effect_count = 1;
    s.effects[0].kind = content::EFFECT_IN_OBJECT_PASS;
    s.effects[0].frame = [](core::DemoContext&, content::EffectInstance&, int32_t) {
      g_seen.push_back(drawn_now());
    };
  }

  // With a blending item the effect runs between the column and the glass: one half of the
  // window (the column's; which one depends on the camera's mirrored x) is drawn, the other not
  // yet. Without one it runs after everything.
  for (size_t i = 0; i < 2; ++i) {
    const bool glass = i == 0;
    SCOPED_TRACE(glass ? "a blending item: before it" : "none: after the last");
    g_seen.clear();
    ctx.current_scene = &ctx.scenes[i];
    ctx.current_camera = &ctx.scenes[i].cameras[0];
    render_scene_frame(ctx, 0);
    const Halves after = drawn_now();
    ASSERT_EQ(g_seen.size(), 1u);  // exactly once per frame
    const Halves at = g_seen[0];
    EXPECT_GT(std::max(at.left, at.right), 20);  // the column is there
    if (glass) {
      EXPECT_EQ(std::min(at.left, at.right), 0);
      EXPECT_GT(std::min(after.left, after.right), 20);
    } else {
      EXPECT_EQ(at.left, after.left);
      EXPECT_EQ(at.right, after.right);
    }
  }
  render_passes().objects = nullptr;
  ctx.current_scene = nullptr;
  ctx.current_camera = nullptr;
  ctx.scenes.clear();
  ctx.objects.objects.clear();
  data::archive_close();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace zarvo::render
