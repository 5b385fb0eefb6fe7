// The setup dialog over ImGui; load time.
#include "app/setup_dialog.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/diagnostics_dialog.h"
#include "app/dialog_controls.h"
#include "app/gamma_dialog.h"
#include "app/settings_file.h"
#include "core/error.h"
#include "platform/dialog_window.h"
#include "platform/platform.h"

namespace zarvo::app {

const char* const kSetupTitle =
    "                                       ...Velmora'2004 Invitation ...";

namespace {

// Ids handed to the controls; no two share a value.
enum Control {
  kStart = 1,
  kExit = 2,
  kWindowed = 1000,
  kNoMusic = 1002,
  kLoop = 1003,
  kZBuffer = 1008,
  kAnisotropy = 1010,
  kTextureFormat = 1011,
  kAntialiasing = 1012,
  kScreenMode = 1013,
  kDiagnostics = 1014,
  kGamma = 1015,
};

// A list in its captioned group box.
void list_in_group(const char* caption, int id, float x, float y, ChoiceList& list) {
  // The list is inset by 10 on both sides, which leaves 165 of the 185 width, and sits 20 below
  // the box's top.
  group_box(caption, {x, y, 185, 50});
  drop_down_list(id, {x + 10, y + 20, 165, 20}, list);
}

}  // namespace

// The work happens in `frame`, which dialog_run calls with the window's close request: true ends
// the dialog, false keeps it open. As several paths end it, `started` records whether Start was
// the one.
bool setup_dialog(core::DemoContext& ctx, SetupChoices& choices, GammaState& gamma) {
  // Takes the place of a null ctx.caps, so the code below reads `caps` without testing it again.
  static const core::CapabilityTable kNothingProbed{};
  const core::CapabilityTable& caps = ctx.caps ? *ctx.caps : kNothingProbed;
  const std::vector<platform::DisplayMode> modes = platform::display_modes();

  int desktop_w = 0, desktop_h = 0;
  platform::desktop_size(&desktop_w, &desktop_h);
  platform::DialogDesc desc;
  desc.title = kSetupTitle;
  // A desktop 1920 wide gives x = 755, with equal margins left and right.
  desc.x = (desktop_w - 410) / 2;
  desc.y = (desktop_h - 440) / 2;
  desc.width = 410;
  desc.height = 355;

  // May be empty. Then settings_offer finds no file to open and leaves the defaults, and the save
  // on Start is skipped.
  const std::string settings_path = settings_file_path();
  // Filled on the first frame and kept for the later ones; building it again each frame would undo
  // the user's choices.
  std::optional<SetupState> state;
  bool started = false;
  auto frame = [&](bool close_requested) {
    // The sample counts are those of the dialog's own display connection, current only now.
    if (!state) {
      state = setup_state_init(caps, ctx.max_anisotropy, platform::multisample_counts(), modes);
      // Last time's choices, where this machine still offers them.
      const std::string warning = settings_offer(*state, settings_path);
      if (!warning.empty()) std::fprintf(stderr, "zarvo: %s\n", warning.c_str());
    }
    SetupState& s = *state;

    dialog_begin(kSetupTitle);
    list_in_group("Screen Mode", kScreenMode, 10, 10, s.screen_mode);
    list_in_group("Z Buffer", kZBuffer, 215, 10, s.z_buffer);
    list_in_group("Texture Format", kTextureFormat, 10, 70, s.texture_format);
    list_in_group("Antialiasing", kAntialiasing, 215, 70, s.antialiasing);
    list_in_group("Anisotropy", kAnisotropy, 10, 130, s.anisotropy);
    check_box(kWindowed, "Windowed", {225, 132, 170, 20}, &s.windowed);
    check_box(kNoMusic, "No Music", {225, 156, 170, 20}, &s.no_music);
    check_box(kLoop, "Loop", {225, 180, 170, 20}, &s.loop);
    // Clicks are only noted here and acted on after dialog_end, once this frame's controls have
    // been submitted.
    const bool diagnostics = push_button(kDiagnostics, "Diagnostics", {10, 226, 185, 28});
    const bool gamma_clicked = push_button(kGamma, "Gamma", {215, 226, 185, 28});
    const bool start = push_button(kStart, "Start", {10, 300, 185, 40}, true);
    const bool exit = push_button(kExit, "Exit", {215, 300, 185, 40});
    const bool escape = escape_pressed();
    dialog_end();

    // The child dialogs run outside this frame's window, each in a window of its own.
    if (diagnostics) diagnostics_dialog(caps);
    if (gamma_clicked) gamma_dialog(gamma);
    // Tested before Start, so a frame that reports both leaves without applying or saving
    // anything.
    if (exit || escape || close_requested) return true;
    if (start) {
      // With a required capability not found, the dialog stays open after the message, so the user
      // can still look at Diagnostics or leave.
      if (!requirements_met(caps)) {
        platform::message_box(kRequirementMessage, "Error");
        return false;
      }
      // The choices take effect before they are saved, and a failed save costs only a warning: the
      // run starts all the same.
      setup_apply(s, modes, ctx, choices);
      std::string error;
      if (!settings_path.empty() && !settings_save(s, settings_path, &error)) {
        std::fprintf(stderr, "zarvo: the settings are not remembered: %s\n", error.c_str());
      }
      started = true;
      return true;
    }
    return false;
  };
  std::string error;
  // False from dialog_run is a failure of the dialog itself, not the user's Exit, which comes back
  // as a normal return with `started` still false.
  if (!platform::dialog_run(desc, frame, &error)) {
    throw core::DemoError("", "cannot open the setup dialog: " + error);
  }
  return started;
}

}  // namespace zarvo::app
