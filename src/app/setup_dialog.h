// The setup dialog, where the user chooses how the demo runs before the main window opens; it
// opens the diagnostics and gamma dialogs. Load time, once, after the extension probe.
#pragma once

#include "app/gamma.h"
#include "app/setup_logic.h"
#include "core/demo_context.h"

namespace zarvo::app {

extern const char* const kSetupTitle;

// Runs the dialog modally. Returns true on "Start" (Enter), once every required extension is
// there, with the chosen settings stored in `ctx` and `choices`; false on "Exit" (Escape, the
// window's close button), when the caller releases the music and ends the process with code 0.
// `gamma` is what the gamma dialog edits. Needs platform::init; throws core::DemoError when no
// window can be made.
bool setup_dialog(core::DemoContext& ctx, SetupChoices& choices, GammaState& gamma);

}  // namespace zarvo::app
