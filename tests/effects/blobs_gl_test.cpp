// The light blob and the metaballs drawn for real: their programs load, they show where their
// nulls put them and move with the time, their frames leave the clean state and the matrices,
// and a frame allocates nothing (this binary counts every operator new).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/engine_state.h"
#include "content/image_writer.h"
#include "core/error.h"
#include "core/gl_names.h"
#include "effects/binding_table.h"
#include "effects/blobs/blob_surface.h"
#include "effects/blobs/light_blob.h"
#include "effects/blobs/metaball_grid.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"
#include "tools/lightwave/scene_writer.h"

namespace {

// Allocations made by this program's own code while `g_counting` is set. The GL driver compiles
// code for new states on first use, and that compiler allocates through the same operator new:
// an allocation with a driver frame on its stack is the driver's, not counted.
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};

bool in_driver(void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  const char* file = std::strrchr(info.dli_fname, '/');
  file = file != nullptr ? file + 1 : info.dli_fname;
  return std::strstr(file, "_dri") != nullptr || std::strstr(file, "LLVM") != nullptr ||
         std::strncmp(file, "libGL", 5) == 0 || std::strncmp(file, "libgallium", 10) == 0;
}

void count_allocation() {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  void* frames[128];
  const int n = backtrace(frames, 128);
  for (int i = 0; i < n; ++i) {
    if (in_driver(frames[i])) return;
  }
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}

// backtrace loads its unwinder on first use; load it before any counting.
[[maybe_unused]] const int g_unwinder_loaded = [] {
  void* frame[1];
  return backtrace(frame, 1);
}();

}  // namespace

// Every allocation of this binary passes here, so a test can count those of a stretch of code.
void* operator new(std::size_t size) {
  count_allocation();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
// The driver's compiler allocates with these too; what it frees goes through the delete below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  count_allocation();
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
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
constexpr int kWidth = kSize, kHeight = kSize * 3 / 4;

lw::ItemBlock null_at(const char* name, float x, float y, float z) {
  lw::ItemBlock item = lw::null_item(name);
  item.motion[0] = lw::constant_envelope(x);
  item.motion[1] = lw::constant_envelope(y);
  item.motion[2] = lw::constant_envelope(z);
  return item;
}

// A scene of one effect null in front of the camera, lit by a distant and a point light.
std::string scene_with(lw::ItemBlock item) {
  lw::SceneFile s = lw::scene_of({std::move(item)});
  lw::LightBlock point;
  point.type = 1;
  point.color = {1.0f, 0.8f, 0.6f};
  point.motion[0] = lw::constant_envelope(-10);
  point.motion[1] = lw::constant_envelope(10);
  point.motion[2] = lw::constant_envelope(0);
  s.lights.push_back(point);
  s.backdrop = {0, 0, 0};
  return lw::scene_text(s);
}

// A light blob's path scene: 210 nulls whose Y positions at t are `net(n, t)` for the 209 net
// values and `amplitude` for the last, ramped linearly from time 0 to 2 s.
std::string path_scene(float (*net)(int n, float t), float amplitude) {
  std::vector<lw::ItemBlock> nulls;
  for (int n = 0; n < kBlobPathNulls; ++n) {
    lw::ItemBlock item = lw::null_item("Path" + std::to_string(n));
    item.motion[1] = n == kBlobPathNulls - 1 ? lw::constant_envelope(amplitude)
                                             : lw::ramp_envelope(net(n, 0), net(n, 2), 2);
    nulls.push_back(item);
  }
  return lw::scene_text(lw::scene_of(std::move(nulls)));
}

// The environment image: a soft gradient, bright enough to light the blob.
data::PackEntry environment() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      rgb.insert(rgb.end(), {uint8_t(128 + 8 * x), uint8_t(128 + 8 * y), 200});
    }
  }
  return {"Demo/Env1.png", content::png_encode(rgb.data(), 16, 16, 3)};
}

// A sphere of radius 1.2 at 0 s that grows a bulge along the middle columns by 2 s.
float breathing(int n, float t) {
  const int column = n % kBlobControlColumns;
  return 1.2f + (column >= 7 && column <= 11 ? 0.5f * t : 0.0f);
}

class BlobsGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.client_width = ctx.client_height = kSize;
    ctx.width = kWidth;
    ctx.height = kHeight;
    ctx.screen_width = ctx.screen_height = kSize;
    render::render_passes().objects = render::draw_scene_objects;
  }
  void TearDown() override {
    light_blob_reset();
    render::render_passes().objects = nullptr;
    ctx.current_scene = nullptr;
    ctx.current_camera = nullptr;
    ctx.scenes.clear();
    data::archive_close();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Loads the archive, then the scenes at `paths`, and binds their effects.
  void load(std::vector<data::PackEntry> entries, std::vector<const char*> paths) {
    test::load_archive(entries);
    ctx.scenes.assign(paths.size(), content::Scene{});
    ctx.scene_count = static_cast<int32_t>(paths.size());
    app::gl_state_init(ctx, engine);
    for (size_t i = 0; i < paths.size(); ++i) {
      app::engine_load_scene(ctx, engine, ctx.scenes[i], paths[i]);
      ctx.scenes[i].render.glow_mode = 0;  // the effect alone is looked at
      ctx.scenes[i].render.color_ops.clear();
    }
    effects_bind(ctx);
  }

  void show(size_t scene) {
    ctx.current_scene = &ctx.scenes[scene];
    ctx.current_camera = &ctx.scenes[scene].cameras[0];
  }

  // The picture of the current scene at `time_ms`: RGBA rows bottom first, the 4:3 part only.
  std::vector<uint8_t> frame(int32_t time_ms) {
    render::render_scene_frame(ctx, time_ms);
    std::vector<uint8_t> rgba(size_t{kWidth} * kHeight * 4);
    glReadPixels(0, (kSize - kHeight) / 2, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  // Writes the picture as a PNG into the test's folder (kept with ZARVO_KEEP, to be looked at).
  void keep(const std::vector<uint8_t>& rgba, const std::string& name) {
    std::vector<uint8_t> rgb;
    for (int y = kHeight - 1; y >= 0; --y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = &rgba[(size_t(y) * kWidth + size_t(x)) * 4];
        rgb.insert(rgb.end(), p, p + 3);
      }
    }
    const std::vector<uint8_t> png = content::png_encode(rgb.data(), kWidth, kHeight, 3);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  // Runs the current scene's effect frames the way the object pass does, and checks what each
  // leaves behind.
  void expect_clean_frames(int32_t time_ms) {
    render::scene_animate(ctx, time_ms);
    render::scene_view_begin(ctx, time_ms);
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    content::Scene& scene = *ctx.current_scene;
    for (int i = 0; i < scene.effect_count; ++i) {
      content::EffectInstance& slot = scene.effects[i];
      if (slot.frame == nullptr) continue;
      SCOPED_TRACE(i);
      slot.frame(ctx, slot, time_ms);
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
  }

  // Allocations of this program's code during `frames` frames of every effect slot of the
  // current scene, 40 ms apart. The same frames run once before, uncounted, so that the driver
  // compiles most of its code outside the count (which is slow to take for each allocation).
  long allocations_per_frames(int frames) {
    content::Scene& scene = *ctx.current_scene;
    render::scene_animate(ctx, 0);
    render::scene_view_begin(ctx, 0);
    long before = 0;
    for (int pass = 0; pass < 2; ++pass) {
      glFinish();
      before = g_allocations.load();
      g_counting = pass == 1;
      for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < scene.effect_count; ++i) {
          content::EffectInstance& slot = scene.effects[i];
          if (slot.frame != nullptr) slot.frame(ctx, slot, 40 * f);
        }
      }
      glFinish();
      g_counting = false;
    }
    return g_allocations.load() - before;
  }

  core::DemoContext& ctx = test::gl_demo_context();
  app::EngineState engine;
  test::TempDir dir{"blobs_gl"};
};

// Pixels brighter than the black backdrop.
int lit_pixels(const std::vector<uint8_t>& rgba) {
  int n = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 24) ++n;
  }
  return n;
}

TEST_F(BlobsGlTest, MetaballsShowInFrontOfTheCameraMoveAndLeaveTheStateClean) {
  load({test::text_entry("Demo/Metaballs.lws", scene_with(null_at("MetaBalls", 0, 0, 30)))},
       {"Demo/Metaballs.lws"});
  show(0);
  const std::vector<uint8_t> start = frame(0);
  const std::vector<uint8_t> later = frame(900);
  keep(start, "metaballs_0.png");
  keep(later, "metaballs_900.png");
  // Lit surfaces over a good part of the picture, but not all of it.
  EXPECT_GT(lit_pixels(start), kWidth * kHeight / 20);
  EXPECT_LT(lit_pixels(start), kWidth * kHeight * 3 / 4);
  // The balls move: the pictures differ in many pixels.
  int differ = 0;
  for (size_t i = 0; i < start.size(); i += 4) {
    if (std::abs(start[i] - later[i]) + std::abs(start[i + 1] - later[i + 1]) > 30) ++differ;
  }
  EXPECT_GT(differ, 40);
  expect_clean_frames(0);
  expect_clean_frames(900);
}

// How two of the balls stand at a time: whether the 0.5 level joins them (the field stays above
// it all along the segment between them), and the gap between the spheres each would be alone
// (radius sqrt(2 s)), below 0 where those overlap.
struct BallPair {
  bool joined = false;
  float gap = 0;
};
constexpr int kBallPairs = 3;  // (0, 1), (0, 2), (1, 2)

