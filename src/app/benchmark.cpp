/*
 * Times drawn frames and spaced empty frames into a Benchmark, and later turns those samples into
 * a text report. The caller gives benchmark_frame the frame's start and the moment its GL calls
 * were issued; it waits, swaps and appends one sample to each of the three lists of the entry in
 * force. benchmark_report puts load_report's lines first, then reduces the lists through
 * frame_stats. Recording never sorts, so the statistics cost nothing while frames are being timed.
 */
#include "app/benchmark.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdarg>

#include "app/options.h"
#include "data/timeline.h"

namespace zarvo::app {

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A name as one word of a report line.
std::string word(const std::string& name) {
  // An empty name would leave a gap that a script splitting on blanks cannot see, shifting the
  // columns after it.
  if (name.empty()) return "-";
  std::string out = name;
  for (char& c : out) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
  }
  return out;
}

// Clear, finish, swap: what any frame costs before it draws anything. The masks and the scissor
// that the frame left are kept for the next one.
void empty_frame(Benchmark& benchmark, const std::function<void()>& swap) {
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // The clock starts after the state changes and stops before glPopAttrib, so neither counts as
  // part of the empty frame.
  const Clock::time_point start = Clock::now();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  swap();
  benchmark.empty_ms.push_back(ms_between(start, Clock::now()));
  glPopAttrib();
}

// The attribute lets the compiler check the values against the format, which is parameter 2 with
// its values from parameter 3 on.
__attribute__((format(printf, 2, 3))) void append(std::string& out, const char* format, ...) {
  char line[512];
  va_list values;
  va_start(values, format);
  std::vsnprintf(line, sizeof line, format, values);
  va_end(values);
  out += line;
}

}  // namespace

FrameStats frame_stats(std::vector<double> samples) {
  FrameStats stats;
  stats.count = samples.size();
  if (samples.empty()) return stats;
  std::sort(samples.begin(), samples.end());
  // With 20 samples the median is the mean of indices 9 and 10, and p95 is (1900 + 99) / 100 - 1 =
  // index 18, the 19th smallest. One sample gives index 0 for both.
  const size_t n = samples.size();
  stats.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  // Nearest rank: the ceil(0.95 n)-th smallest.
  stats.p95 = samples[(95 * n + 99) / 100 - 1];
  return stats;
}

void benchmark_frame(Benchmark& benchmark, const core::DemoContext& ctx, int32_t t,
                     Clock::time_point frame_start, Clock::time_point issued,
                     const std::function<void()>& swap) {
  glFinish();
  swap();
  const Clock::time_point done = Clock::now();

  const core::TimelineEntry* entry = data::timeline_entry_at(ctx, t);
  // Only the last stretch is compared, so playback that comes back to an earlier entry opens a new
  // stretch. A null entry forms a stretch like any other.
  if (benchmark.entries.empty() || benchmark.entries.back().entry != entry) {
    BenchmarkEntry e;
    e.entry = entry;
    e.start_ms = t;
    e.scene = ctx.current_scene != nullptr ? ctx.current_scene->name : "(nothing)";
    e.camera = ctx.current_camera != nullptr ? ctx.current_camera->name : "";
    benchmark.entries.push_back(std::move(e));
  }
  BenchmarkEntry& e = benchmark.entries.back();
  e.frame_ms.push_back(ms_between(frame_start, done));
  e.submit_ms.push_back(ms_between(frame_start, issued));
  e.wait_ms.push_back(ms_between(issued, done));
  benchmark.width = ctx.client_width;
  benchmark.height = ctx.client_height;

  // Counts over all stretches, this frame included, so a change of entry does not disturb the
  // spacing: empty frames follow frames 2, 6, 10 and so on.
  size_t frames = 0;
  for (const BenchmarkEntry& each : benchmark.entries) frames += each.frame_ms.size();
  // From the second frame on, so that the first frame's time to the screen stays its own.
  if (frames % kEmptyFrameEvery == 2 % kEmptyFrameEvery) empty_frame(benchmark, swap);
}

std::string load_report(const core::LoadTimes& load) {
  std::string out;
  append(out, "# %-4s %-24s %10s %10s\n", "load", "phase", "ms", "end_ms");
  // Marks hold end times, so a phase lasts from the mark before it: marks at 5,000,000 and
  // 12,000,000 ns print durations of 5.000 and 7.000 ms.
  int64_t previous = 0;
  for (const core::LoadMark& mark : load.marks) {
    append(out, "%-6s %-24s %10.3f %10.3f\n", "load", word(mark.name).c_str(),
           (mark.at_ns - previous) / 1e6, mark.at_ns / 1e6);
    previous = mark.at_ns;
  }
  append(out, "# %-4s %-24s %10s %10s\n", "work", "inside_the_phases", "ms", "count");
  for (const core::LoadSpan& span : load.spans) {
    append(out, "%-6s %-24s %10.3f %10lld\n", "work", word(span.name).c_str(), span.total_ns / 1e6,
           static_cast<long long>(span.count));
  }
  return out;
}

std::string benchmark_report(const Benchmark& benchmark, const core::LoadTimes& load) {
  std::string out = load_report(load);
  const FrameStats empty = frame_stats(benchmark.empty_ms);
  append(out, "# %-4s %9s %7s %10s %10s\n", "kind", "size", "frames", "median_ms", "p95_ms");
  const std::string size = std::to_string(benchmark.width) + "x" + std::to_string(benchmark.height);
  append(out, "%-6s %9s %7zu %10.3f %10.3f\n", "empty", size.c_str(), empty.count, empty.median,
         empty.p95);
  append(out, "# %-4s %9s %7s %10s %10s %10s %10s %8s %-24s %s\n", "kind", "start", "frames",
         "median_ms", "p95_ms", "submit_ms", "wait_ms", "x_empty", "scene", "camera");
  for (const BenchmarkEntry& e : benchmark.entries) {
    // Submit and wait add up to the frame time for a single frame, but their medians are taken
    // separately and need not.
    const FrameStats frame = frame_stats(e.frame_ms);
    const double ratio = empty.median > 0 ? frame.median / empty.median : 0;
    append(out, "%-6s %9s %7zu %10.3f %10.3f %10.3f %10.3f %8.2f %-24s %s\n", "entry",
           format_time(e.start_ms).c_str(), frame.count, frame.median, frame.p95,
           frame_stats(e.submit_ms).median, frame_stats(e.wait_ms).median, ratio,
           word(e.scene).c_str(), word(e.camera).c_str());
  }
  return out;
}

}  // namespace zarvo::app
