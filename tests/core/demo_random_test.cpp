#include <gtest/gtest.h>

#include "core/demo_random.h"

namespace zarvo::core {
namespace {

TEST(DemoRandom, FollowsTheLinearCongruentialSequence) {
  // From state 1, as at process start; then reseeded with 0, as the effects do.
  demo_srand(1);
  const int from_one[] = {41, 18467, 6334, 26500, 19169};
  for (int expected : from_one) EXPECT_EQ(demo_rand(), expected);
  demo_srand(0);
  EXPECT_EQ(demo_rand(), 38);  // (2531011 >> 16) & 32767
  EXPECT_EQ(demo_rand(), 7719);
}

TEST(DemoRandom, StaysInRange) {
  demo_srand(12345);
  for (int i = 0; i < 100000; ++i) {
    const int v = demo_rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

}  // namespace
}  // namespace zarvo::core
