// Shadow maps: where the material programs sample the map for a world point, what the shadow pass
// stores there, and frames drawn for real with shadows on and off, hard and soft.
#include "render/shadow_map.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/scene_loader.h"
#include "core/gl_names.h"
#include "effects/scene_settings.h"
#include "programs/post_resources.h"
#include "programs/surface_programs.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/envelope_writer.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"
#include "tools/sample/meshes.h"
#include "tools/sample/sample_demo.h"

namespace zarvo::render {
namespace {

namespace lw = tools::lightwave;
namespace names = core::gl_names;

// ---- Where the programs sample the map ----

content::SceneRenderSettings settings(float caustics_scale) {
  content::SceneRenderSettings s;
  s.caustics_scale = caustics_scale;
  s.shadow_depth_scale = 0.1f;
  s.shadow_softness = 20;
  s.shadow_floor = 0.4f;
  return s;
}

TEST(ShadowCoordinates, AWorldPointSamplesTheTexelTheShadowCameraDrewItTo) {
  struct Case {
    ShadowArea area;
    float caustics_scale, x, z;
    float u, v;
  };
  const Case cases[] = {
      {{0, 6, 0, 10}, 0.2f, 5, -5, 0.25f, 0.75f},        // the area centred at the origin
      {{0, 6, 0, 10}, 1.54f, 5, -5, 0.25f, 0.75f},       // whatever the caustics scale
      {{2, 6, -3, 4}, 0.18f, 2, -3, 0.5f, 0.5f},         // the centre of a moved area
      {{2, 6, -3, 4}, 0.18f, 6, -7, 0, 1},               // its corner
      {{2, 6, -3, 4}, 0.18f, -10, 9, 2, -1},             // far outside: the white border
      {{1, 6, 1, 0}, 0.18f, 3, 3, 0.5f, 0.5f},           // an empty area: the centre, no division
      {{1, 6, 1, 4}, 0, 3, 3, 0.5f + 1 / 8.0f, 0.625f},  // no caustics scale: the centre too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "area " << c.area.x << "," << c.area.z << " size "
                                    << c.area.size << ", point " << c.x << "," << c.z);
    const ShadowParameters p = shadow_parameters(settings(c.caustics_scale), c.area);
    const ShadowCoordinate at = shadow_map_coordinate(p, c.caustics_scale, c.x, c.z);
    EXPECT_NEAR(at.u, c.u, 1e-5);
    EXPECT_NEAR(at.v, c.v, 1e-5);
    for (float f : p.scale) EXPECT_TRUE(std::isfinite(f));
  }
  const ShadowParameters p = shadow_parameters(settings(0.18f), {1, 6, 2, 4});
  EXPECT_EQ((std::array<float, 4>{p.depth_scale[0], p.depth_scale[1], p.depth_scale[2],
                                  p.depth_scale[3]}),
            (std::array<float, 4>{0.1f, 0.1f, 0.1f, 0.1f}));
  EXPECT_EQ((std::array<float, 4>{p.area[0], p.area[1], p.area[2], p.area[3]}),
            (std::array<float, 4>{1, 6, 2, 4}));
  EXPECT_EQ((std::array<float, 4>{p.shape[0], p.shape[1], p.shape[2], p.shape[3]}),
            (std::array<float, 4>{20, 0.4f, 0, 1}));
  EXPECT_EQ(p.scale[3], 1);
}

// ---- Frames on the real driver ----

constexpr int kSize = test::kGlWindowSize;
constexpr float kPlaneHeight = 4;  // the shadow area's reference height
constexpr float kDepthScale = 0.1f;

// The two settings rows with shadows these scenes are loaded under: same look, hard and soft.
constexpr const char* kHardPath = "Demo/Scena_z_wielorybem.lws";
constexpr const char* kSoftPath = "Demo/Scena_z_wielorybem_skacze.lws";

std::vector<data::PackEntry> shadow_envelope_files(const std::string& stem) {
  const std::pair<const char*, float> axes[] = {
      {"X", 0.5f}, {"Y", kPlaneHeight}, {"Z", -0.25f}, {"W", 4}};
  std::vector<data::PackEntry> out;
  for (const auto& [axis, value] : axes) {
    out.push_back(test::text_entry("Demo/Shadow_scena_" + stem + axis + ".env",
                                   lw::envelope_file_text(lw::constant_envelope(value))));
  }
  return out;
}

struct Box {
  float x, y, z;    // centre
  float thickness;  // its height; the sides are 1
  float top() const { return y + thickness / 2; }
};

// The first box stands off the centre, so a map drawn mirrored shows it in the wrong place.
const Box kHighBox = {1.5f, 1.8f, -1, 0.6f};   // top at 2.1
const Box kLowBox = {-1.5f, 0.55f, -1, 0.1f};  // top at 0.6: a slab just above the floor

// The sample's tiled floor (its caustics layer carries the shadow coordinates), two plain grey
// boxes floating above it, a light above and a camera looking down from the front.
lw::SceneFile boxes_scene() {
  lw::SceneFile s;
  lw::ItemBlock floor;
  floor.name = "Demo/Floor.lwo";
  s.items.push_back(floor);
  for (const Box& b : {kHighBox, kLowBox}) {
    lw::ItemBlock box;
    box.name = "Demo/box.lwo";
    box.motion[0] = lw::constant_envelope(b.x);
    box.motion[1] = lw::constant_envelope(b.y);
    box.motion[2] = lw::constant_envelope(b.z);
    box.motion[7] = lw::constant_envelope(b.thickness);
    s.items.push_back(box);
  }
  lw::LightBlock light;
  light.type = 1;
  light.motion[1] = lw::constant_envelope(6);
  light.motion[2] = lw::constant_envelope(-3);
  s.lights = {light};
  lw::CameraBlock camera;
  camera.motion[1] = lw::constant_envelope(4);
  camera.motion[2] = lw::constant_envelope(-6);
  camera.motion[4] = lw::constant_envelope(std::atan2(4.0f, 5.0f));
  s.cameras = {camera};
  return s;
}

// RGBA rows bottom first.
using Frame = std::vector<uint8_t>;

// Summed RGB of the 3 x 3 pixels around (x, y).
int brightness(const Frame& rgba, int x, int y) {
  int sum = 0;
  for (int j = y - 1; j <= y + 1; ++j) {
    for (int i = x - 1; i <= x + 1; ++i) {
      const uint8_t* p = &rgba[(size_t(j) * kSize + size_t(i)) * 4];
      sum += p[0] + p[1] + p[2];
    }
  }
  return sum / 9;
}

// The shadow map's digits decoded as the material programs decode them.
float decode(const uint8_t* texel) {
  return texel[0] / 255.0f + texel[1] / 255.0f * 0.00392156f + texel[2] / 255.0f * 0.0000153787f +
         texel[3] / 255.0f * 0.00000006031f;
}

class ShadowMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    names::release_all();
    ctx.depth_programs = {};  // their names are gone: made again by the load
    render_passes().objects = draw_scene_objects;
    size(kSize, kSize);
    std::vector<data::PackEntry> files = tools::sample::sample_asset_entries();
    files.push_back({"Demo/box.lwo", lw::lwo_object_bytes(tools::sample::cube(1))});
    for (const char* path : {kHardPath, kSoftPath}) {
      files.push_back(test::text_entry(path, lw::scene_text(boxes_scene())));
    }
    for (const char* stem : {"wielorybem", "skacze"}) {
      for (data::PackEntry& e : shadow_envelope_files(stem)) files.push_back(std::move(e));
    }
    test::load_archive(files);
    // Hard and soft, each with shadows on and, under the same row, off.
    ctx.scenes.assign(4, content::Scene{});
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < 4; ++i) load(ctx.scenes[i], i < 2 ? kHardPath : kSoftPath, i % 2 == 0);
  }
  void TearDown() override {
    render_passes().objects = nullptr;
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    ctx.objects.objects.clear();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    names::release_all();
  }

  // The scene file at `path` under its settings row, with the row's shadows kept or turned off
  // before the material programs are made.
  void load(content::Scene& scene, const char* path, bool shadows) {
    effects::scene_settings_apply(scene.render, path);
    if (!shadows) scene.render.shadow_enabled = 0;
    // The row's glow and colour grading would change the shades compared here.
    scene.render.glow_mode = 0;
    scene.render.color_ops.clear();
    content::scene_load(scene, path, engine.scene_hooks);
    content::scene_resolve_parents(scene);
    programs::scene_post_resources_build(ctx, scene);
  }

  // A picture of `width` x `height` centred in the window.
  void size(int width, int height) {
    ctx.client_width = ctx.client_height = kSize;
    ctx.screen_width = ctx.screen_height = kSize;
    ctx.width = width;
    ctx.height = height;
    ctx.projection_dirty = 1;
  }

  void show(size_t scene) {
    ctx.current_scene = &ctx.scenes[scene];
    ctx.current_camera = &ctx.scenes[scene].cameras[0];
  }

  Frame frame(size_t scene) {
    show(scene);
    render_scene_frame(ctx, 0);
    Frame rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  // The window pixel that shows the world point (x, y, z) of the frame of `scene` just drawn:
  // the camera's projection (it holds the whole view) of the eye-space point (-x, y, -z).
  std::array<int, 2> pixel(size_t scene, float x, float y, float z) {
    show(scene);
    scene_view_begin(ctx, 0);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    const float eye[4] = {-x, y, -z, 1};
    float clip[4];
    for (int r = 0; r < 4; ++r) {
      clip[r] = m[r] * eye[0] + m[4 + r] * eye[1] + m[8 + r] * eye[2] + m[12 + r] * eye[3];
    }
    const int x0 = (ctx.client_width - ctx.width) / 2, y0 = (ctx.client_height - ctx.height) / 2;
    return {x0 + int(std::lround((clip[0] / clip[3] + 1) / 2 * float(ctx.width))),
            y0 + int(std::lround((clip[1] / clip[3] + 1) / 2 * float(ctx.height)))};
  }

  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

TEST_F(ShadowMapTest, TheMapHoldsTheDepthOfTheTopmostSurfaceWhereTheLookupSamplesIt) {
  show(0);
  scene_animate(ctx, 0);
  shadow_pass(ctx, 0);
  std::vector<uint8_t> map(size_t{kShadowMapSize} * kShadowMapSize * 4);
  glBindTexture(GL_TEXTURE_2D, ctx.post->depth_texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, map.data());
  glBindTexture(GL_TEXTURE_2D, 0);

  const content::SceneRenderSettings& s = ctx.scenes[0].render;
  const ShadowParameters p = shadow_parameters(s, shadow_area(s, 0));
  auto stored = [&](float x, float z) {
    const ShadowCoordinate at = shadow_map_coordinate(p, s.caustics_scale, x, z);
    const int u = std::clamp(int(at.u * kShadowMapSize), 0, kShadowMapSize - 1);
    const int v = std::clamp(int(at.v * kShadowMapSize), 0, kShadowMapSize - 1);
    return decode(&map[(size_t(v) * kShadowMapSize + size_t(u)) * 4]);
  };
  struct Point {
    float x, z, height;  // the topmost surface there
  };
  const Point points[] = {
      {kHighBox.x, kHighBox.z, kHighBox.top()},
      {kLowBox.x, kLowBox.z, kLowBox.top()},
      {-kHighBox.x, -kHighBox.z, 0},  // where a mirrored map would put the high box
      {0, 2, 0},
      {3.5f, 3.5f, 0},
  };
  for (const Point& q : points) {
    SCOPED_TRACE(testing::Message() << q.x << "," << q.z);
    EXPECT_NEAR(stored(q.x, q.z), (kPlaneHeight - q.height) * kDepthScale, 0.006);
  }
}

TEST_F(ShadowMapTest, AFrameIsDarkerUnderAnObjectThanWithoutShadowsAndEqualElsewhere) {
  // The full window, then a smaller picture in its middle: the map follows the scene, not the
  // window.
  for (const auto& [width, height] : {std::pair{kSize, kSize}, std::pair{48, 36}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    size(width, height);
    const Frame on = frame(0);
    const Frame off = frame(1);
    // On the floor under the front half of the high box: in its shadow, and in view.
    const auto [sx, sy] = pixel(0, kHighBox.x, 0, kHighBox.z - 0.2f);
    ASSERT_GT(brightness(off, sx, sy), 60);
    EXPECT_LT(brightness(on, sx, sy), brightness(off, sx, sy) * 0.6);
    // Floor away from both boxes: as without shadows. (The boxes themselves have no caustics
    // layer, so they look the map up with their light vector: no test of what they receive.)
    for (const auto& [x, y, z] :
         {std::array<float, 3>{0, 0, 2}, std::array<float, 3>{-2.5f, 0, 1.5f},
          std::array<float, 3>{2.5f, 0, 0.5f}}) {
      SCOPED_TRACE(testing::Message() << x << "," << y << "," << z);
      const auto [px, py] = pixel(0, x, y, z);
      ASSERT_GT(brightness(off, px, py), 20);
      EXPECT_NEAR(brightness(on, px, py), brightness(off, px, py), 4);
    }
    // Shadows only take light away, and only from a small part of the picture.
    int brighter = 0, darker = 0;
    for (size_t i = 0; i < on.size(); i += 4) {
      const int a = on[i] + on[i + 1] + on[i + 2], b = off[i] + off[i + 1] + off[i + 2];
      brighter += a > b + 6;
      darker += a < b - 6;
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(darker, 0);
    EXPECT_LT(darker, width * height / 8);
  }
}

TEST_F(ShadowMapTest, HardShadowsAreEvenAndSoftOnesDeepenWithTheGapToTheFloor) {
  // Brightness with shadows over brightness without, on the floor under each box.
  auto ratios = [&](size_t on_scene) {
    const Frame on = frame(on_scene);
    const Frame off = frame(on_scene + 1);
    std::array<double, 2> r{};
    const Box boxes[] = {kHighBox, kLowBox};
    for (int i = 0; i < 2; ++i) {
      const auto [x, y] = pixel(on_scene, boxes[i].x, 0, boxes[i].z - 0.2f);
      r[size_t(i)] = double(brightness(on, x, y)) / std::max(1, brightness(off, x, y));
    }
    return r;
  };
  const std::array<double, 2> hard = ratios(0);
  const std::array<double, 2> soft = ratios(2);
  // Hard: the floor value (0.4) under both.
  EXPECT_NEAR(hard[0], 0.4, 0.1);
  EXPECT_NEAR(hard[1], 0.4, 0.1);
  // Soft: as dark as hard under the high box; under the slab 0.06 above the floor the depth
  // difference is small and the shadow light (about 0.7).
  EXPECT_NEAR(soft[0], hard[0], 0.1);
  EXPECT_GT(soft[1], soft[0] + 0.15);
  EXPECT_LT(soft[1], 0.95);
}

TEST_F(ShadowMapTest, ThePassLeavesTheCleanStateAndTheWindowsBufferAndMakesItsNamesOnce) {
  show(0);
  const std::vector<std::string> clean;
  glViewport(3, 4, 50, 40);
  glClearColor(0.25f, 0.5f, 0.75f, 1);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  GLint window_framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_framebuffer);
  const int32_t framebuffers = names::live(names::FRAMEBUFFER);
  const int32_t renderbuffers = names::live(names::RENDERBUFFER);
  const int32_t total = names::live_total();

  // Scenes with shadows off leave the shadow buffer alone: it is not even made.
  frame(1);
  frame(3);
  EXPECT_EQ(names::live_total(), total);
  show(0);
  glViewport(3, 4, 50, 40);
  glClearColor(0.25f, 0.5f, 0.75f, 1);

  scene_animate(ctx, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  for (int i = 0; i < 3; ++i) shadow_pass(ctx, 100 * i);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), clean);
  GLint framebuffer = -1, viewport[4], hint = 0;
  GLfloat clear[4], projection[16];
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_EQ(framebuffer, window_framebuffer);
  EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
            (std::array<GLint, 4>{3, 4, 50, 40}));
  EXPECT_EQ((std::array<GLfloat, 4>{clear[0], clear[1], clear[2], clear[3]}),
            (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(hint, GL_NICEST);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

  // One framebuffer and one renderbuffer for every pass, held by the engine record.
  EXPECT_EQ(names::live(names::FRAMEBUFFER), framebuffers + 1);
  EXPECT_EQ(names::live(names::RENDERBUFFER), renderbuffers + 1);
  EXPECT_EQ(names::live_total(), total + 2);
  EXPECT_TRUE(names::owns(names::FRAMEBUFFER, ctx.shadow_framebuffer));
  EXPECT_TRUE(names::owns(names::RENDERBUFFER, ctx.shadow_depth_buffer));
  // Whole frames make none more.
  frame(0);
  frame(2);
  EXPECT_EQ(names::live_total(), total + 2);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), clean);
}

}  // namespace
}  // namespace zarvo::render
