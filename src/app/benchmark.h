// --benchmark: every frame of the demo timed, per timeline entry, next to an empty frame (clear,
// finish, swap) of the same window timed in the same run, and the way to the first frame by load
// phase. The report is one line per figure with fixed columns, for scripts. Per frame.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/demo_context.h"
#include "core/load_times.h"

namespace zarvo::app {

struct FrameStats {
  size_t count = 0;
  double median = 0;  // the middle sample, or the mean of the two middle ones
  double p95 = 0;     // the smallest sample that at least 95 % of the samples do not exceed
};

// The statistics of `samples` in any order; all zero for none.
FrameStats frame_stats(std::vector<double> samples);

// One stretch of playback under one timeline entry. Times in milliseconds, one per frame: the whole
// frame, its submit from its start to its last GL call issued, and the driver's wait from there
// (the flush, glFinish and the swap). A driver that draws on the processor (llvmpipe) also draws
// inside the submit wherever the frame reads its own picture back (the screen passes, copies).
struct BenchmarkEntry {
  const core::TimelineEntry* entry = nullptr;
  int32_t start_ms = 0;  // the global time of its first frame
  std::string scene, camera;
  std::vector<double> frame_ms, submit_ms, wait_ms;
};

struct Benchmark {
  std::vector<BenchmarkEntry> entries;
  std::vector<double> empty_ms;  // empty frames: after the second and every kEmptyFrameEvery-th on
  int width = 0, height = 0;     // of the window's picture
};

// Empty frames are spread over the run so that a machine whose load changes weighs on both alike.
constexpr int kEmptyFrameEvery = 4;

// Ends the frame of global time `t`, begun at `frame_start`, whose GL calls were all issued at
// `issued` (and flushed since): waits for the driver, calls `swap`, and records the times under
// the entry in force; after the second frame and every kEmptyFrameEvery-th after it an empty
// frame follows, timed the same way.
// The GL state is as it was.
void benchmark_frame(Benchmark& benchmark, const core::DemoContext& ctx, int32_t t,
                     std::chrono::steady_clock::time_point frame_start,
                     std::chrono::steady_clock::time_point issued,
                     const std::function<void()>& swap);

// The load phases with their durations and ends, then the work inside them: the "load" and "work"
// lines of the report below.
std::string load_report(const core::LoadTimes& load);

// The report: the load phases with their durations and ends, the work inside them, the empty frame
// and one line per entry with its median as a multiple of the empty frame's (0 when a run of one
// frame had no empty frame). Words only: a name
// has its blanks replaced by '_', and no camera is "-".
std::string benchmark_report(const Benchmark& benchmark, const core::LoadTimes& load);

}  // namespace zarvo::app
