// A display that lives in a file, for tests of what the program leaves the user's display with:
// when ZARVO_DISPLAY_RECORD names a file, the platform layer sends its gamma ramps and display
// modes here instead of to the screen, and each one is appended to the file as a line:
//   "ramp read <digest>", "ramp set <digest>", "mode set <w>x<h>x<bits>", "mode desktop".
// The digest is FNV-1a of the ramp's 768 entries, 8 hex digits. The display starts with a ramp
// no program would build (linear red and green, blue at 200/256 of linear), so a test can tell
// the user's ramp from the demo's. It offers the 32-bit modes 320x240, 640x480, 800x600 and
// 1024x768 at 60 Hz and refuses every other. Internal to platform/.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace zarvo::platform::display_record {

// Whether the environment asks for the recorded display (read once).
bool active();

GammaRamp ramp_get();
void ramp_set(const GammaRamp& ramp);
// The modes the recorded display offers.
std::vector<DisplayMode> modes();
// False (and a "mode refused" line) for a mode it does not offer.
bool mode_set(const DisplayMode& mode);
void mode_leave();
void window_created(int width, int height, bool popup);

}  // namespace zarvo::platform::display_record
