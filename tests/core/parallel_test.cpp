// Pieces handed out over threads: each runs exactly once, whatever the counts.
#include "core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace zarvo::core {
namespace {

TEST(ParallelFor, RunsEveryPieceOnce) {
  struct Case {
    int count, threads;
  };
  for (const Case c :
       {Case{0, 4}, Case{1, 0}, Case{3, 8}, Case{100, 0}, Case{100, 1}, Case{257, 7}}) {
    SCOPED_TRACE(testing::Message() << c.count << " pieces, " << c.threads << " threads");
    std::vector<std::atomic<int>> runs(static_cast<size_t>(c.count));
    parallel_for(
        c.count, [&](int i) { ++runs[static_cast<size_t>(i)]; }, c.threads);
    for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);
  }
  EXPECT_GE(worker_count(), 1);
}

}  // namespace
}  // namespace zarvo::core
