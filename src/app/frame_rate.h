// The frame-rate title of a windowed demo: measured over periods of 200 frames. Per frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zarvo::app {

class FrameRateCounter {
 public:
  // Counts one frame drawn at `now_ms` of the process clock. Every 200th frame returns the new
  // window title "Zarvo Engine %.3f fps" for the period that ends with it.
  std::optional<std::string> frame(int64_t now_ms);

 private:
  int64_t period_start_ = -1;  // -1 before the first frame
  int frames_ = 0;
};

}  // namespace zarvo::app
