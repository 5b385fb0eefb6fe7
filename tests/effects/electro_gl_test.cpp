// The electro effects drawn for real: the glow program compiles, the shared resources are made
// once, the surfaces and ribbons light the picture, the glow flickers from frame to frame while
// the geometry at one time stays the same, the reverse flag shows through everything, two slots
// sharing a routine both draw, every frame leaves the GL state clean, and the frames allocate
// nothing (this binary counts every operator new).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "core/demo_random.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "effects/binding_table.h"
#include "effects/electro/electro_geometry.h"
#include "effects/electro/electro_resources.h"
#include "procedural/noise_volume.h"
#include "render/clip_overlay.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/scene_writer.h"

// Every allocation through operator new in this binary, counted.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace zarvo::effects {
namespace {

namespace lw = tools::lightwave;

constexpr int kSize = test::kGlWindowSize;
constexpr int kWidth = kSize;
constexpr int kHeight = kSize * 3 / 4;

// A colour map: hue around s, bright throughout, so the glow has a colour wherever it is read.
std::vector<uint8_t> colour_map_png() {
  constexpr int n = 32;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float h = float(x) / n * 6.2831853f;
      for (float phase : {0.f, 2.094f, 4.189f}) {
        rgb.push_back(uint8_t(180 + 75 * std::cos(h + phase)));
      }
    }
  }
  return content::png_encode(rgb.data(), n, n, 3);
}

lw::ItemBlock null_at(const char* name, float x, float y = 0, float z = 0) {
  lw::ItemBlock item = lw::null_item(name);
  item.motion[0] = lw::constant_envelope(x);
  item.motion[1] = lw::constant_envelope(y);
  item.motion[2] = lw::constant_envelope(z);
  return item;
}

// A null sweeping slowly along x, 0.1 units per second, for the ribbons: over the 10 s span of
// the longest ribbon it crosses the picture.
lw::ItemBlock moving_null(const char* name) {
  lw::ItemBlock item = lw::null_item(name);
  lw::EnvelopeBlock x;
  x.keys = {{-0.2f, 0}, {0.2f, 4}};
  x.pre = x.post = 5;  // linear on both sides
  for (auto& k : x.keys) k.shape = 3;
  item.motion[0] = x;
  item.motion[1] = lw::constant_envelope(0.3f);
  return item;
}

// The items before a camera 4 units back, looking along +z at them.
data::PackEntry scene_entry(const char* path, std::vector<lw::ItemBlock> items) {
  lw::SceneFile scene = lw::scene_of(std::move(items));
  scene.cameras[0].motion[2] = lw::constant_envelope(-4);
  return test::text_entry(path, lw::scene_text(scene));
}

struct SceneCase {
  const char* path;
  std::vector<lw::ItemBlock> items;
};

class ElectroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    electro::electro_resources_reset();
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kWidth;
    ctx.height = kHeight;
    ctx.screen_width = ctx.screen_height = kSize;
    render::render_passes().objects = render::draw_scene_objects;
  }
  void TearDown() override {
    render::render_passes().objects = nullptr;
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    data::archive_close();
    electro::electro_resources_reset();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Loads the scenes and binds their effects (running the set-ups in scene order).
  void load(const std::vector<SceneCase>& cases) {
    std::vector<data::PackEntry> entries = {{"Demo/Kolorki.JPG", colour_map_png()},
                                            {"Demo/Kolorki2.JPG", colour_map_png()}};
    for (const SceneCase& c : cases) entries.push_back(scene_entry(c.path, c.items));
    test::load_archive(entries);
    ctx.scenes.assign(cases.size(), content::Scene{});
    ctx.scene_count = int32_t(cases.size());
    app::gl_state_init(ctx, engine);
    render::clip_overlay_resources_build(ctx);  // the turbulence volume, as the player makes it
    for (size_t i = 0; i < cases.size(); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], cases[i].path);
      // Only the effect is looked at: no glow pass or colour grading of the scene's own.
      ctx.scenes[i].render.glow_mode = 0;
      ctx.scenes[i].render.color_ops.clear();
    }
    effects_bind(ctx);
  }

  // The frame of `scene` at `time_ms`, RGBA rows bottom first over the whole window.
  std::vector<uint8_t> frame(size_t scene, int32_t time_ms) {
    ctx.current_scene = &ctx.scenes[scene];
    ctx.current_camera = &ctx.scenes[scene].cameras[0];
    render::render_scene_frame(ctx, time_ms);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
};

