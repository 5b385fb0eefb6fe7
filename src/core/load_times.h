// When each phase of loading ended, and the time spent in work that recurs inside several phases
// (decoding images, uploading textures): what a benchmark reports as the way to the first frame.
// Process-wide, since a process loads one demo; spans may be added from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::core {

struct LoadMark {
  std::string name;   // the phase that ended
  int64_t at_ns = 0;  // since load_times_start
};

struct LoadSpan {
  std::string name;
  int64_t total_ns = 0;  // added up over every piece of this work
  int64_t count = 0;     // pieces
};

struct LoadTimes {
  std::vector<LoadMark> marks;  // in the order reached
  std::vector<LoadSpan> spans;  // in the order first seen
};

// The monotonic clock in nanoseconds.
int64_t load_clock_ns();

// Forgets every mark and span; the time of the call is 0 from now on.
void load_times_start();

// The phase `name` ends now.
void load_mark(const char* name);

// One piece of the work `name` took `ns`.
void load_span_add(const char* name, int64_t ns);

// A copy of what was recorded since the last start.
LoadTimes load_times();

// Adds the time from its making to its end to the work `name`.
class LoadSpanTimer {
 public:
  explicit LoadSpanTimer(const char* name) : name_(name), started_(load_clock_ns()) {}
  ~LoadSpanTimer() { load_span_add(name_, load_clock_ns() - started_); }
  LoadSpanTimer(const LoadSpanTimer&) = delete;
  LoadSpanTimer& operator=(const LoadSpanTimer&) = delete;

 private:
  const char* name_;
  int64_t started_;
};

}  // namespace zarvo::core
