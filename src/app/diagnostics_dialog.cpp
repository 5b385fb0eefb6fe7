// The diagnostics window over ImGui; load time.
#include "app/diagnostics_dialog.h"

#include "app/dialog_controls.h"
#include "app/setup_logic.h"
#include "core/error.h"
#include "platform/dialog_window.h"
#include "platform/platform.h"

namespace zarvo::app {

const char* const kDiagnosticsTitle = "Diagnostic Window";

namespace {

enum Control {
  kClose = 1015,
  kRenderer = 1021,
  kVendor = 1022,
  kVersion = 1024,
  kFirstStatus = 1045,  // + row index
};

// Rows start 22 below the top of their group box, which ends at 458, so 19 whole rows of 15 fit.
constexpr float kRowTop = 168, kRowHeight = 15;

}  // namespace

void diagnostics_dialog(const core::CapabilityTable& caps) {
  const std::vector<DiagnosticsRow> rows = diagnostics_rows(caps);
  int desktop_w = 0, desktop_h = 0;
  platform::desktop_size(&desktop_w, &desktop_h);
  platform::DialogDesc desc;
  desc.title = kDiagnosticsTitle;
  // Centres the window across the desktop: a width of 1024 gives x = 245.
  desc.x = (desktop_w - 534) / 2;
  desc.y = (desktop_h - 500) / 2;
  desc.width = 534;
  desc.height = 510;

  auto frame = [&](bool close_requested) {
    dialog_begin(kDiagnosticsTitle);
    group_box("Renderer", {10, 8, 514, 40});
    static_text(kRenderer, caps.renderer, {22, 28, 490, 16});
    group_box("Vendor", {10, 54, 514, 40});
    static_text(kVendor, caps.vendor, {22, 74, 490, 16});
    group_box("GL Version", {10, 100, 514, 40});
    static_text(kVersion, caps.version, {22, 120, 490, 16});
    group_box("Extension Manager", {10, 146, 514, 312});
    for (size_t i = 0; i < rows.size(); ++i) {
      // Row 2 lies at 168 + 2 * 15 = 198.
      const float y = kRowTop + kRowHeight * static_cast<float>(i);
      const DiagnosticsRow& row = rows[i];
      // The labels share the id -1, so just the last one's rectangle stays on record; the status
      // texts have ids of their own.
      static_text(-1, row.label, {30, y, 300, kRowHeight});
      status_text(kFirstStatus + static_cast<int>(i), row.status_text, row.text_x, row.red,
                  row.green, row.blue, {400, y, 100, kRowHeight});
    }
    // The button is the left operand so that it is drawn in each frame, whatever the keys do.
    // escape_pressed() has to come before dialog_end(), which removes the frame state it consults.
    const bool close = push_button(kClose, "Close", {217, 468, 100, 28}) || escape_pressed();
    dialog_end();
    return close || close_requested;
  };
  std::string error;
  if (!platform::dialog_run(desc, frame, &error)) {
    throw core::DemoError("", "cannot open the diagnostics window: " + error);
  }
}

}  // namespace zarvo::app
