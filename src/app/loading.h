// The loading bar: advanced by every archive open, effect setup and warm-up frame, and redrawn at
// once so that loading shows its progress. Load time only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/demo_context.h"

namespace zarvo::app {

// Steps of a full bar.
constexpr int32_t kLoadingSteps = 247;

// While the clock has not started (`clock_start` -1) adds `steps` to `progress` and calls
// `repaint`, which must draw the bar before returning; otherwise does nothing.
void loading_tick(core::DemoContext& ctx, int32_t steps, const std::function<void()>& repaint);

// Clears the picture to black and draws the bar's outline and its filled part.
void draw_loading_bar(const core::DemoContext& ctx);

}  // namespace zarvo::app