std::array<BallPair, kBallPairs> ball_pairs(float time_ms) {
  const std::array<MetaBall, kMetaBallCount> balls = metaballs_at(time_ms);
  const auto field = [&balls](float x, float y) {
    float sum = 0;
    for (const MetaBall& b : balls) {
      sum += b.strength / std::max((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y), 1e-4f);
    }
    return sum;
  };
  std::array<BallPair, kBallPairs> pairs;
  int n = 0;
  for (int i = 0; i < kMetaBallCount; ++i) {
    for (int j = i + 1; j < kMetaBallCount; ++j, ++n) {
      const MetaBall &a = balls[size_t(i)], &b = balls[size_t(j)];
      float lowest = 1e9f;
      for (int k = 0; k <= 64; ++k) {
        const float f = static_cast<float>(k) / 64;
        lowest = std::min(lowest, field(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)));
      }
      pairs[size_t(n)].joined = lowest > 0.5f;
      pairs[size_t(n)].gap =
          std::hypot(a.x - b.x, a.y - b.y) - std::sqrt(2 * a.strength) - std::sqrt(2 * b.strength);
    }
  }
  return pairs;
}

// Groups of the three balls that the pairs chosen by `linked` join.
template <typename Linked>
int groups(const std::array<BallPair, kBallPairs>& pairs, Linked linked) {
  constexpr int kEnds[kBallPairs][2] = {{0, 1}, {0, 2}, {1, 2}};
  int group[kMetaBallCount] = {0, 1, 2};
  for (int n = 0; n < kBallPairs; ++n) {
    if (!linked(pairs[size_t(n)])) continue;
    const int from = group[kEnds[n][1]], to = group[kEnds[n][0]];
    for (int& g : group) g = g == from ? to : g;
  }
  return static_cast<int>(std::set<int>(std::begin(group), std::end(group)).size());
}

// Lit regions of the picture joined side to side, leaving out specks of a few pixels.
int lit_regions(const std::vector<uint8_t>& rgba) {
  std::vector<int> seen(size_t{kWidth} * kHeight, 0);
  const auto lit = [&rgba](int i) {
    return rgba[4 * size_t(i)] + rgba[4 * size_t(i) + 1] + rgba[4 * size_t(i) + 2] > 24;
  };
  int regions = 0;
  std::vector<int> stack;
  for (int start = 0; start < kWidth * kHeight; ++start) {
    if (seen[size_t(start)] || !lit(start)) continue;
    int size = 0;
    stack.assign(1, start);
    seen[size_t(start)] = 1;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      ++size;
      const int x = i % kWidth, y = i / kWidth;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
        const int n = ny * kWidth + nx;
        if (seen[size_t(n)] || !lit(n)) continue;
        seen[size_t(n)] = 1;
        stack.push_back(n);
      }
    }
    if (size > 3) ++regions;
  }
  return regions;
}

TEST_F(BlobsGlTest, MetaballsMeltIntoOneSurfaceAsTheyMeetAndShowApartWhenFar) {
  load({test::text_entry("Demo/Metaballs.lws", scene_with(null_at("MetaBalls", 0, 0, 30)))},
       {"Demo/Metaballs.lws"});
  show(0);
  // Of the first minute: the time the three stand furthest apart, and a time the level makes
  // one surface of them although the spheres each would be alone leave the widest gap, which
  // only the melting bridges.
  int32_t apart = -1, melted = -1;
  float widest = 0, bridged = 0;
  for (int32_t t = 0; t < 60000; t += 50) {
    const std::array<BallPair, kBallPairs> pairs = ball_pairs(static_cast<float>(t));
    const auto joined = [](const BallPair& p) { return p.joined; };
    const auto touching = [](const BallPair& p) { return p.gap < 0; };
    if (groups(pairs, joined) == 3) {
      const float gap = std::min({pairs[0].gap, pairs[1].gap, pairs[2].gap});
      if (gap > widest) widest = gap, apart = t;
    }
    if (groups(pairs, joined) == 1 && groups(pairs, touching) > 1) {
      float gap = 0;
      for (const BallPair& p : pairs) gap = p.joined ? std::max(gap, p.gap) : gap;
      if (gap > bridged) bridged = gap, melted = t;
    }
  }
  ASSERT_GT(widest, 1.0f);
  ASSERT_GT(bridged, 1.0f);
  const std::vector<uint8_t> far = frame(apart);
  const std::vector<uint8_t> near = frame(melted);
  keep(far, "metaballs_apart.png");
  keep(near, "metaballs_melted.png");
  EXPECT_EQ(lit_regions(far), 3) << apart;
  EXPECT_EQ(lit_regions(near), 1) << melted;
}

