// What the setup and diagnostics dialogs show and store, apart from any window: the list
// contents, the requirement check and reading the selections back. Runs once, before the main
// window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/capabilities.h"
#include "core/demo_context.h"
#include "platform/platform.h"

namespace zarvo::app {

// Shown (caption "Error") when "Start" meets a required extension that is missing.
extern const char* const kRequirementMessage;

// Choices of the setup dialog that DemoContext has no field for yet. The caller fills them with
// what stands before the dialog (the script's loop setting, say); "Start" overwrites them.
struct SetupChoices {
  int32_t anisotropy = 0;      // level from "x%d", 0 = none; untouched when "none" is chosen
  int32_t texture_format = 0;  // 1 = "16", 0 = "32", 2 = "compressed" (the image loader's values)
  int32_t loop = 0;            // 1 = restart the demo at its end; always replaced by "Start"
};

// One drop-down list: its entries and the selected index (-1 = nothing selected).
struct ChoiceList {
  std::vector<std::string> entries;
  int selected = -1;

  // The selected entry's text, empty when nothing is selected.
  std::string selected_text() const;
};

// Everything the setup dialog shows and the user can change.
struct SetupState {
  ChoiceList screen_mode;
  ChoiceList z_buffer;
  ChoiceList texture_format;
  ChoiceList antialiasing;
  ChoiceList anisotropy;
  bool windowed = false;
  bool no_music = false;
  bool loop = false;
};

// "none" then "x2" ... "x<max>" (halving from `max_anisotropy`), when anisotropic filtering is
// FOUND; selects "none".
ChoiceList anisotropy_list(const core::CapabilityTable& caps, int max_anisotropy);
// "none" then "%d samples" for each count in the order met, once each, when both multisample rows
// are FOUND; `sample_counts` holds one count per multisampled configuration. Selects "none".
ChoiceList antialiasing_list(const core::CapabilityTable& caps,
                             const std::vector<int>& sample_counts);
// "%dx%d 32 bpp" for each 32-bit mode, once each; selects "640x480 32 bpp" when present.
ChoiceList screen_mode_list(const std::vector<platform::DisplayMode>& modes);
// "16", "32" and, when texture compression is FOUND, "compressed"; selects the last.
ChoiceList texture_format_list(const core::CapabilityTable& caps);
// "16", "24"; selects "24".
ChoiceList z_buffer_list();

// The dialog as it opens: all five lists, check boxes unchecked.
SetupState setup_state_init(const core::CapabilityTable& caps, int max_anisotropy,
                            const std::vector<int>& sample_counts,
                            const std::vector<platform::DisplayMode>& modes);

// True when every required row (0 to 18) is FOUND or NOT_REQUIRED.
bool requirements_met(const core::CapabilityTable& caps);

// Highest refresh rate among the modes of exactly this size and depth, 0 when there is none.
int refresh_rate_for(const std::vector<platform::DisplayMode>& modes, int bits, int width,
                     int height);

// What "Start" stores once the requirements are met: the selected texts read with their patterns
// (a text that does not match leaves its field as it was), the check boxes, and the refresh rate
// of the chosen mode.
void setup_apply(const SetupState& state, const std::vector<platform::DisplayMode>& modes,
                 core::DemoContext& ctx, SetupChoices& choices);

// One row of the diagnostics window.
struct DiagnosticsRow {
  std::string label;        // extension name without a leading "GL_"
  const char* status_text;  // "FOUND", "NOT_REQUIRED" or "NOT_FOUND"
  uint8_t red, green, blue;
  int text_x;  // where the status text starts in its control, pixels
};

// Rows 0 to 18 of the capability table, as the diagnostics window shows them.
std::vector<DiagnosticsRow> diagnostics_rows(const core::CapabilityTable& caps);

}  // namespace zarvo::app
