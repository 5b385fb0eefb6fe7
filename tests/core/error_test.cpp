/*
 * Checks the message, caption and exit code that DemoError derives from its constructor arguments.
 */
#include <gtest/gtest.h>

#include "core/error.h"

namespace zarvo::core {
namespace {

TEST(DemoError, NamesTheFileAndNeverReportsSuccess) {
  const DemoError with_file("demo.dat", "truncated directory");
  EXPECT_EQ(with_file.message(), "demo.dat: truncated directory");
  EXPECT_EQ(with_file.caption(), "Error");
  EXPECT_EQ(with_file.exit_code(), 1);

  // With an empty file name the message is the problem alone, without a leading colon.
  const DemoError driver("", "unknown opcode", "error: 502", 0);
  EXPECT_EQ(driver.message(), "unknown opcode");
  EXPECT_EQ(driver.exit_code(), 1);  // 0 would report the failure as success

  EXPECT_EQ(DemoError("Demo/Skrypt.txt", "bad release", "Error", 102).exit_code(), 102);
}

}  // namespace
}  // namespace zarvo::core
