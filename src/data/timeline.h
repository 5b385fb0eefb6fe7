// The timeline: which scene and camera are shown at which global time. Built at load time by the
// demo script's play commands; walked every frame by the frame driver.
#pragma once

#include <cstdint>

#include "core/demo_context.h"

namespace zarvo::data {

using core::TimelineEntry;

// Makes the two sentinels: one at 0 and one at `duration`, both showing nothing. Replaces any
// timeline made before.
void timeline_init(core::DemoContext& ctx);

// Shows `scene` through `camera` from global time t1 on, starting at scene time t2 and ending at
// scene time t3, so up to x = t1 + t3 - t2. Whatever the play interrupts resumes at x with the
// scene time it would have reached there; entries lying wholly inside [t1, x] are removed. A play
// that ends exactly where an entry begins leaves that entry in force after it (no resume entry is
// needed). Plays with t3 <= t2, or that begin before 0 or after `duration`, change nothing.
void timeline_insert(core::DemoContext& ctx, int32_t t1, int32_t t2, int32_t t3,
                     content::Scene* scene, content::SceneCamera* camera);

// The entry in force at global time `t`: the last whose `time` is below `t` (the first sentinel
// for t <= 0). Past the last sentinel (t > `duration`) the timeline has ended: null.
const TimelineEntry* timeline_entry_at(const core::DemoContext& ctx, int32_t t);

}  // namespace zarvo::data
