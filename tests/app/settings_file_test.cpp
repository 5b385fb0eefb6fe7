// The setup dialog's choices remembered: what one run saves the next one offers, and a file that
// is not ours is reported and changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/settings_file.h"
#include "support/temp_dir.h"

namespace zarvo::app {
namespace {

// The dialog as it opens on a machine with two modes and multisampling.
SetupState fresh() {
  SetupState s;
  s.screen_mode = {{"640x480 32 bpp", "1024x768 32 bpp"}, 0};
  s.z_buffer = {{"16", "24"}, 1};
  s.texture_format = {{"16", "32", "compressed"}, 2};
  s.antialiasing = {{"none", "4 samples"}, 0};
  s.anisotropy = {{"none", "x2", "x4"}, 0};
  return s;
}

void expect_same(const SetupState& a, const SetupState& b) {
  EXPECT_EQ(a.screen_mode.selected, b.screen_mode.selected);
  EXPECT_EQ(a.z_buffer.selected, b.z_buffer.selected);
  EXPECT_EQ(a.texture_format.selected, b.texture_format.selected);
  EXPECT_EQ(a.antialiasing.selected, b.antialiasing.selected);
  EXPECT_EQ(a.anisotropy.selected, b.anisotropy.selected);
  EXPECT_EQ(a.windowed, b.windowed);
  EXPECT_EQ(a.no_music, b.no_music);
  EXPECT_EQ(a.loop, b.loop);
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  test::TempDir temp{"zarvo_settings"};
  std::string path = (temp.path() / "zarvo" / "settings").string();
};

TEST_F(SettingsFileTest, WhatOneRunSavesTheNextOffers) {
  SetupState chosen = fresh();
  chosen.screen_mode.selected = 1;
  chosen.z_buffer.selected = 0;
  chosen.texture_format.selected = 0;
  chosen.antialiasing.selected = 1;
  chosen.anisotropy.selected = 2;
  chosen.windowed = chosen.loop = true;
  std::string error;
  ASSERT_TRUE(settings_save(chosen, path, &error)) << error;  // the folder is made too

  SetupState next = fresh();
  EXPECT_EQ(settings_offer(next, path), "");
  expect_same(next, chosen);

  // A machine without the saved mode or sample count keeps its own defaults for those.
  SetupState other = fresh();
  other.screen_mode = {{"800x600 32 bpp"}, 0};
  other.antialiasing = {{"none"}, 0};
  EXPECT_EQ(settings_offer(other, path), "");
  EXPECT_EQ(other.screen_mode.selected, 0);
  EXPECT_EQ(other.antialiasing.selected, 0);
  EXPECT_EQ(other.anisotropy.selected, 2);
  EXPECT_TRUE(other.windowed);

  // No file yet: nothing changes and nothing is said.
  SetupState none = fresh();
  EXPECT_EQ(settings_offer(none, (temp.path() / "missing").string()), "");
  expect_same(none, fresh());
}

TEST_F(SettingsFileTest, ACorruptFileIsReportedAndIgnored) {
  const struct {
    std::string text;
    std::string said;
  } cases[] = {
      {"windowed=1\nloop=maybe\n", ":2: loop is 0 or 1, not \"maybe\""},
      {"windowed=1\nvolume=11\n", ":2: unknown key \"volume\""},
      {"just words\n", ":1: no key=value"},
      {std::string("windowed=1\n\x89PNG\r\n\x1a\n", 18), ":2: not a line of text"},
      {std::string(5000, 'x'), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::string error;
    ASSERT_TRUE(settings_save(fresh(), path, &error)) << error;
    write(c.text);
    SetupState state = fresh();
    const std::string warning = settings_offer(state, path);
    EXPECT_EQ(warning.rfind(path, 0), 0u) << warning;
    EXPECT_NE(warning.find(c.said), std::string::npos) << warning;
    expect_same(state, fresh());  // not even the good lines before the bad one
  }
}

TEST_F(SettingsFileTest, TheFileLivesInTheUsersConfigurationFolder) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string saved_xdg = xdg != nullptr ? xdg : "", saved_home = home != nullptr ? home : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(settings_file_path(), "/cfg/zarvo/settings");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(settings_file_path(), "/home/u/.config/zarvo/settings");
  if (xdg != nullptr) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
  if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace zarvo::app
