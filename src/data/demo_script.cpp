// The demo script's two passes: settings at start-up, scenes, plays and release points during
// window creation. Load time.
#include "data/demo_script.h"

#include <cstring>
#include <string>

#include "core/error.h"
#include "data/archive.h"
#include "data/release_schedule.h"
#include "data/script_words.h"
#include "data/timeline.h"

namespace zarvo::data {
namespace {

using ScriptReader = ScriptWords;

// Reads the script in two passes that must run in order: script_read_settings allocates the scene
// records, and script_load_scenes fills them and builds on them. In the second pass a command
// works on what earlier ones left: a play looks up a loaded scene, and a release point is worked
// out from the timeline as it stands at that moment. Timeline entries point into the scene
// records, so that vector must not be resized once plays are in.
bool is(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// "set" commands of the settings section; the word after "set" has been read.
void read_setting(ScriptReader& script, const char* key, core::DemoContext& ctx) {
  if (is(key, "maxscenes")) {
    ctx.max_scenes = script.number("maxscenes");
    // Checked before the count is cast to size_t for the allocation, where -1 would become a huge
    // size.
    if (ctx.max_scenes < 0 || ctx.max_scenes > kMaxSceneRecords) {
      script.fail("\"maxscenes\" " + std::to_string(ctx.max_scenes) + " is out of range (0 to " +
                  std::to_string(kMaxSceneRecords) + ")");
    }
    return;
  }
  if (!is(key, "global")) return;
  const char* which = script.word("end_init");
  if (is(which, "duration")) {
    ctx.duration = script.time("duration");
  } else if (is(which, "start")) {
    ctx.start_time = script.time("start");
  } else if (is(which, "end")) {
    ctx.end_time = script.time("end");
  } else if (is(which, "loop")) {
    ctx.loop = 1;
  }
}

std::string checked_scene_name(ScriptReader& script, const char* name) {
  if (std::strlen(name) >= size_t(content::kSceneNameSize)) {
    script.fail(std::string("the scene name \"") + name + "\" is longer than " +
                std::to_string(content::kSceneNameSize - 1) + " characters");
  }
  return name;
}

// The first match wins. Unused records have an empty name, so searching for "" gives the first
// free one.
content::Scene* find_scene(core::DemoContext& ctx, const std::string& name) {
  for (content::Scene& s : ctx.scenes) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

void load_command(ScriptReader& script, core::DemoContext& ctx) {
  if (!is(script.word("end"), "scene")) return;
  const std::string name = checked_scene_name(script, script.word("end"));
  // A scene loaded already keeps its record. The file word stays unread here, and the main loop
  // then skips it like other unknown words.
  if (find_scene(ctx, name) != nullptr) return;
  content::Scene* record = find_scene(ctx, "");
  if (record == nullptr) return;
  std::memcpy(record->name, name.c_str(), name.size() + 1);
  const std::string file = script.word("end");
  if (ctx.hooks.load_scene) ctx.hooks.load_scene(ctx, *record, file.c_str());
  ctx.current_scene = record;
}

void play_command(ScriptReader& script, core::DemoContext& ctx) {
  if (!is(script.word("end"), "scene")) return;
  // A name too long for any scene record names no scene: like an unknown one, it shows nothing.
  const std::string name = script.word("end");
  const std::string camera_name = script.word("end");
  content::Scene* scene = find_scene(ctx, name);
  if (scene == nullptr) return;
  content::SceneCamera* camera = nullptr;
  for (int i = 0; i < scene->camera_count && i < content::kMaxCameras; ++i) {
    if (camera_name == scene->cameras[i].name) {
      camera = &scene->cameras[i];
      break;
    }
  }
  if (camera == nullptr) return;
  int32_t t[3];
  // Each time follows a word that is read and dropped. The second and third are the scene times
  // where the play starts and ends, so 2000 and 5000 show three seconds of the scene.
  for (int32_t& ti : t) {
    script.word("end");
    ti = script.time("play");
  }
  if (t[2] <= t[1]) {
    script.fail("the play of scene \"" + name + "\" ends at scene time " + std::to_string(t[2]) +
                " ms, not after its start at " + std::to_string(t[1]) + " ms");
  }
  timeline_insert(ctx, t[0], t[1], t[2], scene, camera);
}

void release_command(ScriptReader& script, core::DemoContext& ctx) {
  script.word("end");
  const int32_t time = script.time("garbage_collection");
  try {
    release_add(ctx, time);
  } catch (const core::DemoError& e) {
    // release_add does not know the script and throws with an empty file name; script.fail reports
    // the problem for the script and passes the exit code on. An error that already names a file
    // goes through unchanged.
    if (!e.file().empty()) throw;
    script.fail(e.problem(), e.exit_code());
  }
}

}  // namespace

void script_read_settings(const char* path, core::DemoContext& ctx) {
  ScriptReader script(path);
  while (!is(script.word("end_init"), "init")) {
  }
  for (const char* w = script.word("end_init"); !is(w, "end_init"); w = script.word("end_init")) {
    if (is(w, "set")) read_setting(script, script.word("end_init"), ctx);
  }
  script.rewind();

  // This counts records, not loaded scenes: those no "load" command takes keep their empty name.
  ctx.scene_count = ctx.max_scenes;
  ctx.scenes.assign(size_t(ctx.scene_count), content::Scene{});
  // The assignment above replaced the records, so a pointer to an earlier one must not survive.
  ctx.current_scene = nullptr;
  if (ctx.end_time < ctx.start_time || ctx.duration < ctx.start_time) ctx.quit_requested = 1;
}

void script_load_scenes(const char* path, core::DemoContext& ctx) {
  ScriptReader script(path);
  while (!is(script.word("end"), "begin")) {
  }
  // Handlers may return before reading all their arguments, as for a play of an unknown scene; the
  // leftover words match no command and are passed over here.
  for (const char* w = script.word("end"); !is(w, "end"); w = script.word("end")) {
    if (is(w, "load")) {
      load_command(script, ctx);
    } else if (is(w, "play")) {
      play_command(script, ctx);
    } else if (is(w, "garbage_collection")) {
      release_command(script, ctx);
    }
  }
  script.rewind();
}

}  // namespace zarvo::data
