/*
 * Keeps one record of load timings behind a mutex: load_times_start sets the zero point, marks are
 * stored relative to it, and spans with the same name are summed.
 */
#include "core/load_times.h"

#include <chrono>
#include <mutex>

namespace zarvo::core {

namespace {

std::mutex guard;
int64_t origin_ns = 0;
LoadTimes recorded;

}  // namespace

int64_t load_clock_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void load_times_start() {
  const std::lock_guard<std::mutex> lock(guard);
  origin_ns = load_clock_ns();
  recorded = {};
}

void load_mark(const char* name) {
  // Read before locking, so waiting for another thread does not lengthen the phase.
  const int64_t now = load_clock_ns();
  const std::lock_guard<std::mutex> lock(guard);
  recorded.marks.push_back({name, now - origin_ns});
}

void load_span_add(const char* name, int64_t ns) {
  const std::lock_guard<std::mutex> lock(guard);
  for (LoadSpan& span : recorded.spans) {
    // Compares text, not pointers: pieces of 5 and 7 ns give total 12, count 2.
    if (span.name == name) {
      span.total_ns += ns;
      ++span.count;
      return;
    }
  }
  recorded.spans.push_back({name, ns, 1});
}

LoadTimes load_times() {
  const std::lock_guard<std::mutex> lock(guard);
  return recorded;
}

}  // namespace zarvo::core
