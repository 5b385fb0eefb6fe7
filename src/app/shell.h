// The player process: probe, window, loading bar and event loop.
#pragma once

namespace zarvo::app {

// Runs the player and returns the process exit code. Without a display it falls back to the
// offscreen driver, draws a few frames and ends.
int shell_run();

}  // namespace zarvo::app
