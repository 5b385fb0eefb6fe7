// The setup dialog's lists, requirement check and read-back, without a window.
#include <gtest/gtest.h>

#include "app/setup_logic.h"

namespace zarvo::app {
namespace {

using Entries = std::vector<std::string>;

// Rows not named keep the value a new table starts with, which the lists and the diagnostics treat
// as missing. Each test therefore names just the capabilities it depends on.
core::CapabilityTable caps_with(std::initializer_list<core::Capability> found) {
  core::CapabilityTable caps;
  for (core::Capability c : found) caps.status[c] = core::FOUND;
  return caps;
}

// Every row FOUND except the two optional ones, as a complete driver gives.
core::CapabilityTable complete_caps() {
  core::CapabilityTable caps;
  caps.status.fill(core::FOUND);
  // NOT_REQUIRED satisfies requirements_met, but it is not the same as a row that does not matter:
  // RequirementCheck sets these two to NOT_FOUND in turn and expects a refusal.
  caps.status[core::CAP_WGL_ARB_RENDER_TEXTURE] = core::NOT_REQUIRED;
  caps.status[core::CAP_WGL_ARB_PBUFFER] = core::NOT_REQUIRED;
  // The one row that may be NOT_FOUND without the check refusing.
  caps.status[core::CAP_NV_FRAGMENT_PROGRAM] = core::NOT_FOUND;
  return caps;
}

TEST(SetupLists, Anisotropy) {
  const core::CapabilityTable with = caps_with({core::CAP_EXT_TEXTURE_FILTER_ANISOTROPIC});
  const core::CapabilityTable without;
  struct Case {
    const core::CapabilityTable* caps;
    int max;
    Entries entries;
  };
  // The steps come from halving the limit and are listed smallest first: 12 gives 6 and 3, and the
  // next half, 1, is not offered. Limits of 1 and 0 leave only "none", and so does a limit of 16
  // when the extension is missing.
  const Case cases[] = {
      {&with, 1, {"none"}},
      {&with, 8, {"none", "x2", "x4", "x8"}},
      {&with, 16, {"none", "x2", "x4", "x8", "x16"}},
      {&with, 12, {"none", "x3", "x6", "x12"}},  // halving, not powers of two
      {&with, 0, {"none"}},
      {&without, 16, {"none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    const ChoiceList list = anisotropy_list(*c.caps, c.max);
    EXPECT_EQ(list.entries, c.entries);
    EXPECT_EQ(list.selected_text(), "none");
  }
}

TEST(SetupLists, AntialiasingListsEachCountOnceInOrderMet) {
  const core::CapabilityTable both =
      caps_with({core::CAP_ARB_MULTISAMPLE, core::CAP_WGL_ARB_MULTISAMPLE});
  const core::CapabilityTable gl_only = caps_with({core::CAP_ARB_MULTISAMPLE});
  struct Case {
    const core::CapabilityTable* caps;
    std::vector<int> counts;
    Entries entries;
  };
  // The counts may repeat and come in any order. The second case, 4 before 2, shows that the list
  // is not sorted, and the last that the GL extension alone is not enough: without the WGL one, no
  // count is offered.
  const Case cases[] = {
      {&both, {2, 4, 2, 4, 4}, {"none", "2 samples", "4 samples"}},
      {&both, {4, 2, 4}, {"none", "4 samples", "2 samples"}},
      {&both, {}, {"none"}},
      {&gl_only, {2, 4}, {"none"}},
  };
  for (const Case& c : cases) {
    const ChoiceList list = antialiasing_list(*c.caps, c.counts);
    EXPECT_EQ(list.entries, c.entries);
    EXPECT_EQ(list.selected, 0);
  }
}

TEST(SetupLists, ScreenModesAreThe32BitOnesOnceEach) {
  const std::vector<platform::DisplayMode> modes = {
      {1024, 768, 32, 60}, {1024, 768, 32, 75}, {800, 600, 16, 60},
      {640, 480, 32, 60},  {640, 480, 24, 60},  {800, 600, 32, 85},
  };
  // The two 1024x768 modes differ only in refresh rate and share one entry. 800x600 comes last
  // because its 16-bit mode is skipped and its 32-bit one ends the input. The default is found by
  // its size, not its place: 640x480 is the second entry here.
  ChoiceList list = screen_mode_list(modes);
  EXPECT_EQ(list.entries, (Entries{"1024x768 32 bpp", "640x480 32 bpp", "800x600 32 bpp"}));
  EXPECT_EQ(list.selected_text(), "640x480 32 bpp");

  // Without 640 x 480 nothing is selected; without 32-bit modes the list is empty.
  list = screen_mode_list({{1024, 768, 32, 60}});
  // An index of -1 means no selection, and selected_text must answer it with an empty string
  // instead of indexing the entries.
  EXPECT_EQ(list.selected, -1);
  EXPECT_EQ(list.selected_text(), "");
  EXPECT_TRUE(screen_mode_list({{640, 480, 16, 60}}).entries.empty());
}

TEST(SetupLists, TextureFormatAndZBuffer) {
  // The extension adds a third entry and also moves the default to it; without it the default
  // falls back to "32".
  ChoiceList list = texture_format_list(caps_with({core::CAP_ARB_TEXTURE_COMPRESSION}));
  EXPECT_EQ(list.entries, (Entries{"16", "32", "compressed"}));
  EXPECT_EQ(list.selected_text(), "compressed");
  list = texture_format_list(core::CapabilityTable{});
  EXPECT_EQ(list.entries, (Entries{"16", "32"}));
  EXPECT_EQ(list.selected_text(), "32");
  list = z_buffer_list();
  EXPECT_EQ(list.entries, (Entries{"16", "24"}));
  EXPECT_EQ(list.selected_text(), "24");
}

TEST(SetupStart, RequirementCheck) {
  EXPECT_TRUE(requirements_met(complete_caps()));
  // Any one required row missing refuses; the optional rows never do.
  for (int row = 0; row < core::CAP_COUNT; ++row) {
    // A fresh table for each row, so that exactly one requirement is spoiled at a time.
    core::CapabilityTable caps = complete_caps();
    caps.status[static_cast<size_t>(row)] = core::NOT_FOUND;
    SCOPED_TRACE(core::kCapabilityNames[static_cast<size_t>(row)]);
    // For the fragment program row the assignment above changes nothing, as complete_caps already
    // has it NOT_FOUND.
    EXPECT_EQ(requirements_met(caps), row == core::CAP_NV_FRAGMENT_PROGRAM);
  }
  // A probe without the window-system string leaves pixel format and multisample missing.
  core::CapabilityTable caps = complete_caps();
  caps.status[core::CAP_WGL_ARB_EXTENSIONS_STRING] = core::NOT_FOUND;
  caps.status[core::CAP_WGL_ARB_PIXEL_FORMAT] = core::NOT_FOUND;
  caps.status[core::CAP_WGL_ARB_MULTISAMPLE] = core::NOT_FOUND;
  EXPECT_FALSE(requirements_met(caps));
  EXPECT_STREQ(kRequirementMessage,
               "Sorry but your graphics does not meet the requirements!\n\tCheck \"Diagnostics\" "
               "panel for explanation.");
}

TEST(SetupStart, ReadsTheSelectionsBack) {
  const std::vector<platform::DisplayMode> modes = {
      {640, 480, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 85}, {800, 600, 16, 100}};
  const core::CapabilityTable caps = complete_caps();
  // With these capabilities the lists are "none", "x2" to "x16" for anisotropy and "none", "2
  // samples", "4 samples" for antialiasing. The selections below are indices into them, so index 2
  // means x4 and 4 samples.
  SetupState state = setup_state_init(caps, 16, {2, 4}, modes);

  // As the dialog opens, "Start" stores the defaults of the lists.
  core::DemoContext ctx;
  SetupChoices choices;
  setup_apply(state, modes, ctx, choices);
  EXPECT_EQ(ctx.depth_bits, 24);
  EXPECT_EQ(ctx.width, 640);
  EXPECT_EQ(ctx.height, 480);
  EXPECT_EQ(ctx.color_bits, 32);
  EXPECT_EQ(ctx.samples, 0);
  EXPECT_EQ(ctx.fullscreen, 1);
  EXPECT_EQ(ctx.music_off, 0);
  EXPECT_EQ(ctx.refresh_rate, 60);
  EXPECT_EQ(choices.anisotropy, 0);
  // The default is "compressed", as complete_caps has texture compression. The stored value is not
  // the list index: "16", at index 0, is stored as 1 further down.
  EXPECT_EQ(choices.texture_format, 2);

  // Every list and box changed; the refresh rate is the highest of the 32-bit 800 x 600 modes.
  state.z_buffer.selected = 0;
  state.screen_mode.selected = 1;
  state.texture_format.selected = 0;
  state.antialiasing.selected = 2;
  state.anisotropy.selected = 2;
  state.windowed = state.no_music = true;
  // The same context and choices are used again, so values left by the first call would show up
  // here.
  setup_apply(state, modes, ctx, choices);
  EXPECT_EQ(ctx.depth_bits, 16);
  EXPECT_EQ(ctx.width, 800);
  EXPECT_EQ(ctx.height, 600);
  EXPECT_EQ(ctx.samples, 4);
  EXPECT_EQ(ctx.fullscreen, 0);
  EXPECT_EQ(ctx.music_off, 1);
  // The 100 Hz mode has the same size but 16 bits, so it must not win over 85.
  EXPECT_EQ(ctx.refresh_rate, 85);
  EXPECT_EQ(choices.anisotropy, 4);
  EXPECT_EQ(choices.texture_format, 1);

  // "none" and an empty mode list leave what was there.
  SetupState plain = setup_state_init(caps, 16, {2}, {});
  core::DemoContext before;
  // Seeded with values other than zero, so that storing "none" as 0 would be noticed.
  before.samples = 2;
  SetupChoices kept;
  kept.anisotropy = 8;
  setup_apply(plain, {}, before, kept);
  EXPECT_EQ(before.samples, 2);
  EXPECT_EQ(kept.anisotropy, 8);
  // The size a new context starts with. It matches no mode used in this test, so it shows that
  // nothing was written.
  EXPECT_EQ(before.width, 400);
  EXPECT_EQ(before.height, 300);
  EXPECT_EQ(before.color_bits, 32);
  EXPECT_EQ(before.refresh_rate, 0);
}

TEST(SetupStart, LoopBoxOverridesTheScriptBothWays) {
  struct Case {
    int script_loop;
    bool checked;
    int loop;
  };
  // The second case matters most: an unchecked box clears a loop the script asked for, so the two
  // are not simply combined with "or".
  const Case cases[] = {{0, true, 1}, {1, false, 0}, {1, true, 1}, {0, false, 0}};
  for (const Case& c : cases) {
    SetupState state = setup_state_init(complete_caps(), 1, {}, {});
    state.loop = c.checked;
    core::DemoContext ctx;
    SetupChoices choices;
    choices.loop = c.script_loop;
    setup_apply(state, {}, ctx, choices);
    EXPECT_EQ(choices.loop, c.loop) << c.script_loop << " " << c.checked;
  }
}

TEST(Diagnostics, RowsShowNamesAndStatuses) {
  core::CapabilityTable caps;
  caps.status[core::CAP_ARB_MULTITEXTURE] = core::FOUND;
  caps.status[core::CAP_WGL_ARB_PBUFFER] = core::NOT_REQUIRED;
  caps.status[core::CAP_ARB_MULTISAMPLE] = 7;  // not a status: shown as missing
  const std::vector<DiagnosticsRow> rows = diagnostics_rows(caps);
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows[0].label, "ARB_multitexture");
  // Rows 13 and 14 check the step from the GL names to the WGL ones.
  EXPECT_EQ(rows[13].label, "SGIS_generate_mipmap");
  EXPECT_EQ(rows[14].label, "WGL_ARB_extensions_string");
  EXPECT_EQ(rows[18].label, "WGL_ARB_multisample");

  struct Expect {
    int row;
    const char* text;
    int red, green, blue, x;
  };
  // Rows are looked up by capability number, so this also checks that they keep the table's order.
  // EXT_BGRA was never set and must read as missing. The text position goes with the status: the
  // longer the word, the further left it starts, from 54 for FOUND to 6 for NOT_REQUIRED.
  const Expect expects[] = {
      {core::CAP_ARB_MULTITEXTURE, "FOUND", 0, 155, 55, 54},
      {core::CAP_WGL_ARB_PBUFFER, "NOT_REQUIRED", 0, 54, 160, 6},
      {core::CAP_ARB_MULTISAMPLE, "NOT_FOUND", 200, 0, 0, 25},
      {core::CAP_EXT_BGRA, "NOT_FOUND", 200, 0, 0, 25},
  };
  for (const Expect& e : expects) {
    const DiagnosticsRow& row = rows[static_cast<size_t>(e.row)];
    EXPECT_STREQ(row.status_text, e.text);
    EXPECT_EQ(row.red, e.red);
    EXPECT_EQ(row.green, e.green);
    EXPECT_EQ(row.blue, e.blue);
    EXPECT_EQ(row.text_x, e.x);
  }
}

}  // namespace
}  // namespace zarvo::app
