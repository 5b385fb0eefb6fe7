// Named moments of the start-up, kept by the player, so that the time before the first frame
// can be seen phase by phase (--load-times). Load time only.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace zarvo::app {

struct LoadTimes {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();  // the player's start
  // In the order reached: each phase's name and the moment it ended.
  std::vector<std::pair<std::string, Clock::time_point>> marks;

  void mark(const std::string& name) { marks.emplace_back(name, Clock::now()); }
};

// One line per mark: its name, the milliseconds since the start and since the mark before.
std::string load_times_text(const LoadTimes& times);

}  // namespace zarvo::app
