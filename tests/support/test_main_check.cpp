// Cases for test_main_check.cmake, which runs them through the tests' main and checks what it
// reports to CTest: the environment decides which of them skip or fail.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool asked(const char* name) {
  return std::getenv(name) != nullptr;
}

TEST(MainCheck, Passes) {
  SUCCEED();
}

TEST(MainCheck, SkipsWhenAsked) {
  if (asked("ZARVO_CHECK_SKIP")) GTEST_SKIP() << "asked to skip";
}

TEST(MainCheck, FailsWhenAsked) {
  EXPECT_FALSE(asked("ZARVO_CHECK_FAIL"));
}

}  // namespace
