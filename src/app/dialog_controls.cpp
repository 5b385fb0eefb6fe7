// Classic dialog controls over ImGui, with the record of where each was drawn; per frame.
#include "app/dialog_controls.h"

#include <imgui.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace zarvo::app {

namespace {

using Key = std::tuple<std::string, int, int>;  // dialog title, control id, list entry

// Rectangles as last drawn. They outlive dialog_end() and are replaced when a dialog of the same
// title begins its next frame.
std::map<Key, ControlRect> g_drawn;

// A dialog's frame being drawn. Escape and Enter belong to an open drop-down list while it is
// open, and in the frame it closes on them, rather than to the dialog.
struct DialogFrame {
  std::string title;
  bool popup_was_open = false;  // a drop-down was open when the frame began
  bool key_taken = false;       // a drop-down answered Escape or Enter in this frame
};
// A stack, so that a dialog begun inside another gets its own popup and key state and the outer
// one's returns afterwards.
std::vector<DialogFrame> g_frames;  // innermost last

constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kShadow = IM_COL32(128, 128, 128, 255);
constexpr ImU32 kHighlight = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kTrack = IM_COL32(235, 233, 228, 255);
constexpr ImU32 kFace = IM_COL32(212, 208, 200, 255);

void record(int id, int item, const ControlRect& r) {
  // Outside a dialog there is no title to file the rectangle under, so nothing is recorded.
  if (!g_frames.empty()) g_drawn[{g_frames.back().title, id, item}] = r;
}

void record_last_item(int id, int item = -1) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  record(id, item, {min.x, min.y, max.x - min.x, max.y - min.y});
}

ImVec2 at(float x, float y) {
  return {x, y};
}

// A raised (or sunken) box in the classic three-tone look.
void bevel(ImDrawList* draw, const ImVec2& a, const ImVec2& b, bool raised) {
  draw->AddRectFilled(a, b, kFace);
  // Swapping the light and dark edges is all that makes the box look pressed in.
  const ImU32 light = raised ? kHighlight : kShadow;
  const ImU32 dark = raised ? kShadow : kHighlight;
  draw->AddLine(at(a.x, a.y), at(b.x - 1, a.y), light);
  draw->AddLine(at(a.x, a.y), at(a.x, b.y - 1), light);
  draw->AddLine(at(a.x, b.y - 1), at(b.x, b.y - 1), dark);
  draw->AddLine(at(b.x - 1, a.y), at(b.x - 1, b.y), dark);
}

void arrow(ImDrawList* draw, const ImVec2& a, const ImVec2& b, bool up) {
  // The size follows the box: a 20 wide box gives s = 4.4, with the tip that far from the centre
  // and the base 0.6 of it on the other side.
  const float cx = (a.x + b.x) * 0.5f, cy = (a.y + b.y) * 0.5f, s = (b.x - a.x) * 0.22f;
  if (up) {
    draw->AddTriangleFilled(at(cx, cy - s), at(cx + s, cy + s * 0.6f), at(cx - s, cy + s * 0.6f),
                            kBlack);
  } else {
    draw->AddTriangleFilled(at(cx - s, cy - s * 0.6f), at(cx + s, cy - s * 0.6f), at(cx, cy + s),
                            kBlack);
  }
}

// One step now and more while held, like a scroll bar's arrows and track.
bool stepping() {
  // The first test catches the press itself; the second uses ImGui's repeating click, which fires
  // again while the button is held.
  return ImGui::IsItemActivated() ||
         (ImGui::IsItemActive() && ImGui::IsMouseClicked(ImGuiMouseButton_Left, true));
}

