// The gamma dialog over ImGui; load time.
#include "app/gamma_dialog.h"

#include <imgui.h>

#include "app/dialog_controls.h"
#include "core/error.h"
#include "platform/dialog_window.h"
#include "platform/platform.h"

namespace zarvo::app {

const char* const kGammaTitle = "           Gamma Correction";

namespace {

// The bars take kFirstBar + c, so 1071 to 1073 are in use and a new control needs another number.
enum Control { kOk = 1069, kCancel = 1070, kFirstBar = 1071 };  // bars: red, green, blue

// Top edge of each plot box. The group box and scroll bar of a channel are placed relative to it,
// so moving a value here moves the whole row.
constexpr int kBoxTop[kGammaChannels] = {36, 146, 256};
constexpr const char* kCaption[kGammaChannels] = {"Red", "Green", "Blue"};
constexpr ImU32 kPen[kGammaChannels] = {IM_COL32(255, 0, 0, 255), IM_COL32(0, 255, 0, 255),
                                        IM_COL32(0, 0, 255, 255)};

// Returns a reference to the array inside `ramp`, so nothing is copied and the result is valid
// only as long as `ramp` is.
const uint16_t (&channel(const platform::GammaRamp& ramp, int c))[256] {
  return c == 0 ? ramp.red : c == 1 ? ramp.green : ramp.blue;
}

// The box and the curve of one channel, one pixel wide and without smoothing, as a pen draws.
void plot(ImDrawList* draw, const uint16_t (&entries)[256], int c) {
  const int t = kBoxTop[c];
  // The half pixel puts a line on pixel centres, so that a width of 1 fills one row or column
  // instead of straddling two.
  auto px = [](int x, int y) {
    return ImVec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  };
  // The draw list belongs to the whole window, so its flags are put back after the plot; otherwise
  // later lines would lose their smoothing too.
  const ImDrawListFlags flags = draw->Flags;
  draw->Flags &= ~ImDrawListFlags_AntiAliasedLines;
  const ImVec2 box[5] = {px(36, t + 64), px(36, t), px(100, t), px(100, t + 64), px(36, t + 64)};
  draw->AddPolyline(box, 5, IM_COL32(0, 0, 0, 255), ImDrawFlags_None, 1.0f);
  ImVec2 curve[65];
  // The curve starts in the box's lower left corner, and the 64 samples follow from x = 37 to the
  // right edge at 100.
  curve[0] = px(36, t + 64);
  const std::array<PlotPoint, 64> points = gamma_plot_points(entries, t);
  for (size_t k = 0; k < points.size(); ++k) curve[k + 1] = px(points[k].x, points[k].y);
  draw->AddPolyline(curve, 65, kPen[c], ImDrawFlags_None, 1.0f);
  draw->Flags = flags;
}

}  // namespace

void gamma_dialog(GammaState& state) {
  int desktop_w = 0, desktop_h = 0;
  platform::desktop_size(&desktop_w, &desktop_h);
  platform::DialogDesc desc;
  desc.title = kGammaTitle;
  desc.x = (desktop_w - 180) / 2;
  desc.y = (desktop_h - 400) / 2;
  desc.width = 180;
  desc.height = 400;

  GammaDialogState dialog = gamma_dialog_open(state);
  // Runs once per frame and returns true to end the dialog. It captures locals by reference, so it
  // must not be called after this function returns.
  auto frame = [&](bool close_requested) {
    dialog_begin(kGammaTitle);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (int c = 0; c < kGammaChannels; ++c) {
      const float t = static_cast<float>(kBoxTop[c]);
      group_box(kCaption[c], {12, t - 22, 156, 98});
      int& position = dialog.position[static_cast<size_t>(c)];
      int thumb = 0;
      const ScrollCode code =
          vertical_scroll_bar(kFirstBar + c, {124, t - 4, 17, 72}, position, kSliderMax, &thumb);
      // `thumb` counts only for ScrollCode::Thumb, so its 0 is harmless with other codes.
      position = slider_step(position, code, thumb);
    }
    // Painting: the gammas follow the sliders, and the ramp follows the gammas.
    gamma_dialog_paint(dialog, state);
    for (int c = 0; c < kGammaChannels; ++c) plot(draw, channel(state.ramp, c), c);

    bool done = false;
    if (push_button(kOk, "OK", {12, 352, 74, 26}, true)) done = true;
    // Comes after the painting, which has just overwritten the gammas from the sliders; the other
    // way round, the cancelled values would return.
    if (push_button(kCancel, "Cancel", {94, 352, 74, 26}) || escape_pressed() || close_requested) {
      gamma_dialog_cancel(dialog, state);
      done = true;
    }
    dialog_end();
    return done;
  };
  std::string error;
  if (!platform::dialog_run(desc, frame, &error)) {
    throw core::DemoError("", "cannot open the gamma dialog: " + error);
  }
}

}  // namespace zarvo::app
