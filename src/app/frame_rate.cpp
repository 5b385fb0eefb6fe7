#include "app/frame_rate.h"

#include <cstdio>

namespace zarvo::app {

namespace {

constexpr int kPeriodFrames = 200;

}  // namespace

std::optional<std::string> FrameRateCounter::frame(int64_t now_ms) {
  if (period_start_ < 0) period_start_ = now_ms;
  if (++frames_ % kPeriodFrames != 0) return std::nullopt;
  // A period measured as 0 ms (a coarse clock) would divide by zero: count it as 1 ms.
  const int64_t elapsed = now_ms - period_start_ > 0 ? now_ms - period_start_ : 1;
  period_start_ = now_ms;
  char title[64];
  std::snprintf(title, sizeof title, "Zarvo Engine %.3f fps",
                200000.0 / static_cast<double>(elapsed));
  return std::string(title);
}

}  // namespace zarvo::app
