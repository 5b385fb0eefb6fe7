#include "app/fatal.h"

#include "platform/platform.h"

namespace zarvo::app {

int report_failure(const core::DemoError& error) {
  platform::message_box(error.message(), error.caption());
  platform::shutdown();
  return error.exit_code();
}

int run_guarded(const std::function<int()>& body) {
  try {
    return body();
  } catch (const core::DemoError& error) {
    return report_failure(error);
  }
}

}  // namespace zarvo::app
