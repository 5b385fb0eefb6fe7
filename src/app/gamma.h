// The display gamma the user chooses: three gamma values, the ramp built from them and the
// slider arithmetic of the gamma dialog. Load time (start-up and the setup dialogs).
#pragma once

#include <array>

#include "platform/platform.h"

namespace zarvo::app {

// Gamma values live in [kGammaMin, kGammaMax]; the sliders run from 0 (top, kGammaMax) to
// kSliderMax (bottom, kGammaMin).
constexpr float kGammaMin = 0.5f;
constexpr float kGammaMax = 3.5f;
constexpr int kSliderMax = 90;

// Red, green, blue.
constexpr int kGammaChannels = 3;

// The gamma state of the process: written by the start-up estimate and the gamma dialog, applied
// to the display when the main window is created.
struct GammaState {
  std::array<float, kGammaChannels> gamma{1.0f, 1.0f, 1.0f};
  platform::GammaRamp ramp{};  // always built from `gamma` by gamma_ramp_build
};

// entry(i) = (i / 256) ^ (1 / gamma) * 65536, truncated, per channel. Gammas outside
// [kGammaMin, kGammaMax] are taken as the nearest bound, so every entry fits 16 bits.
void gamma_ramp_build(const std::array<float, kGammaChannels>& gamma, platform::GammaRamp& ramp);

// The display's gamma judged from its ramp: ln 0.5 / ln(red[128] / 65536), within the bounds
// (a linear ramp gives 1.0).
float gamma_estimate(const platform::GammaRamp& ramp);

// Sets all three channels to `gamma` and builds the ramp, so a ramp is ready to apply even when
// the gamma dialog is never opened.
void gamma_state_init(GammaState& state, float gamma);

// Slider position for a gamma value: (1 - (gamma - 0.5) / 3) * 90, truncated, within 0 to 90.
int gamma_slider_position(float gamma);
// Gamma value for a slider position: (90 - position) / 30 + 0.5.
float gamma_from_position(int position);

// What moved a slider, as a scroll bar reports it.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, Other };

// The new position after `code`; `thumb` is the dragged thumb's position for ScrollCode::Thumb.
int slider_step(int position, ScrollCode code, int thumb = 0);

// One point of a channel's plot, relative to the dialog.
struct PlotPoint {
  int x, y;
};

// The 64 points of the curve of `channel_ramp` in the box whose top edge is at `top`:
// (37 + k, top + 63 - entry(4k) / 1024).
std::array<PlotPoint, 64> gamma_plot_points(const uint16_t (&channel_ramp)[256], int top);

// The gamma dialog without its window: open, move, paint, close.
struct GammaDialogState {
  std::array<int, kGammaChannels> position{};
  std::array<float, kGammaChannels> remembered{};  // the gammas to go back to on "Cancel"
};

GammaDialogState gamma_dialog_open(const GammaState& state);
// Every painting takes the gammas from the sliders and builds the ramp afresh.
void gamma_dialog_paint(const GammaDialogState& dialog, GammaState& state);
// "Cancel": the remembered gammas and their ramp come back.
void gamma_dialog_cancel(const GammaDialogState& dialog, GammaState& state);

}  // namespace zarvo::app
