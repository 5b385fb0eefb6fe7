// The one way out on a failure: show the message, give the display back, end with a non-zero code.
#pragma once

#include "core/error.h"

namespace zarvo::app {

// Shows `error` in a message box (and on stderr), restores the display's gamma and mode, and
// returns the exit code the process must end with.
int report_failure(const core::DemoError& error);

}  // namespace zarvo::app
