#include "data/frame_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/demo_script.h"
#include "data/release_schedule.h"
#include "data/timeline.h"

namespace zarvo::data {
namespace {

struct Render {
  int scene;  // index in ctx.scenes
  int32_t scene_time;
  bool operator==(const Render&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Render& r) {
  return out << "{" << r.scene << ", " << r.scene_time << "}";
}

class FrameDriverTest : public ::testing::Test {
 protected:
  FrameDriverTest() {
    ctx_.scene_count = 3;
    ctx_.scenes.resize(3);
    for (content::Scene& s : ctx_.scenes) s.effect_count = 2;
    ctx_.hooks.render_scene_frame = [this](core::DemoContext& ctx, int32_t scene_time) {
      EXPECT_EQ(&ctx, &ctx_);
      EXPECT_EQ(ctx.current_camera, &ctx.current_scene->cameras[camera_of(ctx.current_scene)]);
      renders_.push_back({int(ctx.current_scene - ctx.scenes.data()), scene_time});
    };
    ctx_.hooks.clock_ms = [this] { return clock_; };
    ctx_.hooks.clear_frame = [this] { ++clears_; };
    timeline_init(ctx_);
  }

  // Which camera the plays of a scene use: scene i shows camera i (the warm-up always camera 0).
  int camera_of(const content::Scene* s) const {
    return ctx_.warmup ? 0 : int(s - ctx_.scenes.data());
  }
  void play(int scene, int32_t t1, int32_t t2, int32_t t3) {
    content::Scene& s = ctx_.scenes[size_t(scene)];
    timeline_insert(ctx_, t1, t2, t3, &s, &s.cameras[scene]);
  }
  void clear_restarts() {
    for (content::Scene& s : ctx_.scenes) {
      for (content::EffectInstance& e : s.effects) e.restart = 0;
    }
  }
  // Restart flags of the first two slots of every scene, as a string like "110000".
  std::string restarts() const {
    std::string out;
    for (const content::Scene& s : ctx_.scenes) {
      for (int i = 0; i < 2; ++i) out += char('0' + s.effects[i].restart);
    }
    return out;
  }

