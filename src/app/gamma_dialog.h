// The gamma dialog: one slider per colour channel and a live plot of each channel's ramp. Load
// time, opened from the setup dialog.
#pragma once

#include "app/gamma.h"

namespace zarvo::app {

extern const char* const kGammaTitle;

// Runs the dialog modally. "OK" keeps the gammas and ramp of the last painting; "Cancel" (also
// Escape and the window's close button) puts back the gammas it opened with and their ramp.
// Throws core::DemoError when no window can be made.
void gamma_dialog(GammaState& state);

}  // namespace zarvo::app
