// Playback controls of a window: pause and resume with the music, seeks, a restart, and frame
// steps while paused. A time reached by a seek draws as it does when playback begins there: the
// scene it shows restarts its effects, and no release point is carried out while seeking is
// possible. Per key press and per frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/demo_context.h"
#include "platform/platform.h"

namespace zarvo::app {

struct PlaybackControl {
  bool paused = false;
  int32_t paused_at = 0;  // the global time shown while paused
  // The music's position minus the global time (the music starts at `start_time`, or with
  // --start at that time of the music).
  int32_t music_offset = 0;
  bool music = false;    // the music was started and follows the picture
  int32_t step_ms = 33;  // one frame step: a frame of a capture at --fps
};

// The global time of the frame to draw at `now` on the process clock.
int32_t playback_time(const PlaybackControl& control, const core::DemoContext& ctx, int64_t now);

// Shows `target` from now on (clamped to the demo, 0 to the earlier of its end and its timeline's
// last time): the clock is moved, the scene drawn there restarts its effects, and the music goes
// to the same moment.
void playback_seek(PlaybackControl& control, core::DemoContext& ctx, int64_t now, int32_t target);

// Space pauses and resumes; Left and Right seek 5 s back and forward, Page Up and Page Down 30 s;
// Home goes back to the start; comma and period step one frame back and forward while paused.
// True when the key was one of them.
bool playback_key(PlaybackControl& control, core::DemoContext& ctx, int64_t now, platform::Key key);

// The window title while paused ("Zarvo Engine paused at 0:12:345"); none while playing.
std::optional<std::string> playback_title(const PlaybackControl& control);

}  // namespace zarvo::app
