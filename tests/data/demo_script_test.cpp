/*
 * Checks the two passes over a demo script. The first, script_read_settings, takes the settings
 * between "init" and "end_init"; after timeline_init, script_load_scenes runs the commands between
 * "begin" and "end", which load scenes, place them on the timeline and add release points. Both
 * passes read the same archive entry and share one DemoContext, so the tests check its fields and
 * that the script is rewound after a pass. Errors are checked by script name, message part and
 * exit code.
 */
#include "data/demo_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "data/archive.h"
#include "data/timeline.h"

namespace zarvo::data {
namespace {

class DemoScriptTest : public ::testing::Test {
 protected:
  void TearDown() override { archive_close(); }

  // Packs `text` as the demo script into a fresh archive.
  void script(const std::string& text) {
    archive_load_bytes(
        archive_pack({{"pad", {'x'}}, {kDemoScriptPath, {text.begin(), text.end()}}}, false),
        "demo.dat");
  }

  VirtualFile file() { return vfile_open(kDemoScriptPath, "r"); }

  // Held by value, so its address stays the same when a test assigns a fresh context; the load
  // hook relies on that when it compares addresses.
  core::DemoContext ctx_;
};

// A script that sets nothing gets 8 scenes, a duration and end of 60000 ms and a start of 0.
// Settings placed before "init" have no effect.
TEST_F(DemoScriptTest, SettingsSection) {
  struct Case {
    const char* text;
    int32_t max_scenes, duration, start, end, loop, quit;
  };
  // The time 2:00:500 is 2 * 60000 + 500 = 120500 ms. In the "foo" case, the word after the second
  // "set global" is taken as the setting's name, so that "set" is used up and "maxscenes 0" no
  // longer counts. The last case starts at 30000, before its end of 40000 but past its duration of
  // 20000, and so asks to quit, although the duration is set after the start.
  const Case cases[] = {
      {"init end_init", 8, 60000, 0, 60000, 0, 0},
      {"set maxscenes 2 set global loop init\nend_init", 8, 60000, 0, 60000, 0, 0},
      {"# demo\ninit\n set maxscenes 3\n set global duration 2:00:500\n set global start 0:10:0\n"
       " set global end 1:30:250\n set global loop\nend_init\nbegin end",
       3, 120500, 10000, 90250, 1, 0},
      {"init set global duration 0: 1: 0 end_init", 8, 1000, 0, 60000, 0, 0},  // blanks after ":"
      {"init set foo 5 set global bar 1 set global set maxscenes 0 end_init", 8, 60000, 0, 60000, 0,
       0},
      {"init set maxscenes 0 end_init", 0, 60000, 0, 60000, 0, 0},
      {"init set global start 1:00:001 end_init", 8, 60000, 60001, 60000, 0, 1},
      {"init set global start 0:30:0 set global duration 0:20:0 set global end 0:40:0 end_init", 8,
       20000, 30000, 40000, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ctx_ = core::DemoContext{};
    script(c.text);
    script_read_settings(kDemoScriptPath, ctx_);
    EXPECT_EQ(ctx_.max_scenes, c.max_scenes);
    // The scene records all exist after the first pass, before a scene is loaded into them.
    EXPECT_EQ(ctx_.scene_count, c.max_scenes);
    EXPECT_EQ(ctx_.scenes.size(), size_t(c.max_scenes));
    EXPECT_EQ(ctx_.duration, c.duration);
    EXPECT_EQ(ctx_.start_time, c.start);
    EXPECT_EQ(ctx_.end_time, c.end);
    EXPECT_EQ(ctx_.loop, c.loop);
    EXPECT_EQ(ctx_.quit_requested, c.quit);
    EXPECT_EQ(file()->pos, file()->start);  // rewound for pass 2
  }
}

// Loads through a recording hook that gives every scene the cameras "Cam1" and "Cam2".
class SceneSectionTest : public DemoScriptTest {
 protected:
  void SetUp() override {
    ctx_.hooks.load_scene = [this](core::DemoContext& ctx, content::Scene& scene,
                                   const char* path) {
      EXPECT_EQ(&ctx, &ctx_);
      // The scene already carries its name from the script when the hook runs.
      loads_.emplace_back(scene.name, path);
      // The cameras have to exist once loading returns, because later play commands look them up
      // by name.
      scene.camera_count = 2;
      std::strcpy(scene.cameras[0].name, "Cam1");
      std::strcpy(scene.cameras[1].name, "Cam2");
    };
  }

  // The order matters: the first pass sizes ctx_.scenes, and the second fills those records and
  // stores pointers to them in the timeline, so the vector must not be resized afterwards.
  void run(const std::string& text) {
    script(text);
    script_read_settings(kDemoScriptPath, ctx_);
    timeline_init(ctx_);
    script_load_scenes(kDemoScriptPath, ctx_);
  }

  std::vector<std::pair<std::string, std::string>> loads_;
};

// Loads with a used name or no free record, and plays with an unknown scene, camera or kind, are
// passed over without an error.
TEST_F(SceneSectionTest, LoadsPlaysAndReleases) {
  // The longest name a scene record holds; one character more names no scene at all, even though
  // its first 63 characters are this one.
  const std::string sky(63, 's');
  run("init set maxscenes 3 end_init\n"
      "begin\n"
      "load scene Ocean Demo/ocean.lws\n"
      "load scene Ocean Demo/other.lws\n"  // name in use: loads nothing
      "load scene Cave Demo/cave.lws\n"
      "load model Demo/x.lwo\n"
      "load scene " +
      sky +
      " Demo/sky.lws\n"
      "load scene Extra Demo/extra.lws\n"  // no free record left
      "play scene Ocean Cam1 from 0:00:000 scene 0:00:000 to 0:10:000\n"
      "play scene Cave Nope from 0:10:000 scene 0:00:000 to 0:05:000\n"
      "play scene Ghost Cam1 from 0:10:000 scene 0:00:000 to 0:05:000\n"
      "play scene " +
      sky +
      "s Cam1 from 0:15:000 scene 0:00:000 to 0:05:000\n"
      "play film Cave Cam1\n"
      "play scene Cave Cam2 at 0:10:000 from 0:02:000 to 0:07:000\n"
      "garbage_collection at 0:15:000\n"
      "garbage_collection at 0:15:000\n"
      "end\n"
      "load scene After Demo/after.lws\n");
  const std::vector<std::pair<std::string, std::string>> expected_loads = {
      {"Ocean", "Demo/ocean.lws"}, {"Cave", "Demo/cave.lws"}, {sky, "Demo/sky.lws"}};
  EXPECT_EQ(loads_, expected_loads);
  // The current scene is the last one loaded, even though this one is never played.
  EXPECT_EQ(ctx_.current_scene, &ctx_.scenes[2]);

  // A play at time 0 takes over the first entry itself rather than adding one after it.
  const TimelineEntry* e = ctx_.timeline_first;
  ASSERT_EQ(e->scene, &ctx_.scenes[0]);
  EXPECT_EQ(e->camera, &ctx_.scenes[0].cameras[0]);
  e = e->next;
  EXPECT_EQ(e->time, 10000);
  EXPECT_EQ(e->scene, &ctx_.scenes[1]);
  EXPECT_EQ(e->camera, &ctx_.scenes[1].cameras[1]);
  EXPECT_EQ(e->scene_time, 2000);
  e = e->next;
  // Cave runs from scene time 2000 to 7000, so it ends at 10000 + 5000 = 15000 ms, where an entry
  // without a scene follows. The skipped plays leave no entries behind.
  EXPECT_EQ(e->time, 15000);
  EXPECT_EQ(e->scene, nullptr);
  EXPECT_EQ(e->next, ctx_.timeline_last);

  ASSERT_NE(ctx_.release_first, nullptr);
  EXPECT_EQ(ctx_.release_first, ctx_.release_last);  // the repeated time is ignored
  EXPECT_EQ(ctx_.release_first->time, 15000);
  EXPECT_EQ(file()->pos, file()->start);
}

TEST_F(SceneSectionTest, EmptySectionLoadsNothing) {
  run("init end_init begin end load scene A a.lws");
  EXPECT_TRUE(loads_.empty());
  // With no plays, the timeline is just its first and last entries.
  EXPECT_EQ(ctx_.timeline_first->next, ctx_.timeline_last);
  EXPECT_EQ(ctx_.release_first, nullptr);
}

TEST_F(SceneSectionTest, MalformedScriptsNameTheScript) {
  const std::string word128(128, 'w');
  const std::string name64(64, 'n');
  const std::string settings = "init end_init ";
  // A valid settings section and one loaded scene let a case fail at the command it adds.
  const std::string loaded = settings + "begin load scene A a.lws ";
  struct Case {
    std::string text;
    const char* problem;
    int exit_code;
  };
  // A blank after a colon is accepted in the settings test, but one before it makes the time
  // incomplete. 99999999 minutes is about 6 * 10^12 ms, far beyond an int32_t. Release points that
  // are out of order or past the timeline's end exit with 102, while an incomplete time in the
  // same command exits with 1.
  const Case cases[] = {
      {"", "ends before \"end_init\"", 1},
      {"init set global end 0:59:000", "ends before \"end_init\"", 1},
      {"init set maxscenes", "\"maxscenes\" needs a number", 1},
      {"init set maxscenes many end_init", "\"maxscenes\" needs a number", 1},
      {"init set maxscenes -1 end_init", "out of range", 1},
      {"init set maxscenes 100000 end_init", "out of range", 1},
      {"init set global duration 1:00 end_init", "incomplete", 1},
      {"init set global start 1 :00:00 end_init", "incomplete", 1},
      {"init set global end", "incomplete", 1},
      {"init set global start 99999999:0:0 end_init", "out of range", 1},
      {"init " + word128 + " end_init", "longer than 127 characters", 1},
      {settings, "ends before \"end\"", 1},
      {settings + "begin load scene A", "ends before \"end\"", 1},
      {settings + "begin load scene " + name64 + " a.lws end", "longer than 63", 1},
      {loaded + "play scene A Cam1 a 0:0:0 b 0:0:0 c 0:5 end", "incomplete", 1},
      {loaded + "play scene A Cam1 a 0:1:0 b 0:2:0 c 0:2:0 end", "not after its start", 1},
      {loaded + "garbage_collection at end", "incomplete", 1},
      {loaded + "garbage_collection at 0:20:0 garbage_collection at 0:10:0 end",
       "comes before the one at 20000 ms", 102},
      {loaded + "garbage_collection at 1:00:001 end", "after the end of the timeline", 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ctx_ = core::DemoContext{};
    // Assigning a fresh context also drops the hooks, so the load hook has to be set again before
    // the next run.
    SetUp();
    try {
      run(c.text);
      ADD_FAILURE() << "no error";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), kDemoScriptPath);
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.message();
      EXPECT_EQ(e.exit_code(), c.exit_code);
    }
  }
}

// Unlike a missing clip script, a missing demo script is an error, and it names the path asked for
// even though the archive holds another script.
TEST_F(DemoScriptTest, AMissingScriptIsNamed) {
  script("init end_init");
  try {
    script_read_settings("Demo/Missing.txt", ctx_);
    ADD_FAILURE() << "no error";
  } catch (const core::DemoError& e) {
    EXPECT_EQ(e.file(), "Demo/Missing.txt");
  }
}

}  // namespace
}  // namespace zarvo::data