// Pixels whose brightest channel is above `level`, in the columns [x0, x1) of the window.
int lit(const std::vector<uint8_t>& rgba, int level = 24, int x0 = 0, int x1 = kSize) {
  int n = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
      n += std::max({p[0], p[1], p[2]}) > level;
    }
  }
  return n;
}

int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 6;
  }
  return n;
}

TEST_F(ElectroTest, TheGlowProgramCompilesInBothFormsAndOnlyTheGreyOneReadsRed) {
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey" : "colour");
    const std::string text = electro::glow_program_text(grey);
    EXPECT_EQ(text.find("MOV\t\tcolor,color.r;\n") != std::string::npos, grey);
    // Built by the driver: a text it rejects throws.
    electro::electro_resources_reset();
    const GLuint program = electro::glow_program(grey);
    EXPECT_TRUE(core::gl_names::owns(core::gl_names::PROGRAM, program));
    // The first caller decides: asking for the other form gives the same program.
    EXPECT_EQ(electro::glow_program(!grey), program);
    gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    EXPECT_NE(test::bound_program_string(GL_FRAGMENT_PROGRAM_ARB).find(text), std::string::npos);
    gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
  }
}

// Computed once for the whole demo: a second set-up, of either pair, makes no new texture or
// program; the volume's bytes are stretched to the full range.
TEST_F(ElectroTest, SharedResourcesAreMadeOnceAndTheVolumeSpansEveryByte) {
  load({{"Demo/One.lws", {null_at("ElectroBlob", 0)}}});
  const int32_t textures = core::gl_names::live(core::gl_names::TEXTURE);
  const int32_t programs = core::gl_names::live(core::gl_names::PROGRAM);
  const GLuint volume = ctx.electro_noise_texture;
  content::EffectInstance more;
  binding_row_apply(*binding_row_find("ElectroTan"), more);
  more.setup(ctx.scenes[0], more);
  EXPECT_EQ(core::gl_names::live(core::gl_names::TEXTURE), textures);
  EXPECT_EQ(core::gl_names::live(core::gl_names::PROGRAM), programs);
  EXPECT_EQ(ctx.electro_noise_texture, volume);

  std::vector<uint8_t> texels(size_t{procedural::kElectroNoiseWidth} *
                              procedural::kElectroNoiseHeight * procedural::kElectroNoiseDepth);
  glBindTexture(GL_TEXTURE_3D, volume);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_3D, 0);
  EXPECT_EQ(*std::min_element(texels.begin(), texels.end()), 0);
  EXPECT_EQ(*std::max_element(texels.begin(), texels.end()), 255);
}

TEST_F(ElectroTest, SurfaceGlowsFlickersOverTimeAndRepeatsAtOneTimeWithACleanState) {
  load({{"Demo/Blob.lws", {null_at("ElectroBlob", 0)}}});
  content::EffectInstance& slot = ctx.scenes[0].effects[0];
  ASSERT_EQ(slot.kind, content::EFFECT_IN_OBJECT_PASS);
  const std::vector<uint8_t> a = frame(0, 5000);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
  EXPECT_EQ(slot.restart, 0);
  EXPECT_GT(lit(a), 40);
  // The buffer holds the routine's array at that time, byte for byte.
  std::vector<electro::ElectroVertex> uploaded(electro::kGridVertices);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, slot.vertex_buffer);
  gl::glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptr(uploaded.size() * 32),
                            uploaded.data());
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  const electro::ElectroVertex* want = electro::grid_blob(slot, 5000, nullptr);
  EXPECT_EQ(std::memcmp(uploaded.data(), want, uploaded.size() * 32), 0);

  // 80 ms later the turbulence has moved: the band flickers.
  const std::vector<uint8_t> b = frame(0, 5080);
  EXPECT_GT(differing(a, b), 20);
  // The same time again, after another, draws the same picture.
  EXPECT_EQ(frame(0, 5000), a);
}

