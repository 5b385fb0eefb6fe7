// The sample's login files: the font atlas has a glyph in the cell of every printable character
// and nothing in the others, the typed session is the row's 527 entries, readable back by the
// effect's own reader and typed within the four seconds the scene is on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "data/archive.h"
#include "effects/typing/timing_file.h"
#include "effects/typing/typing.h"
#include "support/archive_fixture.h"
#include "tools/sample/font_atlas.h"
#include "tools/sample/login_timing.h"

namespace zarvo::tools::sample {
namespace {

TEST(SampleLogin, TheAtlasHasAGlyphInTheCellOfEveryPrintableCharacter) {
  const std::vector<uint8_t> rgb = font_atlas_pixels();
  constexpr int width = 17 * kFontCell, height = 6 * kFontCell;
  ASSERT_EQ(rgb.size(), size_t(width) * height * 3);
  if (const char* dir = std::getenv("ZARVO_TEST_PICTURES")) {
    const std::vector<uint8_t> png = font_atlas_png();
    std::ofstream(std::string(dir) + "/atlas.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  for (int k = 0; k < 17 * 6; ++k) {
    const int ch = effects::kAtlasFirstChar + k;
    int lit = 0, edge = 0;
    for (int y = 0; y < kFontCell; ++y) {
      for (int x = 0; x < kFontCell; ++x) {
        const int v =
            rgb[(size_t((k / 17) * kFontCell + y) * width + size_t((k % 17) * kFontCell + x)) * 3];
        lit += v > 128;
        // Nothing touches the cell's border, so linear filtering keeps neighbours apart.
        if (x == 0 || y == 0 || x == kFontCell - 1 || y == kFontCell - 1) edge += v;
      }
    }
    SCOPED_TRACE(ch);
    EXPECT_EQ(edge, 0);
    if (ch <= '~') {
      EXPECT_GT(lit, 12) << "no glyph";
    } else {
      EXPECT_EQ(lit, 0);
    }
  }
  // The cursor's cell is the underscore: lit along its bottom only.
  const uint8_t* underscore = font_glyph('_');
  for (int row = 0; row < 6; ++row) EXPECT_EQ(underscore[row], 0);
  EXPECT_EQ(underscore[6], 0x1f);
}

TEST(SampleLogin, TheSessionIsTheRowsEntriesTypedWithinTheScene) {
  test::load_archive({test::text_entry("Demo/Login.txt", login_timing_text())});
  const std::vector<effects::TypedChar> entries =
      effects::timing_file_read("Demo/Login.txt", kLoginEntries);
  data::archive_close();
  const std::string session = login_session();
  ASSERT_EQ(entries.size(), session.size());
  uint32_t previous = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].ch, int8_t(session[i])) << i;
    EXPECT_GT(entries[i].due, previous) << i;
    previous = entries[i].due;
  }
  // Everything is typed before the cursor starts blinking at 3.5 s, after a last character that
  // is not white space, so the cursor shows after it.
  EXPECT_LT(entries.back().due, 3400u);
  EXPECT_NE(session.back(), '\n');
  EXPECT_NE(session.back(), ' ');
  // Characters 10 to 14 are the terminal's number, which the player replaces.
  for (size_t i = 10; i < 15; ++i) EXPECT_TRUE(session[i] >= '0' && session[i] <= '9') << i;
  // No line is wider than the terminal.
  size_t column = 0, widest = 0;
  for (char c : session) {
    column = c == '\n' ? 0 : column + 1;
    widest = std::max(widest, column);
  }
  EXPECT_LE(widest, 33u);
}

}  // namespace
}  // namespace zarvo::tools::sample