// The columns of row `row` (from the bottom) that show something.
std::vector<bool> silhouette_row(const std::vector<uint8_t>& rgba, int row) {
  std::vector<bool> out;
  for (int x = 0; x < kWidth; ++x) {
    const uint8_t* p = &rgba[(size_t(row) * kWidth + size_t(x)) * 4];
    out.push_back(p[0] + p[1] + p[2] > 24);
  }
  return out;
}

TEST_F(BlobsGlTest, TheLightBlobsSilhouetteChangesWithItsPathScene) {
  load({environment(),
        test::text_entry("Demo/Kula_swiatla_powierzchnia.lws", path_scene(breathing, 0.3f)),
        test::text_entry("Demo/Blob.lws", scene_with(null_at("LightBlob", 0, 0, 9)))},
       {"Demo/Blob.lws"});
  show(0);
  const std::vector<uint8_t> start = frame(0);
  const std::vector<uint8_t> later = frame(2000);
  keep(start, "blob_0.png");
  keep(later, "blob_2000.png");
  EXPECT_GT(lit_pixels(start), 100);
  // The bulge widens the outline: rows through the middle show more columns, and the pictures
  // differ in their outlines, not only in their shading.
  int outline_changes = 0;
  for (int row = 0; row < kHeight; ++row) {
    const std::vector<bool> a = silhouette_row(start, row), b = silhouette_row(later, row);
    for (int x = 0; x < kWidth; ++x) outline_changes += a[size_t(x)] != b[size_t(x)];
  }
  EXPECT_GT(outline_changes, 40);
  EXPECT_GT(lit_pixels(later), lit_pixels(start) + 40);
  expect_clean_frames(0);
  expect_clean_frames(1500);
}

TEST_F(BlobsGlTest, ALightBlobWithAFlatPathAndNoNoiseCollapsesToNothing) {
  load({environment(),
        test::text_entry("Demo/Kula_swiatla_powierzchnia.lws",
                         path_scene([](int, float) { return 0.0f; }, 0)),
        test::text_entry("Demo/Blob.lws", scene_with(null_at("LightBlob", 0, 0, 9)))},
       {"Demo/Blob.lws"});
  show(0);
  EXPECT_EQ(lit_pixels(frame(500)), 0);
}

// The summed colour of the picture.
long brightness(const std::vector<uint8_t>& rgba) {
  long sum = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
  return sum;
}

TEST_F(BlobsGlTest, ASecondEngineInTheProcessGetsTheEnvironmentTextureAgain) {
  const std::vector<data::PackEntry> files = {
      environment(),
      test::text_entry("Demo/Kula_swiatla_powierzchnia.lws", path_scene(breathing, 0)),
      test::text_entry("Demo/Blob.lws", scene_with(null_at("LightBlob", 0, 0, 9)))};
  load(files, {"Demo/Blob.lws"});
  show(0);
  const long first = brightness(frame(0));
  // A player's shutdown releases every name; the next engine of the process loads anew.
  ctx.current_scene = nullptr;
  ctx.scenes.clear();
  data::archive_close();
  core::gl_names::release_all();
  load(files, {"Demo/Blob.lws"});
  show(0);
  const long second = brightness(frame(0));
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first * 9 / 10);
}

TEST_F(BlobsGlTest, APathSceneWithoutNullsIsRefusedWithItsName) {
  test::load_archive({environment(), test::text_entry("Demo/Kula_swiatla_powierzchnia.lws",
                                                      lw::scene_text(lw::scene_of({})))});
  content::Scene scene;
  scene.settings = &ctx;
  content::EffectInstance slot;
  binding_row_apply(*binding_row_find("LightBlob"), slot);
  try {
    slot.setup(scene, slot);
    FAIL() << "no error";
  } catch (const core::DemoError& e) {
    EXPECT_NE(std::string(e.what()).find("Demo/Kula_swiatla_powierzchnia.lws"), std::string::npos)
        << e.what();
  }
}

TEST_F(BlobsGlTest, FramesAllocateNothing) {
  load({environment(),
        test::text_entry("Demo/Kula_swiatla_powierzchnia.lws", path_scene(breathing, 0.3f)),
        test::text_entry("Demo/Metaballs.lws", scene_with(null_at("MetaBalls", 0, 0, 30))),
        test::text_entry("Demo/Both.lws",
                         [] {
                           lw::SceneFile s = lw::scene_of(
                               {null_at("MetaBalls", 0, 0, 30), null_at("LightBlob", 0, 0, 9)});
                           return lw::scene_text(s);
                         }())},
       {"Demo/Both.lws"});
  show(0);
  // The count sees what this program's code allocates.
  const long before = g_allocations.load();
  g_counting = true;
  auto probe = std::make_unique<std::string>(100, 'x');
  g_counting = false;
  EXPECT_EQ(g_allocations.load() - before, 2);
  EXPECT_EQ(allocations_per_frames(3), 0);
}

}  // namespace
}  // namespace zarvo::effects
