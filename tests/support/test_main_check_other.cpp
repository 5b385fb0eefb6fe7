// The second file of the check of the tests' main: its case must run only when this file is chosen.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MainCheckOther, FailsWhenAsked) {
  EXPECT_EQ(std::getenv("ZARVO_CHECK_OTHER_FAIL"), nullptr);
}

}  // namespace