  core::DemoContext ctx_;
  std::vector<Render> renders_;
  int clears_ = 0;
  int32_t clock_ = 0;
};

TEST_F(FrameDriverTest, WarmUpRendersEverySceneTwiceInOneNestedChain) {
  for (int scenes : {3, 1, 0}) {
    SCOPED_TRACE(scenes);
    ctx_.scene_count = scenes;
    ctx_.scenes.assign(size_t(scenes), content::Scene{});
    for (content::Scene& s : ctx_.scenes) s.effect_count = 2;
    renders_.clear();
    int ticks = 0, depth = 1, max_depth = 1;  // the paint that starts the chain is depth 1
    // The loading bar's tick repaints at once, and the paint handler drives the next frame.
    ctx_.hooks.loading_tick = [&](int32_t steps) {
      ticks += steps;
      if (!ctx_.warmup) return;
      max_depth = std::max(max_depth, ++depth);
      EXPECT_EQ(frame_drive(123456, ctx_), 0);
      --depth;
    };
    ctx_.warmup = 1;
    EXPECT_EQ(frame_drive(123456, ctx_), 0);
    std::vector<Render> expected;
    for (int i = 0; i < scenes; ++i) expected.insert(expected.end(), {{i, 0}, {i, 33}});
    EXPECT_EQ(renders_, expected);
    EXPECT_EQ(ticks, 2 * scenes);  // the final call that ends the warm-up ticks nothing
    EXPECT_EQ(max_depth, 2 * scenes + 1);
    EXPECT_EQ(ctx_.warmup, 0);
    EXPECT_EQ(ctx_.warmup_scene, 0);
    EXPECT_EQ(restarts(), std::string(size_t(2 * scenes), '1'));
  }
}

TEST_F(FrameDriverTest, PlaybackShowsTheEntryInForce) {
  play(0, 2000, 500, 10500);  // scene 0 from 2 s to 12 s, scene time 500 at 2 s
  play(1, 20000, 0, 10000);   // scene 1 from 20 s to 30 s
  struct Case {
    int32_t t;
    int scene;  // -1: cleared
    int32_t scene_time;
  };
  // At 0 the first sentinel is in force, and it shows nothing.
  const Case cases[] = {
      {0, -1, 0},     {2000, -1, 0},  {2001, 0, 501},   {12000, 0, 10500},
      {12001, -1, 0}, {20000, -1, 0}, {25000, 1, 5000}, {60000, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    renders_.clear();
    clears_ = 0;
    EXPECT_EQ(frame_drive(c.t, ctx_), 1);
    EXPECT_EQ(clears_, c.scene < 0 ? 1 : 0);
    if (c.scene < 0) {
      EXPECT_TRUE(renders_.empty());
      EXPECT_EQ(ctx_.current_scene, nullptr);
    } else {
      EXPECT_EQ(renders_, (std::vector<Render>{{c.scene, c.scene_time}}));
      EXPECT_EQ(ctx_.current_scene->global_time, c.t);
    }
    EXPECT_EQ(ctx_.quit_requested, 0);
  }
}

TEST_F(FrameDriverTest, EndsOrLoopsAtEndTimeAndAtDuration) {
  struct Case {
    const char* what;
    int32_t duration, end_time, loop, t;
    int32_t clock_start, quit;
    const char* restarts;
  };
  const Case cases[] = {
      {"past end_time, looping", 60000, 60000, 1, 60001, 777, 0, "111111"},
      {"past end_time", 60000, 60000, 0, 60001, -1, 1, "000000"},
      {"at end_time plays on", 60000, 60000, 1, 60000, -1, 0, "000000"},
      {"past duration, looping", 30000, 60000, 1, 30001, 777, 0, "000000"},
      {"past duration", 30000, 60000, 0, 30001, -1, 1, "000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctx_.duration = c.duration;
    ctx_.end_time = c.end_time;
    ctx_.loop = c.loop;
    ctx_.clock_start = -1;
    ctx_.quit_requested = 0;
    timeline_init(ctx_);
    clear_restarts();
    renders_.clear();
    clock_ = 777;
    EXPECT_EQ(frame_drive(c.t, ctx_), 1);
    EXPECT_TRUE(renders_.empty());
    EXPECT_EQ(ctx_.clock_start, c.clock_start);
    EXPECT_EQ(ctx_.quit_requested, c.quit);
    EXPECT_EQ(restarts(), c.restarts);
  }
}

TEST_F(FrameDriverTest, EffectsRestartWhenASceneComesOnScreen) {
  play(0, 0, 0, 10000);
  play(1, 10000, 0, 10000);
  play(0, 20000, 0, 10000);
  play(0, 40000, 0, 10000);  // after a stretch of empty screen: still the last scene
  struct Step {
    int32_t t;
    const char* restarts;  // after the frame, flags cleared before it
  };
  const Step steps[] = {{5000, "110000"},  {6000, "000000"},  {15000, "001100"},
                        {25000, "110000"}, {35000, "000000"}, {45000, "000000"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    clear_restarts();
    frame_drive(s.t, ctx_);
    EXPECT_EQ(restarts(), s.restarts);
  }
}

TEST_F(FrameDriverTest, AtMostOneReleasePointPerFrameAndOnlyOnce) {
  std::vector<int32_t> released;
  ctx_.hooks.release_texture = [&](int32_t i) { released.push_back(i); };
  ReleaseEntry points[3];
  for (int i = 0; i < 3; ++i) {
    points[i].time = 10000 * (i + 1);
    points[i].textures = {i};
    points[i].texture_count = 1;
    points[i].prev = i > 0 ? &points[i - 1] : nullptr;
    points[i].next = i < 2 ? &points[i + 1] : nullptr;
  }
  ctx_.release_first = &points[0];
  ctx_.release_last = &points[2];
  struct Step {
    int32_t t;
    std::vector<int32_t> released;  // so far
  };
  const Step steps[] = {
      {10000, {}},   // a point is due only after its time
      {25000, {1}},  // two points passed since the last frame: only the later one
      {26000, {1}},  // done stays done
      {31000, {1, 2}}, {5000, {1, 2}},  // a loop does not reset them
      {31000, {1, 2}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    frame_drive(s.t, ctx_);
    EXPECT_EQ(released, s.released);
  }
  EXPECT_EQ(points[0].done, 0);
  EXPECT_EQ(points[1].done, 1);
  EXPECT_EQ(points[2].done, 1);
  ctx_.release_first = ctx_.release_last = nullptr;
}

// Nothing released is loaded again, so a looping demo releases nothing: the frame at a time in
// the second pass is the frame at that time in the first.
TEST_F(FrameDriverTest, LoopingReleasesNothingAndRepeatsEveryFrame) {
  // Scene 0 (object 0) for 10 s, then scene 1 (object 1) for 10 s; a release point at 15 s lists
  // scene 0's object.
  for (int i = 0; i < 2; ++i) {
    content::SceneItem item;
    item.object_index = i;
    item.surfaces.push_back({nullptr, uint32_t(10 + i), uint32_t(20 + i)});
    ctx_.scenes[size_t(i)].items.push_back(item);
    play(i, i * 10000, 0, 10000);
  }
  ctx_.hooks.object_table_count = [] { return 2; };
  release_add(ctx_, 15000);
  ASSERT_EQ(ctx_.release_first->object_count, 1);
  int released = 0;
  ctx_.hooks.release_object_buffers = [&](int32_t) { ++released; };
  ctx_.hooks.release_program = [&](core::ProgramKind, uint32_t) { ++released; };
  // What each frame draws: the scene, its time and the program names its item draws with.
  std::vector<std::string> drawn;
  ctx_.hooks.render_scene_frame = [&](core::DemoContext& ctx, int32_t scene_time) {
    const content::SurfaceBinding& b = ctx.current_scene->items[0].surfaces[0];
    drawn.push_back(std::to_string(ctx.current_scene - ctx.scenes.data()) + " " +
                    std::to_string(scene_time) + " " + std::to_string(b.vertex_program) + " " +
                    std::to_string(b.fragment_program));
  };
  ctx_.end_time = 20000;
  ctx_.loop = 1;

  const int32_t pass[] = {5000, 16000, 19000};
  for (int32_t t : pass) frame_drive(t, ctx_);
  const std::vector<std::string> first = drawn;
  EXPECT_EQ(first, (std::vector<std::string>{"0 5000 10 20", "1 6000 11 21", "1 9000 11 21"}));
  drawn.clear();
  frame_drive(20001, ctx_);  // past the end: the clock starts again
  EXPECT_TRUE(drawn.empty());
  for (int32_t t : pass) frame_drive(t, ctx_);
  EXPECT_EQ(drawn, first);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(ctx_.release_first->done, 0);
}

// A player that can seek releases nothing either, and a seek restarts the effects of the scene it
// lands in even when that scene was already on screen.
TEST_F(FrameDriverTest, SeekableReleasesNothingAndASeekRestartsTheSceneShown) {
  for (int i = 0; i < 2; ++i) {
    content::SceneItem item;
    item.object_index = i;
    ctx_.scenes[size_t(i)].items.push_back(item);
    ctx_.scenes[size_t(i)].effect_count = 1;
    play(i, i * 10000, 0, 10000);
  }
  ctx_.hooks.object_table_count = [] { return 2; };
  release_add(ctx_, 15000);
  int released = 0;
  ctx_.hooks.release_object_buffers = [&](int32_t) { ++released; };
  ctx_.end_time = 20000;
  ctx_.seekable = 1;
  frame_drive(16000, ctx_);
  frame_drive(5000, ctx_);  // back before the release point
  content::EffectInstance& effect = ctx_.scenes[0].effects[0];
  effect.restart = 0;  // its frame has reset it
  frame_drive(6000, ctx_);
  EXPECT_EQ(effect.restart, 0);  // still on screen: no restart
  frame_seek(ctx_);
  frame_drive(2000, ctx_);
  EXPECT_EQ(effect.restart, 1);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(ctx_.release_first->done, 0);
  ctx_.seekable = 0;
  frame_drive(16000, ctx_);
  EXPECT_EQ(released, 1);
}

// The whole data path: a script in an archive, both passes, the warm-up, then playback.
TEST(FrameDriverScript, PlaysWhatTheScriptSays) {
  const std::string text =
      "init set maxscenes 2 set global duration 0:30:0 set global end 0:20:0 end_init\n"
      "begin\n"
      "load scene Sea sea.lws\n"
      "load scene Sky sky.lws\n"
      "play scene Sky Cam2 at 0:00:000 from 0:01:000 to 0:11:000\n"
      "play scene Sea Cam1 at 0:05:000 from 0:00:000 to 0:02:000\n"
      "garbage_collection at 0:12:000\n"
      "end\n";
  archive_load_bytes(archive_pack({{kDemoScriptPath, {text.begin(), text.end()}}}, true),
                     "demo.dat");
  core::DemoContext ctx;
  std::vector<std::string> drawn;  // "scene camera time"
  std::vector<int32_t> released;
  ctx.hooks.load_scene = [](core::DemoContext&, content::Scene& s, const char*) {
    s.camera_count = 2;
    std::strcpy(s.cameras[0].name, "Cam1");
    std::strcpy(s.cameras[1].name, "Cam2");
    s.effect_count = 1;
    s.items.resize(1);
    s.items[0].object_index = s.name[1] == 'e' ? 0 : 1;  // Sea draws object 0, Sky object 1
  };
  ctx.hooks.object_table_count = [] { return 2; };
  ctx.hooks.release_object_buffers = [&](int32_t i) { released.push_back(i); };
  ctx.hooks.render_scene_frame = [&](core::DemoContext& c, int32_t st) {
    drawn.push_back(std::string(c.current_scene->name) + " " + c.current_camera->name + " " +
                    std::to_string(st));
  };
  ctx.hooks.loading_tick = [&](int32_t) {
    if (ctx.warmup) frame_drive(0, ctx);
  };
  script_read_settings(kDemoScriptPath, ctx);
  timeline_init(ctx);
  script_load_scenes(kDemoScriptPath, ctx);
  archive_close();

  ctx.warmup = 1;
  EXPECT_EQ(frame_drive(0, ctx), 0);
  EXPECT_EQ(drawn,
            (std::vector<std::string>{"Sea Cam1 0", "Sea Cam1 33", "Sky Cam1 0", "Sky Cam1 33"}));
  drawn.clear();
  for (int32_t t : {0, 4000, 6000, 8000, 12001, 20001}) frame_drive(t, ctx);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Sky Cam2 1000", "Sky Cam2 5000", "Sea Cam1 1000",
                                             "Sky Cam2 9000"}));
  // Nothing shows either scene after 12 s: both objects go, in timeline order, at the first frame
  // after the point.
  EXPECT_EQ(released, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(ctx.quit_requested, 1);  // past "end" without "loop"
}

}  // namespace
}  // namespace zarvo::data
