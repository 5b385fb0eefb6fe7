// The soft-body effects on the real driver: the body is drawn with its object's texture and
// moves between two times, a pinned first vertex stays where it was built, only the positions and
// normals are uploaded, and a frame leaves the clean state and the matrices as it found them.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "core/gl_ext.h"
#include "effects/binding_table.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/segment_softbody.h"

namespace zarvo::effects {
namespace {

namespace lw = tools::lightwave;

constexpr int kSize = test::kGlWindowSize;
constexpr const char* kScenePath = "Demo/SoftTest.lws";

// Light and dark squares, eight to the side.
std::vector<uint8_t> checker() {
  constexpr int n = 64;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const bool light = ((x / 8) + (y / 8)) % 2 == 0;
      rgb.insert(rgb.end(), {uint8_t(light ? 250 : 60), uint8_t(light ? 200 : 40), 40});
    }
  }
  return content::png_encode(rgb.data(), n, n, 3);
}

// The falling ball in the middle of the view, the hanging drop beside it, and far behind them
// the blob in its box, turning.
std::string scene() {
  lw::ItemBlock drop = lw::null_item("SoftBody2");
  drop.motion[0] = lw::constant_envelope(-7);
  lw::ItemBlock blob = lw::null_item("SoftSkrzynia");
  blob.motion[2] = lw::constant_envelope(60);
  blob.motion[3] = lw::ramp_envelope(0, 6.28f, 5, 5);  // on and on, a turn every five seconds
  lw::SceneFile s = lw::scene_of({lw::null_item("SoftBody"), drop, blob});
  s.cameras[0].motion[1] = lw::constant_envelope(1);
  s.cameras[0].motion[2] = lw::constant_envelope(-16);
  return lw::scene_text(s);
}

class SoftBodyEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kSize;
    ctx.height = kSize * 3 / 4;
    ctx.screen_width = ctx.screen_height = kSize;
    render::render_passes().objects = render::draw_scene_objects;
    test::load_archive({
        {"Demo/SoftBody.lwo", lw::lwo_object_bytes(tools::sample::softbody_ball())},
        {"Demo/SoftBody2.lwo", lw::lwo_object_bytes(tools::sample::softbody_drop())},
        {"Demo/Meta.lwo", lw::lwo_object_bytes(tools::sample::softbody_meta())},
        {"Demo/Meta.png", checker()},
        {"Demo/SoftBody.png", checker()},
        {"Demo/SoftBody2.png", checker()},
        test::text_entry(kScenePath, scene()),
    });
    ctx.scenes.assign(1, content::Scene{});
    ctx.scene_count = 1;
    app::gl_state_init(ctx, engine);
    app::engine_load_scene(ctx, engine, ctx.scenes[0], kScenePath);
    ctx.scenes[0].render.glow_mode = 0;
    ctx.scenes[0].render.color_ops.clear();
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

  content::EffectInstance& slot(int i) { return ctx.scenes[0].effects[i]; }

  // The drawn pixels (other than the black backdrop) of a frame at `time_ms`: how many, and
  // their mean column and row.
  struct Drawn {
    int count = 0;
    double x = 0, y = 0;
    double red = 0, blue = 0;  // mean channels of the drawn pixels
  };
  Drawn frame(int32_t time_ms) {
    render::render_scene_frame(ctx, time_ms);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Drawn d;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
        if (p[0] + p[1] + p[2] <= 30) continue;
        ++d.count;
        d.x += x;
        d.y += y;
        d.red += p[0];
        d.blue += p[2];
      }
    }
    if (d.count > 0) {
      d.x /= d.count;
      d.y /= d.count;
      d.red /= d.count;
      d.blue /= d.count;
    }
    return d;
  }

  template <class T>
  static std::vector<T> buffer(GLenum target, GLuint name, size_t count) {
    std::vector<T> out(count);
    gl::glBindBufferARB(target, name);
    gl::glGetBufferSubDataARB(target, 0, GLsizeiptrARB(count * sizeof(T)), out.data());
    gl::glBindBufferARB(target, 0);
    return out;
  }

  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

