// List contents, requirement check and selection read-back of the setup dialogs; load time.
#include "app/setup_logic.h"

#include <cstdio>
#include <cstring>

namespace zarvo::app {

const char* const kRequirementMessage =
    "Sorry but your graphics does not meet the requirements!\n"
    "\tCheck \"Diagnostics\" panel for explanation.";

namespace {

// An entry shorter than `prefix` compares unequal, so it never counts as a match.
bool has_prefix(const std::vector<std::string>& entries, const std::string& prefix) {
  for (const std::string& e : entries) {
    if (e.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Adds `text` unless an entry already begins with it, as the original list boxes did.
void add_once(ChoiceList& list, const std::string& text) {
  if (!has_prefix(list.entries, text)) list.entries.push_back(text);
}

// `pattern` must take exactly one int. Text beyond 31 characters would be cut off, not overflow
// the buffer.
std::string format_int(const char* pattern, int value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Reads one integer with `pattern`; false when the text does not match it.
bool read_int(const std::string& text, const char* pattern, int32_t* out) {
  int value = 0;
  // `out` is written only after a match. Text after the number is not checked, and "none" fails
  // against "x%d".
  if (std::sscanf(text.c_str(), pattern, &value) != 1) return false;
  *out = value;
  return true;
}

}  // namespace

// An empty list or a selection out of range gives "", which the parsing in setup_apply matches to
// nothing.
std::string ChoiceList::selected_text() const {
  if (selected < 0 || selected >= static_cast<int>(entries.size())) return "";
  return entries[static_cast<size_t>(selected)];
}

// With a maximum of 16 the loop inserts x16, x8, x4 and x2 and skips 1, giving none, x2, x4, x8,
// x16. A maximum of 6 gives x3 and x6; zero or less leaves only "none".
ChoiceList anisotropy_list(const core::CapabilityTable& caps, int max_anisotropy) {
  ChoiceList list;
  list.entries.push_back("none");
  if (caps.found(core::CAP_EXT_TEXTURE_FILTER_ANISOTROPIC)) {
    // Halving from the top and inserting after "none" leaves the levels in rising order.
    for (int c = max_anisotropy; c > 0; c /= 2) {
      if (c != 1) list.entries.insert(list.entries.begin() + 1, format_int("x%d", c));
    }
  }
  list.selected = 0;
  return list;
}

// Sample counts are offered only when both multisample capabilities are found; otherwise the list
// holds just "none".
ChoiceList antialiasing_list(const core::CapabilityTable& caps,
                             const std::vector<int>& sample_counts) {
  ChoiceList list;
  list.entries.push_back("none");
  if (caps.found(core::CAP_ARB_MULTISAMPLE) && caps.found(core::CAP_WGL_ARB_MULTISAMPLE)) {
    for (int samples : sample_counts) add_once(list, format_int("%d samples", samples));
  }
  list.selected = 0;
  return list;
}

// Keeps the 32-bit modes in the order given. If none is 640x480, the selection stays at the value
// a new ChoiceList has.
ChoiceList screen_mode_list(const std::vector<platform::DisplayMode>& modes) {
  ChoiceList list;
  for (const platform::DisplayMode& m : modes) {
    if (m.bits_per_pixel != 32) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d %d bpp", m.width, m.height, 32);
    // Modes that differ only in refresh rate produce the same text and become one entry;
    // refresh_rate_for picks the rate later.
    add_once(list, text);
  }
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (list.entries[i].rfind("640x480 32 bpp", 0) == 0) {
      list.selected = static_cast<int>(i);
      break;
    }
  }
  return list;
}

ChoiceList texture_format_list(const core::CapabilityTable& caps) {
  ChoiceList list;
  list.entries = {"16", "32"};
  if (caps.found(core::CAP_ARB_TEXTURE_COMPRESSION)) list.entries.push_back("compressed");
  // Selects the last entry: index 2, "compressed", when it is there, otherwise index 1, "32".
  list.selected = static_cast<int>(list.entries.size()) - 1;
  return list;
}

ChoiceList z_buffer_list() {
  ChoiceList list;
  list.entries = {"16", "24"};
  list.selected = 1;
  return list;
}

// Fills the lists with what this machine offers and their default selections. This has to come
// before settings_offer, which can only select entries already present.
SetupState setup_state_init(const core::CapabilityTable& caps, int max_anisotropy,
                            const std::vector<int>& sample_counts,
                            const std::vector<platform::DisplayMode>& modes) {
  SetupState state;
  state.z_buffer = z_buffer_list();
  state.texture_format = texture_format_list(caps);
  state.anisotropy = anisotropy_list(caps, max_anisotropy);
  state.antialiasing = antialiasing_list(caps, sample_counts);
  state.screen_mode = screen_mode_list(modes);
  return state;
}

// Looks at the first kRequiredCapabilities entries of the table. NOT_REQUIRED passes as FOUND
// does; a single NOT_FOUND fails the whole check.
bool requirements_met(const core::CapabilityTable& caps) {
  for (int i = 0; i < core::kRequiredCapabilities; ++i) {
    if (caps.status[static_cast<size_t>(i)] == core::NOT_FOUND) return false;
  }
  return true;
}

// Gives the highest rate among modes of exactly this size and depth, or 0 when there is none.
// Rates of 60, 75 and 72 give 75.
int refresh_rate_for(const std::vector<platform::DisplayMode>& modes, int bits, int width,
                     int height) {
  int best = 0;
  for (const platform::DisplayMode& m : modes) {
    if (m.bits_per_pixel == bits && m.width == width && m.height == height &&
        m.refresh_rate > best) {
      best = m.refresh_rate;
    }
  }
  return best;
}

// Parses the selected texts back into numbers, so the patterns here must agree with those that
// built the lists. A text that does not match leaves its target at the value it came with: "none"
// does so for both anisotropy and samples.
void setup_apply(const SetupState& state, const std::vector<platform::DisplayMode>& modes,
                 core::DemoContext& ctx, SetupChoices& choices) {
  read_int(state.z_buffer.selected_text(), "%d", &ctx.depth_bits);
  // The three numbers of a mode are taken together or not at all.
  int w = 0, h = 0, bits = 0;
  // "800x600 32 bpp" yields 800, 600 and 32. An empty list gives "" and changes none of the three.
  if (std::sscanf(state.screen_mode.selected_text().c_str(), "%dx%d %d bpp", &w, &h, &bits) == 3) {
    ctx.width = w;
    ctx.height = h;
    ctx.color_bits = bits;
  }
  read_int(state.anisotropy.selected_text(), "x%d", &choices.anisotropy);
  read_int(state.antialiasing.selected_text(), "%d samples", &ctx.samples);

  const std::string format = state.texture_format.selected_text();
  if (format == "16") choices.texture_format = 1;
  if (format == "32") choices.texture_format = 0;
  if (format == "compressed") choices.texture_format = 2;

  ctx.music_off = state.no_music ? 1 : 0;
  ctx.fullscreen = state.windowed ? 0 : 1;
  choices.loop = state.loop ? 1 : 0;
  // Has to follow the mode parsing above, since it looks up the size and depth just stored in
  // `ctx`.
  ctx.refresh_rate = refresh_rate_for(modes, ctx.color_bits, ctx.width, ctx.height);
}

// Makes one row per required capability, in table order, over the same range that requirements_met
// checks.
std::vector<DiagnosticsRow> diagnostics_rows(const core::CapabilityTable& caps) {
  std::vector<DiagnosticsRow> rows;
  for (int i = 0; i < core::kRequiredCapabilities; ++i) {
    const char* name = core::kCapabilityNames[static_cast<size_t>(i)];
    DiagnosticsRow row;
    // Drops a leading "GL_" from the label. A name beginning with "WGL_" does not match at its
    // first letter and stays whole.
    row.label = std::strncmp(name, "GL_", 3) == 0 ? name + 3 : name;
    switch (caps.status[static_cast<size_t>(i)]) {
      case core::FOUND:
        row.status_text = "FOUND";
        row.red = 0, row.green = 155, row.blue = 55;
        // The offset depends on the text's length: 54 for the five characters of FOUND, 25 for the
        // nine of NOT_FOUND, 6 for the twelve of NOT_REQUIRED.
        row.text_x = 54;
        break;
      case core::NOT_REQUIRED:
        row.status_text = "NOT_REQUIRED";
        row.red = 0, row.green = 54, row.blue = 160;
        row.text_x = 6;
        break;
      // Takes NOT_FOUND and any other value, so no row is left without text and colour.
      default:
        row.status_text = "NOT_FOUND";
        row.red = 200, row.green = 0, row.blue = 0;
        row.text_x = 25;
        break;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace zarvo::app
