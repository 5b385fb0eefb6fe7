// The benchmark's statistics on known samples, its report as a script reads it, and the record of
// load times that the report shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/benchmark.h"
#include "core/load_times.h"

namespace zarvo::app {
namespace {

std::vector<double> one_to(int n) {
  std::vector<double> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 1.0);
  std::shuffle(v.begin(), v.end(), std::mt19937(7));  // the order they come in must not matter
  return v;
}

TEST(BenchmarkTest, MedianAndNinetyFifthPercentileOfKnownSamples) {
  struct Case {
    std::vector<double> samples;
    double median, p95;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{5}, 5, 5},
      {{3, 1, 2}, 2, 3},
      {{4, 1, 3, 2}, 2.5, 4},  // an even count: the mean of the two middle samples
      {one_to(20), 10.5, 19},  // 19 of the 20 samples do not exceed 19
      {one_to(21), 11, 20},    // 95 % of 21 is 19.95: the 20th
      {one_to(100), 50.5, 95},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50}, 1, 1},  // one slow frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.samples));
    const FrameStats stats = frame_stats(c.samples);
    EXPECT_EQ(stats.count, c.samples.size());
    EXPECT_DOUBLE_EQ(stats.median, c.median);
    EXPECT_DOUBLE_EQ(stats.p95, c.p95);
  }
}

std::vector<std::vector<std::string>> lines_of_kind(const std::string& report,
                                                    const std::string& kind) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    if (!row.empty() && row[0] == kind) rows.push_back(row);
  }
  return rows;
}

// Every line of a kind has the same columns, whatever the names hold.
TEST(BenchmarkTest, ReportHasFixedColumnsPerLine) {
  Benchmark b;
  b.width = 320;
  b.height = 240;
  b.empty_ms = {2, 2, 4};
  BenchmarkEntry first;
  first.start_ms = 1500;
  first.scene = "Two words";
  first.camera = "";  // nothing to name
  first.frame_ms = {10, 30, 20};
  first.submit_ms = {4, 6, 5};
  first.wait_ms = {6, 24, 15};
  BenchmarkEntry second = first;
  second.start_ms = 61000;
  second.scene = "Cube";
  second.camera = "Camera";
  b.entries = {first, second};
  core::LoadTimes load;
  load.marks = {{"archive", 2'000'000}, {"first frame", 7'500'000}};
  load.spans = {{"texture_upload", 1'250'000, 3}};

  const std::string report = benchmark_report(b, load);
  const auto entries = lines_of_kind(report, "entry");
  ASSERT_EQ(entries.size(), 2u) << report;
  for (const auto& row : entries) EXPECT_EQ(row.size(), 10u) << report;
  EXPECT_EQ(entries[0][1], "0:01:500");
  EXPECT_EQ(entries[1][1], "1:01:000");
  EXPECT_EQ(entries[0][2], "3");                   // frames
  EXPECT_DOUBLE_EQ(std::stod(entries[0][3]), 20);  // median
  EXPECT_DOUBLE_EQ(std::stod(entries[0][4]), 30);  // p95
  EXPECT_DOUBLE_EQ(std::stod(entries[0][5]), 5);   // submit
  EXPECT_DOUBLE_EQ(std::stod(entries[0][6]), 15);  // wait
  EXPECT_DOUBLE_EQ(std::stod(entries[0][7]), 10);  // 20 ms against an empty frame of 2 ms
  EXPECT_EQ(entries[0][8], "Two_words");
  EXPECT_EQ(entries[0][9], "-");
  EXPECT_EQ(entries[1][9], "Camera");

  const auto empty = lines_of_kind(report, "empty");
  ASSERT_EQ(empty.size(), 1u) << report;
  EXPECT_EQ(empty[0], (std::vector<std::string>{"empty", "320x240", "3", "2.000", "4.000"}));

  // Each phase lasts from the end of the one before it.
  const auto phases = lines_of_kind(report, "load");
  ASSERT_EQ(phases.size(), 2u) << report;
  EXPECT_EQ(phases[0], (std::vector<std::string>{"load", "archive", "2.000", "2.000"}));
  EXPECT_EQ(phases[1], (std::vector<std::string>{"load", "first_frame", "5.500", "7.500"}));
  const auto work = lines_of_kind(report, "work");
  ASSERT_EQ(work.size(), 1u) << report;
  EXPECT_EQ(work[0], (std::vector<std::string>{"work", "texture_upload", "1.250", "3"}));
}

TEST(BenchmarkTest, LoadTimesAddUpWorkByNameAndStartAfresh) {
  core::load_times_start();
  core::load_span_add("decode", 5);
  core::load_mark("one");
  core::load_span_add("upload", 2);
  core::load_span_add("decode", 7);
  { const core::LoadSpanTimer timer("upload"); }
  core::load_mark("two");
  core::LoadTimes t = core::load_times();
  ASSERT_EQ(t.marks.size(), 2u);
  EXPECT_EQ(t.marks[0].name, "one");
  EXPECT_EQ(t.marks[1].name, "two");
  EXPECT_LE(0, t.marks[0].at_ns);
  EXPECT_LE(t.marks[0].at_ns, t.marks[1].at_ns);
  ASSERT_EQ(t.spans.size(), 2u);
  EXPECT_EQ(t.spans[0].name, "decode");
  EXPECT_EQ(t.spans[0].total_ns, 12);
  EXPECT_EQ(t.spans[0].count, 2);
  EXPECT_EQ(t.spans[1].name, "upload");
  EXPECT_GE(t.spans[1].total_ns, 2);
  EXPECT_EQ(t.spans[1].count, 2);

  core::load_times_start();
  t = core::load_times();
  EXPECT_TRUE(t.marks.empty());
  EXPECT_TRUE(t.spans.empty());
}

}  // namespace
}  // namespace zarvo::app
