// The setup dialog's choices remembered between runs: a small text file in the user's
// configuration folder, one "key=value" line per control, offered as the dialog's starting values
// next time. Load time, once.
#pragma once

#include <string>

#include "app/setup_logic.h"

namespace zarvo::app {

// $XDG_CONFIG_HOME/zarvo/settings, or ~/.config/zarvo/settings without it; empty when neither
// variable is set.
std::string settings_file_path();

// The file's text for what the dialog shows: the selected entry of each list and the check boxes.
std::string settings_text(const SetupState& state);

// Starts `state` (the dialog as it opens) from the file at `path`: each list selects the entry
// the file names when the list has it (a display without that mode keeps the default), and the
// check boxes take the file's values. A missing file changes nothing and says nothing. A file
// that is not what settings_text writes changes nothing and returns a warning naming the file and
// the line; otherwise an empty string.
std::string settings_offer(SetupState& state, const std::string& path);

// Writes settings_text(state) to `path`, making its folder; false and `error` when it cannot.
bool settings_save(const SetupState& state, const std::string& path, std::string* error);

}  // namespace zarvo::app
