// The demo script ("Demo/Skrypt.txt"): pass 1 reads the settings at start-up, pass 2 loads the
// scenes and builds the timeline and the release schedule during window creation. Load time.
#pragma once

#include "core/demo_context.h"
#include "data/script_words.h"

namespace zarvo::data {

constexpr const char* kDemoScriptPath = "Demo/Skrypt.txt";
constexpr int kMaxSceneRecords = 1024;  // "maxscenes" beyond this is refused

// Pass 1: reads the settings section ("init" ... "end_init") into `ctx`, then allocates
// `max_scenes` empty scene records. Sets `quit_requested` when `end_time` or `duration` lies
// before `start_time`. Throws core::DemoError naming the script when it ends before "end_init",
// a time or number is malformed, or a word is too long.
void script_read_settings(const char* path, core::DemoContext& ctx);

// Pass 2: runs the scene section ("begin" ... "end"): loads scenes through `ctx.hooks.load_scene`,
// inserts plays into the timeline (timeline_init must have run) and adds release points. Throws
// core::DemoError naming the script when it ends before "end", a time is malformed, a name is too
// long to load, a play does not move forward, or the release schedule is out of order (exit code
// 102).
void script_load_scenes(const char* path, core::DemoContext& ctx);

}  // namespace zarvo::data
