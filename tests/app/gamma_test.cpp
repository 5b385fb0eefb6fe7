// Gamma ramp, estimate and the gamma dialog's slider arithmetic, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/gamma.h"

namespace zarvo::app {
namespace {

// Positions 0 to 90 run against the gamma: gamma = 3.5 - position / 30, so 0 is 3.5 and 90 is 0.5.
// Because the way back truncates, a round trip can shift the value: 1.0 goes to 74, which reads as
// 1.0333334.
TEST(Gamma, SliderPositions) {
  struct Case {
    float gamma;
    int position;
  };
  const Case cases[] = {
      {1.0f, 74},  // 74.99999955 truncated, not rounded
      {3.5f, 0},  {0.5f, 90},
      {2.0f, 44},  // the single-precision third falls just short of 45
      {9.0f, 0},   // outside the range: the bar's ends
      {0.1f, 90}, {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(gamma_slider_position(c.gamma), c.position) << c.gamma;

  EXPECT_FLOAT_EQ(gamma_from_position(0), 3.5f);
  EXPECT_FLOAT_EQ(gamma_from_position(90), 0.5f);
  EXPECT_FLOAT_EQ(gamma_from_position(74), 1.0333334f);
}

// A line moves the slider by 1 and a page by 16, with the result held to 0..90: 80 plus a page
// would be 96 and stops at 90. The thumb value counts only for Thumb, so Other with 7 leaves 50
// alone.
TEST(Gamma, SliderSteps) {
  struct Case {
    int from;
    ScrollCode code;
    int thumb;
    int to;
  };
  const Case cases[] = {
      {50, ScrollCode::LineUp, 0, 49},   {50, ScrollCode::LineDown, 0, 51},
      {50, ScrollCode::PageUp, 0, 34},   {50, ScrollCode::PageDown, 0, 66},
      {50, ScrollCode::Thumb, 12, 12},   {50, ScrollCode::Top, 0, 0},
      {50, ScrollCode::Bottom, 0, 90},   {50, ScrollCode::Other, 7, 50},
      {0, ScrollCode::LineUp, 0, 0},     {10, ScrollCode::PageUp, 0, 0},
      {90, ScrollCode::LineDown, 0, 90}, {80, ScrollCode::PageDown, 0, 90},
      {50, ScrollCode::Thumb, 400, 90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slider_step(c.from, c.code, c.thumb), c.to)
        << c.from << " code " << static_cast<int>(c.code);
  }
}

// Entry i is (i / 256)^(1 / gamma) * 65536, cut to an integer, with the gammas given in the order
// red, green, blue. At gamma 1 this is i * 256, so the top entry is 65280, not 65535.
TEST(Gamma, RampFollowsThePowerLaw) {
  platform::GammaRamp ramp{};
  gamma_ramp_build({1.0f, 2.0f, 0.5f}, ramp);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp.red[i], i * 256) << i;
  EXPECT_EQ(ramp.green[0], 0);
  EXPECT_EQ(ramp.green[64], 32768);  // (1/4)^(1/2)
  EXPECT_EQ(ramp.blue[128], 16384);  // (1/2)^2
  EXPECT_EQ(ramp.blue[255], static_cast<uint16_t>(std::pow(255 / 256.0, 2.0) * 65536));
  // Gamma 3.5 takes the top entry closest to 65536, still in 16 bits.
  gamma_ramp_build({3.5f, 3.5f, 3.5f}, ramp);
  EXPECT_EQ(ramp.red[255], static_cast<uint16_t>(std::pow(255 / 256.0, 1 / 3.5) * 65536));
  for (int i = 1; i < 256; ++i) EXPECT_GT(ramp.red[i], ramp.red[i - 1]);

  // Values outside the range are held to it rather than overflowing the entries.
  platform::GammaRamp held{}, bound{};
  // Zero is held to 0.5 and 100 to 3.5. NaN becomes 0.5 here, whereas gamma_slider_position puts
  // it at position 0, the 3.5 end.
  gamma_ramp_build({0.0f, 100.0f, std::numeric_limits<float>::quiet_NaN()}, held);
  gamma_ramp_build({0.5f, 3.5f, 0.5f}, bound);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(held.red[i], bound.red[i]);
    EXPECT_EQ(held.green[i], bound.green[i]);
    EXPECT_EQ(held.blue[i], bound.blue[i]);
  }
}

// The estimate inverts the power law at the red middle entry, where the input is 128 / 256: gamma
// = log(0.5) / log(entry / 65536). Entries of 0 and 65535 give results beyond the slider's range
// and are held to 0.5 and 3.5.
TEST(Gamma, EstimateFromTheDisplayRamp) {
  platform::GammaRamp ramp{};
  ramp.red[128] = 32768;  // a linear ramp
  EXPECT_FLOAT_EQ(gamma_estimate(ramp), 1.0f);
  gamma_ramp_build({2.2f, 1.0f, 1.0f}, ramp);
  // The ramp entry was truncated to 16 bits, so 2.2 comes back only approximately.
  EXPECT_NEAR(gamma_estimate(ramp), 2.2f, 1e-4);
  ramp.red[128] = 0;  // a black ramp
  EXPECT_FLOAT_EQ(gamma_estimate(ramp), 0.5f);
  ramp.red[128] = 65535;
  EXPECT_FLOAT_EQ(gamma_estimate(ramp), 3.5f);
}

TEST(Gamma, PlotPoints) {
  platform::GammaRamp ramp{};
  gamma_ramp_build({1.0f, 1.0f, 1.0f}, ramp);
  // The second argument is the top row of a plot 64 pixels high, and y grows downwards. A linear
  // ramp therefore runs from (37, 209) at k = 0 up to (100, 146) at k = 63.
  const auto points = gamma_plot_points(ramp.green, 146);
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(points[static_cast<size_t>(k)].x, 37 + k);
    EXPECT_EQ(points[static_cast<size_t>(k)].y, 146 + 63 - k);
  }
}

// Painting is what carries slider positions into the gammas and the ramp, so it changes the state
// even if no slider has moved. Cancel has to bring back the gammas from before the dialog opened,
// exactly 1.0 and not the 1.0333334 of position 74.
TEST(GammaDialog, OpenPaintCancel) {
  GammaState state;
  gamma_state_init(state, 1.0f);
  EXPECT_EQ(state.ramp.red[255], 255 * 256);  // ready to apply without the dialog

  GammaDialogState dialog = gamma_dialog_open(state);
  EXPECT_EQ(dialog.position, (std::array<int, 3>{74, 74, 74}));
  // The first painting already moves the gammas to what the sliders say.
  gamma_dialog_paint(dialog, state);
  for (float g : state.gamma) EXPECT_FLOAT_EQ(g, 1.0333334f);
  platform::GammaRamp expected{};
  gamma_ramp_build(state.gamma, expected);
  EXPECT_EQ(std::memcmp(&state.ramp, &expected, sizeof expected), 0);

  // One slider per channel: red at 0 gives 3.5, green at 90 gives 0.5.
  dialog.position = {0, 90, 74};
  gamma_dialog_paint(dialog, state);
  EXPECT_FLOAT_EQ(state.gamma[0], 3.5f);
  EXPECT_FLOAT_EQ(state.gamma[1], 0.5f);
  gamma_dialog_cancel(dialog, state);
  EXPECT_EQ(state.gamma, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  // Cancel must rebuild the ramp along with the gammas, or the state would still hold the curve of
  // the last painting.
  gamma_ramp_build({1.0f, 1.0f, 1.0f}, expected);
  EXPECT_EQ(std::memcmp(&state.ramp, &expected, sizeof expected), 0);
}

}  // namespace
}  // namespace zarvo::app
