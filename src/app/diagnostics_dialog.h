// The diagnostics window: the driver's strings and the status of every required extension.
// Load time, opened from the setup dialog.
#pragma once

#include "core/capabilities.h"

namespace zarvo::app {

extern const char* const kDiagnosticsTitle;

// Runs the window modally until "Close", Escape or the window's close button. Throws
// core::DemoError when no window can be made.
void diagnostics_dialog(const core::CapabilityTable& caps);

}  // namespace zarvo::app