TEST_F(SoftBodyEffectTest, TheBodyIsDrawnTexturedAndFallsAndRollsBetweenTwoTimes) {
  ASSERT_EQ(ctx.scenes[0].effect_count, 3);
  const Drawn start = frame(0);
  const Drawn later = frame(1500);
  EXPECT_GT(start.count, 100);
  EXPECT_GT(later.count, 100);
  // The surface is grey; the orange of its texture is what shows.
  EXPECT_LT(start.blue, 0.5 * start.red);
  // Gravity pulls it down onto the floor and sideways along x; the view is turned about y, so +x
  // is to the left of the picture.
  EXPECT_LT(later.y, start.y - 2);
  EXPECT_NE(later.x, start.x);
  // The same time again, after a restart, gives the same picture.
  slot(0).restart = slot(1).restart = slot(2).restart = 1;
  const Drawn again = frame(1500);
  EXPECT_EQ(again.count, later.count);
  EXPECT_EQ(again.x, later.x);
}

TEST_F(SoftBodyEffectTest, APinnedFirstVertexStaysWhereItWasBuiltAndOnlyPositionsAreUploaded) {
  content::EffectInstance& drop = slot(1);
  ASSERT_STREQ(drop.file_name, "Demo/SoftBody2.lwo");
  const content::LoadedObject& object = **(ctx.objects.objects.end() - 2);
  ASSERT_EQ(object.name, "Demo/SoftBody2.lwo");
  const content::SurfaceMesh& mesh = *object.surfaces[0];
  const size_t count = size_t(mesh.vertex_count);
  const size_t floats = size_t(mesh.vertex_stride) / 4;
  const std::vector<float> built =
      buffer<float>(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer, count * floats);
  GLint size = 0;
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, drop.vertex_buffer);
  gl::glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  EXPECT_EQ(size_t(size), count * 24);

  for (int32_t t = 0; t <= 2000; t += 250) frame(t);
  const std::vector<float> moved =
      buffer<float>(GL_ARRAY_BUFFER_ARB, drop.vertex_buffer, count * 6);
  // Centre (0, 4, 0) and scale 2.2 of the row.
  EXPECT_EQ(moved[0], 2.2f * built[0]);
  EXPECT_EQ(moved[1], 4 + 2.2f * built[1]);
  EXPECT_EQ(moved[2], 2.2f * built[2]);
  float farthest = 0;
  for (size_t i = 1; i < count; ++i) {
    farthest = std::max(farthest, std::fabs(moved[6 * i + 1] - (4 + 2.2f * built[floats * i + 1])));
  }
  EXPECT_GT(farthest, 0.2f);
  // The object's own buffer, with its UVs, is as it was built.
  EXPECT_EQ(buffer<float>(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer, count * floats), built);
}

// The bodies' uploaded positions and normals at 3 s, reached at 30 and at 60 frames a second
// through the effect's own frame: the same bytes.
TEST_F(SoftBodyEffectTest, TheBodyAtATimeIsTheSameAtAnyFrameRate) {
  render::scene_animate(ctx, 0);
  render::scene_view_begin(ctx, 0);
  auto run = [&](int fps) {
    std::vector<std::vector<float>> out;
    for (int i = 0; i < 3; ++i) {
      content::EffectInstance& s = slot(i);
      s.restart = 1;
      for (int frame = 0; frame * 1000 / fps < 3000; ++frame) s.frame(ctx, s, frame * 1000 / fps);
      s.frame(ctx, s, 3000);
      GLint size = 0;
      gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, s.vertex_buffer);
      gl::glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
      gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
      out.push_back(buffer<float>(GL_ARRAY_BUFFER_ARB, s.vertex_buffer, size_t(size) / 4));
    }
    return out;
  };
  const std::vector<std::vector<float>> slow = run(30), fast = run(60);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(slow[size_t(i)].empty());
    EXPECT_TRUE(slow[size_t(i)] == fast[size_t(i)]);
  }
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
}

TEST_F(SoftBodyEffectTest, EveryFrameLeavesTheCleanStateAndTheMatrices) {
  render::scene_animate(ctx, 700);
  render::scene_view_begin(ctx, 700);
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slot(i).restart, 1);
    slot(i).frame(ctx, slot(i), 700);
    EXPECT_EQ(slot(i).restart, 0);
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