bool key_pressed(ImGuiKey key) {
  // The false turns key repeat off, so a held key counts once.
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

bool any_popup_open() {
  return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// Whether the dialog itself may answer Escape or Enter in this frame.
bool dialog_has_keys() {
  if (g_frames.empty()) return true;
  const DialogFrame& f = g_frames.back();
  // Three cases keep the keys from the dialog: a list open when the frame began, a list that
  // answered a key in this frame, and one opened during it. The first works even if the asking
  // control is drawn before the list.
  return !f.popup_was_open && !f.key_taken && !any_popup_open();
}

}  // namespace

void dialog_begin(const std::string& title) {
  for (auto it = g_drawn.begin(); it != g_drawn.end();) {
    // Dropping the title's old records means a control no longer drawn has no rectangle. erase
    // returns the following entry, so the walk goes on correctly.
    it = std::get<0>(it->first) == title ? g_drawn.erase(it) : std::next(it);
  }
  // The popup state has to be read before any control is drawn, since a list may close during the
  // frame.
  g_frames.push_back({title, any_popup_open(), false});
  // The window sits at the origin without padding, so a control's window position is also its
  // screen position. The drawing code relies on this by passing the same rectangles to the draw
  // list.
  ImGui::SetNextWindowPos(at(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, at(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##dialog", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PushStyleColor(ImGuiCol_Text, kBlack);
}

void dialog_end() {
  // Undoes dialog_begin in reverse order, including its two style variables. Key questions about
  // this dialog must be asked before this point.
  ImGui::PopStyleColor();
  ImGui::End();
  ImGui::PopStyleVar(2);
  if (!g_frames.empty()) g_frames.pop_back();
}

bool push_button(int id, const char* label, const ControlRect& r, bool is_default) {
  ImGui::PushID(id);
  ImGui::SetCursorPos(at(r.x, r.y));
  bool clicked = ImGui::Button(label, at(r.width, r.height));
  record_last_item(id);
  if (is_default) {
    ImGui::GetWindowDrawList()->AddRect(at(r.x - 1, r.y - 1),
                                        at(r.x + r.width + 1, r.y + r.height + 1), kBlack);
    // Enter counts as a click on the default button, unless a drop-down list has a claim on the
    // key.
    clicked = clicked || enter_pressed();
  }
  ImGui::PopID();
  return clicked;
}

bool check_box(int id, const char* label, const ControlRect& r, bool* checked) {
  ImGui::PushID(id);
  ImGui::SetCursorPos(at(r.x, r.y));
  const bool toggled = ImGui::Checkbox(label, checked);
  record_last_item(id);
  ImGui::PopID();
  return toggled;
}

bool drop_down_list(int id, const ControlRect& r, ChoiceList& list) {
  ImGui::PushID(id);
  ImGui::SetCursorPos(at(r.x, r.y));
  ImGui::SetNextItemWidth(r.width);
  bool changed = false;
  // The highlighted entry of the open list: the selection when it opens, then wherever the mouse
  // moves or the arrow keys take it; Enter chooses it, Escape closes the list as it was.
  // The pointer leads until an arrow key is pressed, and again once it moves.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // Storage and keys are taken before BeginCombo, which makes the popup the current window with a
  // storage and id stack of its own.
  const ImGuiID highlight_key = ImGui::GetID("##highlight");
  const ImGuiID keyboard_key = ImGui::GetID("##keyboard");
  const std::string preview = list.selected_text();
  const bool open = ImGui::BeginCombo("##list", preview.c_str());
  record_last_item(id);
  if (open) {
    const int count = static_cast<int>(list.entries.size());
    // Runs once per opening, so a highlight left from an earlier, cancelled opening does not
    // return.
    if (ImGui::IsWindowAppearing()) {
      storage->SetInt(highlight_key, list.selected);
      storage->SetBool(keyboard_key, false);
    }
    int highlight = storage->GetInt(highlight_key, list.selected);
    bool keyboard = storage->GetBool(keyboard_key, false);
    const ImVec2 moved = ImGui::GetIO().MouseDelta;
    if (moved.x != 0 || moved.y != 0) keyboard = false;
    if (key_pressed(ImGuiKey_UpArrow) || key_pressed(ImGuiKey_DownArrow)) {
      // The highlight stops at the ends rather than wrapping: with five entries, Down on index 4
      // stays at 4.
      highlight = std::clamp(highlight + (key_pressed(ImGuiKey_UpArrow) ? -1 : 1), 0, count - 1);
      keyboard = true;
    }
    for (int i = 0; i < count; ++i) {
      if (ImGui::Selectable(list.entries[static_cast<size_t>(i)].c_str(), i == highlight)) {
        // Choosing the entry already selected closes the list but reports no change.
        changed = list.selected != i;
        list.selected = i;
      }
      // A resting pointer must not pull the highlight back while the arrow keys lead. The row is
      // already drawn here, so its new highlight shows in the next frame.
      if (!keyboard && ImGui::IsItemHovered()) highlight = i;
      record_last_item(id, i);
      if (i == list.selected) ImGui::SetItemDefaultFocus();
    }
    storage->SetInt(highlight_key, highlight);
    storage->SetBool(keyboard_key, keyboard);
    const bool enter = key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
    if (enter && highlight >= 0 && highlight < count) {
      // Keeps a change made by a click in the same frame.
      changed = changed || list.selected != highlight;
      list.selected = highlight;
    }
    if (enter || key_pressed(ImGuiKey_Escape)) {
      ImGui::CloseCurrentPopup();
      // Tells the dialog that this key is spent, so closing the list does not also press the
      // default button or close the dialog.
      if (!g_frames.empty()) g_frames.back().key_taken = true;
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
  return changed;
}

void group_box(const char* caption, const ControlRect& r) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float text_h = ImGui::GetTextLineHeight();
  // The frame's upper edge runs through the middle of the caption's line.
  const float top = r.y + text_h * 0.5f;
  // Etched frame: shadow line with a highlight line beside it.
  draw->AddRect(at(r.x + 1, top + 1), at(r.x + r.width, r.y + r.height), kHighlight);
  draw->AddRect(at(r.x, top), at(r.x + r.width - 1, r.y + r.height - 1), kShadow);
  const ImVec2 size = ImGui::CalcTextSize(caption);
  // Covers the edge behind the caption, with 2 units to spare on either side of the text.
  draw->AddRectFilled(at(r.x + 6, r.y), at(r.x + 10 + size.x, r.y + text_h), kFace);
  draw->AddText(at(r.x + 8, r.y), kBlack, caption);
}

void static_text(int id, const std::string& text, const ControlRect& r) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Text longer than its rectangle is cut off at the edge instead of running into its neighbours.
  draw->PushClipRect(at(r.x, r.y), at(r.x + r.width, r.y + r.height), true);
  draw->AddText(at(r.x, r.y), kBlack, text.c_str());
  draw->PopClipRect();
  record(id, -1, r);
}

void status_text(int id, const char* text, int text_x, uint8_t red, uint8_t green, uint8_t blue,
                 const ControlRect& r) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PushClipRect(at(r.x, r.y), at(r.x + r.width, r.y + r.height), true);
  // text_x shifts the text within the rectangle, while the whole rectangle is clipped to and
  // recorded.
  draw->AddText(at(r.x + static_cast<float>(text_x), r.y), IM_COL32(red, green, blue, 255), text);
  draw->PopClipRect();
  record(id, -1, r);
}

// Reports what the user did and leaves the position to the caller; just a thumb drag delivers a
// value, through `thumb`. Three invisible buttons take the mouse, and the visible bar is painted
// over them at the end from the `position` passed in, so a move shows once the caller passes the
// new one.
ScrollCode vertical_scroll_bar(int id, const ControlRect& r, int position, int max, int* thumb) {
  // Taken before the bar's own id is pushed: one key per dialog, naming the bar clicked last.
  const ImGuiID focus_key = ImGui::GetID("##scroll_focus");
  ImGui::PushID(id);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float w = r.width;
  const float track_top = r.y + w, track_bottom = r.y + r.height - w;
  // Arrows and thumb are squares of the bar's width. For r.y 0, width 16 and height 132 the track
  // runs from 16 to 116 and travel is 84; position 5 of 10 puts the thumb at 58. The lower limits
  // of 1 here and below prevent a division by zero.
  const float travel = std::max(track_bottom - track_top - w, 1.0f);
  const float thumb_y =
      track_top + travel * static_cast<float>(position) / static_cast<float>(std::max(max, 1));
  ScrollCode code = ScrollCode::Other;

  ImGui::SetCursorPos(at(r.x, r.y));
  ImGui::InvisibleButton("up", at(w, w));
  if (stepping()) code = ScrollCode::LineUp;
  const bool up_held = ImGui::IsItemActive();

  ImGui::SetCursorPos(at(r.x, track_top));
  ImGui::InvisibleButton("track", at(w, track_bottom - track_top));
  const ImGuiID drag_key = ImGui::GetID("##grab");
  const float mouse_y = ImGui::GetIO().MousePos.y;
  // A press on the thumb starts a drag and keeps the point where it was grabbed, so the thumb does
  // not jump to the pointer.
  if (ImGui::IsItemActivated() && mouse_y >= thumb_y && mouse_y < thumb_y + w) {
    storage->SetFloat(drag_key, mouse_y - thumb_y + 1.0f);  // 0 means not dragging
  }
  // Letting go clears the grab, so the next press on the track may page again.
  if (!ImGui::IsItemActive()) storage->SetFloat(drag_key, 0.0f);
  const float grab = storage->GetFloat(drag_key, 0.0f);
  if (grab > 0.0f && ImGui::IsItemActive()) {
    // In the example above, a thumb grabbed 4 below its top with the pointer at 83 gives t = (83 -
    // 4 - 16) / 84 = 0.75, and 0.75 * 10 + 0.5 becomes 8. Clamping holds the value in range when
    // the pointer leaves the bar.
    const float t = (mouse_y - (grab - 1.0f) - track_top) / travel;
    *thumb = std::clamp(static_cast<int>(t * static_cast<float>(max) + 0.5f), 0, max);
    code = ScrollCode::Thumb;
  } else if (stepping()) {
    // Paging keeps the direction of the first press and stops once the thumb is under the
    // pointer, rather than swinging back and forth about it.
    const ImGuiID page_key = ImGui::GetID("##page");
    if (ImGui::IsItemActivated()) storage->SetInt(page_key, mouse_y < thumb_y ? -1 : 1);
    const int direction = storage->GetInt(page_key, 0);
    if (direction < 0 && mouse_y < thumb_y) code = ScrollCode::PageUp;
    if (direction > 0 && mouse_y >= thumb_y + w) code = ScrollCode::PageDown;
  }

  ImGui::SetCursorPos(at(r.x, track_bottom));
  ImGui::InvisibleButton("down", at(w, w));
  if (stepping()) code = ScrollCode::LineDown;
  const bool down_held = ImGui::IsItemActive();
  ImGui::PopID();

  const bool any_clicked = code != ScrollCode::Other;
  // The bar last used with the mouse gets the keys from then on, so two bars in one dialog do not
  // both move.
  if (any_clicked) storage->SetInt(focus_key, id);
  // Keys are looked at only when the mouse did nothing here in this frame, so a drag or step is
  // not overwritten.
  if (!any_clicked && storage->GetInt(focus_key, -1) == id) {
    if (key_pressed(ImGuiKey_UpArrow)) code = ScrollCode::LineUp;
    if (key_pressed(ImGuiKey_DownArrow)) code = ScrollCode::LineDown;
    if (key_pressed(ImGuiKey_PageUp)) code = ScrollCode::PageUp;
    if (key_pressed(ImGuiKey_PageDown)) code = ScrollCode::PageDown;
    if (key_pressed(ImGuiKey_Home)) code = ScrollCode::Top;
    if (key_pressed(ImGuiKey_End)) code = ScrollCode::Bottom;
  }

  draw->AddRectFilled(at(r.x, track_top), at(r.x + w, track_bottom), kTrack);
  bevel(draw, at(r.x, r.y), at(r.x + w, r.y + w), !up_held);
  arrow(draw, at(r.x, r.y), at(r.x + w, r.y + w), true);
  bevel(draw, at(r.x, track_bottom), at(r.x + w, track_bottom + w), !down_held);
  arrow(draw, at(r.x, track_bottom), at(r.x + w, track_bottom + w), false);
  bevel(draw, at(r.x, thumb_y), at(r.x + w, thumb_y + w), true);
  // The whole bar goes under item -1 and its parts under items of their own. With the thumb at 58
  // in the example, the page areas are 16 to 58 and 74 to 116; at position 0 the upper one has no
  // height.
  record(id, -1, r);
  record(id, kScrollUpArrow, {r.x, r.y, w, w});
  record(id, kScrollDownArrow, {r.x, track_bottom, w, w});
  record(id, kScrollThumb, {r.x, thumb_y, w, w});
  record(id, kScrollPageUp, {r.x, track_top, w, thumb_y - track_top});
  record(id, kScrollPageDown, {r.x, thumb_y + w, w, track_bottom - thumb_y - w});
  return code;
}

bool escape_pressed() {
  return dialog_has_keys() && key_pressed(ImGuiKey_Escape);
}

bool enter_pressed() {
  // The main and the keypad Enter are separate keys in ImGui and count alike.
  return dialog_has_keys() && (key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter));
}

std::optional<ControlRect> control_rect(const std::string& title, int id, int item) {
  const auto it = g_drawn.find({title, id, item});
  // Empty when the control was not drawn in the latest frame of that dialog, or the dialog never
  // ran.
  if (it == g_drawn.end()) return std::nullopt;
  return it->second;
}

}  // namespace zarvo::app
