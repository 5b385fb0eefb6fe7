// Classic dialog controls (push buttons, check boxes, drop-down lists, group boxes, static texts,
// vertical scroll bars) drawn with ImGui at fixed pixel positions. Each control is recorded under
// its dialog's title and its resource id, so scripted input can find it. Per frame of a dialog.
#pragma once

#include <optional>
#include <string>

#include "app/gamma.h"
#include "app/setup_logic.h"

namespace zarvo::app {

// Pixels from the top left of the dialog's client area.
struct ControlRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// Opens the frame's one ImGui window, covering the whole dialog, and forgets the controls
// recorded for `title` in its previous frame. Every control below must come between the two.
void dialog_begin(const std::string& title);
void dialog_end();

// True in the frame the button was clicked. A default button also answers the Enter key and
// wears the heavier border.
bool push_button(int id, const char* label, const ControlRect& r, bool is_default = false);
// True in the frame the box was toggled.
bool check_box(int id, const char* label, const ControlRect& r, bool* checked);
// True in the frame the selection changed. The open list's entries are recorded under `id` and
// their index. While it is open the list takes the arrow keys, Enter (choose the highlighted
// entry) and Escape (close it unchanged), and the dialog gets neither of the two.
bool drop_down_list(int id, const ControlRect& r, ChoiceList& list);
void group_box(const char* caption, const ControlRect& r);
// Text clipped to its control.
void static_text(int id, const std::string& text, const ControlRect& r);
// A text drawn at `text_x` inside a control of its own, in a colour of its own.
void status_text(int id, const char* text, int text_x, uint8_t red, uint8_t green, uint8_t blue,
                 const ControlRect& r);
// A vertical scroll bar from 0 (top) to `max` showing `position`. Returns what the user did this
// frame (ScrollCode::Other when nothing) and, for ScrollCode::Thumb, the thumb's position. The
// bar clicked last also takes the arrow, page, Home and End keys. Its parts are recorded as the
// items below.
enum ScrollPart {
  kScrollUpArrow,
  kScrollDownArrow,
  kScrollThumb,
  kScrollPageUp,    // the track above the thumb
  kScrollPageDown,  // the track below the thumb
};
ScrollCode vertical_scroll_bar(int id, const ControlRect& r, int position, int max, int* thumb);

// True in the frame the key went down. Escape and Enter are the keys dialogs answer; false while
// an open drop-down list has them.
bool escape_pressed();
bool enter_pressed();

// Where a control of dialog `title` was drawn in its last frame; `item` picks an entry of an open
// drop-down list or a ScrollPart of a scroll bar. Nullopt when it was not drawn.
std::optional<ControlRect> control_rect(const std::string& title, int id, int item = -1);

}  // namespace zarvo::app
