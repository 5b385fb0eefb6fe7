/*
 * Turns the dialog's state into key=value text and reads such text back over a state that already
 * holds its lists. Both directions walk the same two tables, which tie a key to a member of
 * SetupState, so a control listed there is both written and recognised. Reading works on a copy
 * and hands it over only after the last line has passed. Saving writes a neighbouring file and
 * renames it over the old one.
 */
#include "app/settings_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace zarvo::app {

namespace {

constexpr size_t kMaxFileBytes = 4096;  // far more than the eight lines need

// Pairs a key with a pointer to member, so one loop can reach each list of whichever SetupState it
// is given.
struct Lists {
  const char* key;
  ChoiceList SetupState::*list;
};

// The keys are part of the file format: a file holding a key that is renamed or dropped here is
// refused as a whole.
constexpr Lists kLists[] = {
    {"screen_mode", &SetupState::screen_mode},       {"z_buffer", &SetupState::z_buffer},
    {"texture_format", &SetupState::texture_format}, {"antialiasing", &SetupState::antialiasing},
    {"anisotropy", &SetupState::anisotropy},
};

struct Boxes {
  const char* key;
  bool SetupState::*box;
};

constexpr Boxes kBoxes[] = {
    {"windowed", &SetupState::windowed},
    {"no_music", &SetupState::no_music},
    {"loop", &SetupState::loop},
};

}  // namespace

// A relative XDG_CONFIG_HOME is passed over, and HOME is tried next.
std::string settings_file_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/zarvo/settings";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/zarvo/settings";
  return "";
}

std::string settings_text(const SetupState& state) {
  std::string text = "# The choices of the zarvo setup dialog, offered again at its next start.\n";
  for (const Lists& l : kLists)
    text += std::string(l.key) + "=" + (state.*l.list).selected_text() + "\n";
  for (const Boxes& b : kBoxes)
    text += std::string(b.key) + "=" + (state.*b.box ? "1" : "0") + "\n";
  return text;
}

std::string settings_offer(SetupState& state, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string text;
  // One byte beyond the limit is asked for, so a file of exactly 4096 bytes passes and a longer
  // one shows itself by filling all 4097.
  text.resize(kMaxFileBytes + 1);
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  if (text.size() > kMaxFileBytes) return path + ": too large for a settings file; it is ignored";

  SetupState offered = state;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    auto refuse = [&](const std::string& why) {
      return path + ":" + std::to_string(number) + ": " + why + "; the file is ignored";
    };
    if (line.empty() || line[0] == '#') continue;
    // The unsigned type keeps bytes from 0x80 up, as in UTF-8, from comparing as negative. A
    // carriage return is below 0x20, so a file with CRLF line ends is refused.
    for (unsigned char c : line) {
      if (c < 0x20 || c == 0x7f) return refuse("not a line of text");
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return refuse("no key=value");
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    bool known = false;
    for (const Lists& l : kLists) {
      if (key != l.key) continue;
      known = true;
      ChoiceList& list = offered.*l.list;
      // A value the list lacks is no error: the selection stays as it was. When a key occurs
      // twice, the later line that matches wins.
      for (size_t i = 0; i < list.entries.size(); ++i) {
        if (list.entries[i] == value) list.selected = int(i);
      }
    }
    for (const Boxes& b : kBoxes) {
      if (key != b.key) continue;
      known = true;
      if (value != "0" && value != "1") return refuse(key + " is 0 or 1, not \"" + value + "\"");
      offered.*b.box = value == "1";
    }
    if (!known) return refuse("unknown key \"" + key + "\"");
  }
  state = offered;
  return "";
}

bool settings_save(const SetupState& state, const std::string& path, std::string* error) {
  std::error_code failure;
  const std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), failure);
  // A new file put in place at once: a run that stops half-way never leaves half a file.
  const std::string temporary = path + ".new";
  {
    // The enclosing block closes the stream, which writes out its buffer, before the rename moves
    // the file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << settings_text(state);
    if (!out) {
      if (error != nullptr) *error = temporary + ": cannot write";
      return false;
    }
  }
  std::filesystem::rename(temporary, path, failure);
  if (failure) {
    // The message is taken before the remove call, which overwrites `failure` with its own result.
    if (error != nullptr) *error = path + ": " + failure.message();
    std::filesystem::remove(temporary, failure);
    return false;
  }
  return true;
}

}  // namespace zarvo::app