// Every surface routine and the ribbon light the picture through the glow and leave the state
// clean; the grey ribbons share the colour program of the surface set up before them.
TEST_F(ElectroTest, EveryItemDrawsSomethingAndLeavesTheStateClean) {
  const char* surfaces[] = {"ElectroBlob",      "ElectroBlobWiekszy", "ElectroBlobWiekszy2",
                            "ElectroExp",       "ElectroSin",         "ElectroCos",
                            "ElectroTan",       "ElectroTan2",        "ElectroCot",
                            "ElectroBlobThorus"};
  const char* ribbons[] = {"ElectroCurve", "ElectroCurveGray", "ElectroCurveGray2",
                           "ElectroCurveGray3"};
  std::vector<SceneCase> cases;
  std::vector<std::string> paths;
  for (const char* name : surfaces) paths.push_back(std::string("Demo/") + name + ".lws");
  for (const char* name : ribbons) paths.push_back(std::string("Demo/") + name + ".lws");
  for (size_t i = 0; i < std::size(surfaces); ++i) {
    cases.push_back({paths[i].c_str(), {null_at(surfaces[i], 0)}});
  }
  for (size_t i = 0; i < std::size(ribbons); ++i) {
    cases.push_back({paths[std::size(surfaces) + i].c_str(), {moving_null(ribbons[i])}});
  }
  load(cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    const std::vector<uint8_t> rgba = frame(i, 2500);
    EXPECT_GT(lit(rgba, 16), 10);
    EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
  }
}

// Two blobs sharing the routine's array, one left and one right of the centre, both glow.
TEST_F(ElectroTest, TwoSlotsOfOneRoutineBothDraw) {
  load({{"Demo/Two.lws", {null_at("ElectroBlob", -1.3f), null_at("ElectroBlob", 1.3f)}}});
  const std::vector<uint8_t> rgba = frame(0, 1000);
  EXPECT_GT(lit(rgba, 24, 0, kSize / 2 - 4), 15);
  EXPECT_GT(lit(rgba, 24, kSize / 2 + 4, kSize), 15);
}

// With the depth buffer full (everything in front), only a reversed slot is seen: it draws with
// no depth test.
TEST_F(ElectroTest, AReversedSlotShowsThroughEverything) {
  load({{"Demo/Fwd.lws", {null_at("ElectroBlobWiekszy2", 0)}},
        {"Demo/Rev.lws", {null_at("ElectroBlobWiekszy", 0)}}});
  int seen[2];
  for (size_t scene = 0; scene < 2; ++scene) {
    ctx.current_scene = &ctx.scenes[scene];
    ctx.current_camera = &ctx.scenes[scene].cameras[0];
    render::scene_view_begin(ctx, 1000);
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    render::run_effects(ctx, ctx.scenes[scene], content::EFFECT_IN_OBJECT_PASS, 1000);
    std::vector<uint8_t> rgba(size_t{kSize} * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    seen[scene] = lit(rgba, 16);
    EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
  }
  EXPECT_EQ(seen[0], 0);
  EXPECT_GT(seen[1], 40);
}

// The frame routines of both pairs, and the geometry routines alone, over many frames: not one
// allocation.
TEST_F(ElectroTest, FramesAllocateNothing) {
  load(
      {{"Demo/Alloc.lws",
        {null_at("ElectroCot", 0), null_at("ElectroBlobThorus", 0), moving_null("ElectroCurve")}}});
  content::Scene& scene = ctx.scenes[0];
  ctx.current_scene = &scene;
  ctx.current_camera = &scene.cameras[0];
  render::scene_view_begin(ctx, 0);
  auto frames = [&] {
    for (int32_t t = 0; t < 2000; t += 40) {
      for (int i = 0; i < scene.effect_count; ++i) scene.effects[i].frame(ctx, scene.effects[i], t);
      for (electro::ElectroRoutine r :
           {electro::grid_blob, electro::grid_exp, electro::grid_cos, electro::grid_sin,
            electro::grid_tan, electro::grid_cot, electro::grid_ring, electro::ribbon_path}) {
        r(scene.effects[2], t, scene.cameras[0].eye_position);
      }
    }
  };
  // Once before counting: the driver compiles and caches what a new combination of state needs
  // (in C++, through this counter) on its first draws; that is not per frame.
  frames();
  const long before = g_allocations.load();
  frames();
  EXPECT_EQ(g_allocations.load() - before, 0);
  // The counter does count: a frame that allocated would show.
  const long probe = g_allocations.load();
  std::vector<int> one(1);
  EXPECT_EQ(g_allocations.load() - probe, 1);
  EXPECT_EQ(test::clean_state_faults(ctx.texture_units), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvo::effects
