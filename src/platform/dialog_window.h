// Modal dialog windows drawn with Dear ImGui: the window, its OpenGL context, the event pump and
// the ImGui backends live here; a dialog's contents use only the ImGui API. Load time, before the
// main window exists.
#pragma once

#include <functional>
#include <string>

namespace zarvo::platform {

struct DialogDesc {
  std::string title;
  int x = 0, y = 0;  // outer position on the desktop
  int width = 200, height = 200;
};

// One frame of a dialog, drawn with ImGui between the frame's start and its end; returns true when
// the dialog is over. `close_requested` is true in a frame that follows the user asking the window
// system to close the window (what that means is the dialog's own business).
using DialogFrame = std::function<bool(bool close_requested)>;

// Opens the dialog's window with its own ImGui and OpenGL contexts, runs frames until `frame`
// says done, and closes the window; the caller's ImGui and OpenGL contexts are current again
// afterwards. Dialogs nest: a frame may run another dialog, which is modal (the outer window gets
// no input meanwhile). Needs platform::init. Returns false and sets `error` when no window can be
// made.
bool dialog_run(const DialogDesc& desc, const DialogFrame& frame, std::string* error);

// Input and output for runs without a user (tests, screenshots). `before_frame` runs with the
// dialog's ImGui context current after the real input has been read and before the frame starts,
// so it may set the mouse and keys of ImGui::GetIO() (KeysDown is indexed through KeyMap).
// `after_frame` runs with the frame drawn into the back buffer and its OpenGL context current,
// before the swap, so it may read the pixels back. `frame` counts the dialog's frames from 0.
struct DialogScript {
  std::function<void(const std::string& title, int frame)> before_frame;
  std::function<void(const std::string& title, int frame, int width, int height)> after_frame;
};

// Replaces the script of every dialog run from now on; an empty script restores user input.
void dialog_set_script(DialogScript script);

}  // namespace zarvo::platform
