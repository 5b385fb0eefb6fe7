/*
 * Formats the marks as a fixed-width table, carrying the previous moment along to get each phase's
 * own length.
 */
#include "app/load_times.h"

#include <cstdio>

namespace zarvo::app {

std::string load_times_text(const LoadTimes& times) {
  std::string out = "load phase                 end ms   phase ms\n";
  LoadTimes::Clock::time_point before = times.start;
  for (const auto& [name, at] : times.marks) {
    const auto ms = [](LoadTimes::Clock::duration d) {
      return std::chrono::duration<double, std::milli>(d).count();
    };
    char line[96];
    // Marks at 100 and 250 ms print 100.0 100.0 and 250.0 150.0.
    std::snprintf(line, sizeof line, "%-24s %8.1f %10.1f\n", name.c_str(), ms(at - times.start),
                  ms(at - before));
    out += line;
    before = at;
  }
  return out;
}

}  // namespace zarvo::app
