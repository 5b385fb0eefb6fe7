/*
 * Shows the message first, then shuts the platform down, then returns the exit code.
 */
#include "app/fatal.h"

#include "platform/platform.h"

namespace zarvo::app {

int report_failure(const core::DemoError& error) {
  platform::message_box(error.message(), error.caption());
  platform::shutdown();
  return error.exit_code();
}

}  // namespace zarvo::app
