// The frame driver: turns a global time into a frame. Runs the warm-up right after loading, then
// once per paint during playback.
#pragma once

#include <cstdint>

#include "core/demo_context.h"

namespace zarvo::data {

// While `ctx.warmup` is set, renders the next warm-up frame (every scene record at 0 and 33 ms,
// then clears `warmup`) and returns 0: nothing to present. Otherwise plays global time `t` (ms):
// ends or loops past `end_time` or `duration`, carries out at most one due release point (none
// while `loop` or `seekable` is set), shows the timeline entry in force (restarting a scene's
// effects when it comes on screen; `clear_frame` when it shows nothing) and returns 1. Ending sets
// `ctx.quit_requested`; looping sets `clock_start` from `ctx.hooks.clock_ms`.
int frame_drive(int32_t t, core::DemoContext& ctx);

// Makes the next frame look as if playback had begun at its time, whatever was shown before (a
// seek, or the next of several stills): the scene it shows restarts its effects.
void frame_seek(core::DemoContext& ctx);

// Sets `restart` in each of the scene's effect slots.
void restart_effects(content::Scene& scene);

}  // namespace zarvo::data
