// Gamma ramp, estimate and slider arithmetic of the gamma dialog; load time.
#include "app/gamma.h"

#include <algorithm>
#include <cmath>

namespace zarvo::app {

namespace {

// The slider constants are single-precision numbers; the arithmetic around them is done in
// double, which is what puts gamma 1.0 at 74 (74.99999955 truncated) rather than 75.
constexpr float kThird = 0.33333334f;
constexpr float kThirtieth = 0.033333335f;

float clamp_gamma(float gamma) {
  if (!(gamma >= kGammaMin)) return kGammaMin;  // NaN too
  return std::min(gamma, kGammaMax);
}

void build_channel(float gamma, uint16_t (&entries)[256]) {
  // The clamp keeps the divisor at 0.5 or more, so the exponent lies between 1 / 3.5 and 2 and is
  // never infinite.
  const double exponent = 1.0 / static_cast<double>(clamp_gamma(gamma));
  for (int i = 0; i < 256; ++i) {
    // The base is below 1, so the product stays below 65536.
    const double v = std::pow(i / 256.0, exponent) * 65536.0;
    // Gamma 1.0 gives i * 256, so entry 128 is 32768 and entry 255 is 65280.
    entries[i] = static_cast<uint16_t>(v);
  }
}

}  // namespace

void gamma_ramp_build(const std::array<float, kGammaChannels>& gamma, platform::GammaRamp& ramp) {
  build_channel(gamma[0], ramp.red);
  build_channel(gamma[1], ramp.green);
  build_channel(gamma[2], ramp.blue);
}

// Inverts the ramp formula at one point: entry 128 holds 0.5 ^ (1 / gamma), so the ratio of the
// logarithms is gamma. Only red is read. An entry of 0 makes the divisor minus infinity and ends
// at kGammaMin; 65535 gives a huge quotient and ends at kGammaMax.
float gamma_estimate(const platform::GammaRamp& ramp) {
  const double r = ramp.red[128] / 65536.0;
  const double gamma = std::log(0.5) / std::log(r);
  return clamp_gamma(static_cast<float>(gamma));
}

void gamma_state_init(GammaState& state, float gamma) {
  state.gamma.fill(clamp_gamma(gamma));
  gamma_ramp_build(state.gamma, state.ramp);
}

int gamma_slider_position(float gamma) {
  const double position =
      (1.0 - (static_cast<double>(gamma) - 0.5) * static_cast<double>(kThird)) * kSliderMax;
  if (!(position > 0.0)) return 0;  // NaN too
  // The cap at 1e6 comes before the cast, because converting a double too large for int is
  // undefined.
  return std::min(static_cast<int>(std::min(position, 1e6)), kSliderMax);
}

float gamma_from_position(int position) {
  return static_cast<float>(kSliderMax - position) * kThirtieth + 0.5f;
}

int slider_step(int position, ScrollCode code, int thumb) {
  int next = position;
  switch (code) {
    case ScrollCode::LineUp:
      next = position - 1;
      break;
    case ScrollCode::LineDown:
      next = position + 1;
      break;
    case ScrollCode::PageUp:
      next = position - 16;
      break;
    case ScrollCode::PageDown:
      next = position + 16;
      break;
    case ScrollCode::Thumb:
      next = thumb;
      break;
    case ScrollCode::Top:
      next = 0;
      break;
    case ScrollCode::Bottom:
      next = kSliderMax;
      break;
    case ScrollCode::Other:
      break;
  }
  // One clamp serves every case: a page up from 10 gives -6 and lands on 0.
  return std::clamp(next, 0, kSliderMax);
}

std::array<PlotPoint, 64> gamma_plot_points(const uint16_t (&channel_ramp)[256], int top) {
  std::array<PlotPoint, 64> points{};
  for (int k = 0; k < 64; ++k) {
    // Every fourth entry is plotted, and dividing by 1024 brings 16 bits down to 0 to 63,
    // subtracted because y grows downwards. In a linear ramp k = 32 reads 32768, which gives (69,
    // top + 31).
    points[static_cast<size_t>(k)] = {37 + k, top + 63 - channel_ramp[4 * k] / 1024};
  }
  return points;
}

GammaDialogState gamma_dialog_open(const GammaState& state) {
  GammaDialogState dialog;
  for (int c = 0; c < kGammaChannels; ++c) {
    dialog.position[static_cast<size_t>(c)] = gamma_slider_position(state.gamma[c]);
  }
  // The gammas themselves are kept, since truncated slider positions could not restore them: 1.0
  // opens at 74, which reads back as about 1.033.
  dialog.remembered = state.gamma;
  return dialog;
}

void gamma_dialog_paint(const GammaDialogState& dialog, GammaState& state) {
  for (int c = 0; c < kGammaChannels; ++c) {
    state.gamma[static_cast<size_t>(c)] = gamma_from_position(dialog.position[c]);
  }
  gamma_ramp_build(state.gamma, state.ramp);
}

void gamma_dialog_cancel(const GammaDialogState& dialog, GammaState& state) {
  state.gamma = dialog.remembered;
  gamma_ramp_build(state.gamma, state.ramp);
}

}  // namespace zarvo::app
