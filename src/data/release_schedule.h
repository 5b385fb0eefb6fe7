// The release schedule: release points built at load time by the demo script's
// "garbage_collection" commands, carried out during playback by the frame driver.
#pragma once

#include <cstdint>

#include "core/demo_context.h"

namespace zarvo::data {

using core::ReleaseEntry;

// Exit code of a malformed release schedule.
constexpr int kReleaseScheduleExit = 102;

// Appends a release point at global time `time` and fills its lists. A time equal to the last
// point's is ignored. Throws core::DemoError with exit code 102 (and no file; the script reader
// adds its name) for a time before the last point's or after the timeline's end.
void release_add(core::DemoContext& ctx, int32_t time);

// Fills `point` with what the entries that ended between the previous point and this one showed,
// less whatever an entry in force at or after this point still shows. Indices outside the
// texture and object tables are never listed.
void release_collect(core::DemoContext& ctx, ReleaseEntry& point);

// Deletes the point's textures and the buffers of its objects through the release hooks, and
// sets the program names of every scene item drawn with one of its objects to 0. Each such
// program is deleted (once) unless an item of a scene that an entry in force at or after the
// point shows still draws with it: identical materials share one program across objects.
void release_run(core::DemoContext& ctx, ReleaseEntry& point);

}  // namespace zarvo::data
