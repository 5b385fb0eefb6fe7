// The typed login text on the processor: the timing file and its refusals, the schedule of the
// characters and the cursor at given times, the glyph cells of the atlas, and the changing digits.
#include "effects/typing/typing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/demo_random.h"
#include "core/error.h"
#include "data/archive.h"
#include "support/archive_fixture.h"

namespace zarvo::effects {
namespace {

std::vector<TypedChar> read_text(const std::string& text, int32_t count) {
  test::load_archive({test::text_entry("Demo/Login.txt", text)});
  std::vector<TypedChar> entries = timing_file_read("Demo/Login.txt", count);
  data::archive_close();
  return entries;
}

TEST(TimingFile, ReadsTimesAndTheCharacterBetweenQuotesWhiteSpaceIncluded) {
  const std::vector<TypedChar> e = read_text(
      "0:00:250\t\t'l'\n0:01:000\t\t' '\n0:01:500\t\t'\t'\n0:02:000\t\t'\n'\n"
      "1:02:003\t\t'\\'\n  2:0:7 'x'\n40:00:000\t\t'\xc8'\n",
      7);
  ASSERT_EQ(e.size(), 7u);
  const uint32_t due[] = {250, 1000, 1500, 2000, 62003, 120007, 2400000};
  const int8_t ch[] = {'l', ' ', '\t', '\n', '\\', 'x', int8_t(-56)};
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].due, due[i]) << i;
    EXPECT_EQ(e[i].ch, ch[i]) << i;
  }
  // Only the entries asked for are read; what follows them does not matter.
  EXPECT_EQ(read_text("0:00:001\t\t'a'\nnot an entry", 1).size(), 1u);
  EXPECT_TRUE(read_text("", 0).empty());
}

TEST(TimingFile, RefusesMissingAndMalformedEntriesNamingTheFileAndTheEntry) {
  struct Case {
    const char* text;
    int32_t count;
    const char* problem;
  };
  const Case cases[] = {
      {"0:00:100\t\t'a'\n", 2, "entry 2 of 2: no minutes"},
      {"", 1, "entry 1 of 1: no minutes"},
      {"x:00:100\t\t'a'\n", 1, "entry 1 of 1: no minutes"},
      {"0;00:100\t\t'a'\n", 1, "no \":\" and seconds"},
      {"0:00\t\t'a'\n", 1, "no \":\" and milliseconds"},
      {"0:00:100\t\ta\n", 1, "no character in single quotes"},
      {"0:00:100\t\t'a\n", 1, "not followed by its closing quote"},
      {"0:00:100\t\t'", 1, "no character in single quotes"},
      {"0:00:100\t\t'a", 1, "not followed by its closing quote"},
      {"0:00:100\t\t'a'\n", -1, "asks for -1 entries"},
      {"0:00:100\t\t'a'\n", kMaxTypedChars + 1, "entries, not 0 to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      read_text(c.text, c.count);
      ADD_FAILURE() << "read";
    } catch (const core::DemoError& error) {
      EXPECT_EQ(error.file(), "Demo/Login.txt");
      EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.problem();
    }
    data::archive_close();
  }
  test::load_archive({test::text_entry("Demo/Other.txt", "")});
  try {
    timing_file_read("Demo/Login.txt", 1);
    ADD_FAILURE() << "read a missing file";
  } catch (const core::DemoError& error) {
    EXPECT_EQ(error.file(), "Demo/Login.txt");
  }
  data::archive_close();
}

// The column and line of every glyph of a layout, read back from its first corner
// (x = -0.2 m, top y = 0.2 - 0.28333333 q).
struct Cell {
  int m, q;
  bool operator==(const Cell&) const = default;
};
std::vector<Cell> cells(const std::vector<GlyphQuad>& quads) {
  std::vector<Cell> out;
  for (const GlyphQuad& g : quads) {
    const float x = g.corners[0].x, y = g.corners[0].y;
    out.push_back({int(std::lround(-x / 0.2f)), int(std::lround((0.2f - y) / 0.28333333f))});
  }
  return out;
}

TEST(TypingLayout, CharactersShowStrictlyAfterTheirTimesInColumnsAndLines) {
  const std::vector<TypedChar> text = {
      {100, 'a'}, {200, '\t'}, {300, '\t'},  {400, 'b'},   {500, '\t'}, {600, '\n'}, {700, 'c'},
      {800, ' '}, {900, 'd'},  {1000, '\n'}, {1100, '\n'}, {1200, 'e'}, {99999, 'z'}};
  struct Case {
    int32_t time;
    std::vector<Cell> shown;
  };
  const Case cases[] = {
      {0, {}},
      {100, {}},  // due exactly now: not yet
      {101, {{0, 0}}},
      // Two tabs move the next character 8 columns on: column 9 instead of 1.
      {401, {{0, 0}, {9, 0}}},
      // A newline after a tab starts the next line at column 0.
      {701, {{0, 0}, {9, 0}, {0, 1}}},
      // A space moves one column on.
      {901, {{0, 0}, {9, 0}, {0, 1}, {2, 1}}},
      // Two newlines leave an empty line.
      {1201, {{0, 0}, {9, 0}, {0, 1}, {2, 1}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Before the cursor's time, so only characters are drawn.
    EXPECT_EQ(cells(typing_layout(text, c.time, 3500)), c.shown);
  }
  // Unsigned times: an entry due at 2^32 - 1 never shows, even at the latest time.
  const std::vector<TypedChar> late = {{0xffffffffu, 'a'}, {0, 'b'}};
  EXPECT_EQ(cells(typing_layout(late, 0x7fffffff, 3e9f)), (std::vector<Cell>{{0, 0}}));
}

TEST(TypingLayout, TheCursorBlinksEvery400MsFrom3500MsAfterTheLastCharacterShown) {
  const std::vector<TypedChar> text = {{100, 'a'}, {200, 'b'}, {99999, 'z'}};
  struct Case {
    int32_t time;
    float after;
    bool cursor;
  };
  const Case cases[] = {
      {2800, 3500, false},  // 2800 / 400 = 7, odd, but before 3500
      {3499, 3500, false},  // 8
      {3500, 3500, false},  // 8
      {3599, 3500, false},  // 8
      {3600, 3500, true},   // 9: the first visible frame
      {3999, 3500, true},   // 9
      {4000, 3500, false},  // 10
      {4399, 3500, false},  // 10
      {4400, 3500, true},   // 11
      {4799, 3500, true},   // 11
      {4800, 3500, false},  // 12: a period of 800 ms
      {2800, 2800, false},  // odd, but not after the cursor's time: strictly later only
      {2801, 2800, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    std::vector<Cell> shown = {{0, 0}, {1, 0}};
    if (c.cursor) shown.push_back({2, 0});  // after the last character shown
    EXPECT_EQ(cells(typing_layout(text, c.time, c.after)), shown);
  }
  // The cursor quad is the underscore's cell.
  const std::vector<GlyphQuad> with_cursor = typing_layout(text, 4400, 3500);
  ASSERT_EQ(with_cursor.size(), 3u);
  const GlyphQuad underscore = glyph_quad('_', 2, 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(with_cursor[2].corners[k].s, underscore.corners[k].s);
    EXPECT_FLOAT_EQ(with_cursor[2].corners[k].t, underscore.corners[k].t);
    EXPECT_EQ(with_cursor[2].corners[k].x, underscore.corners[k].x);
  }
  // Once the last entry is due and is white space, no cursor is drawn; before, it is.
  for (int8_t last : {int8_t('\n'), int8_t('\t'), int8_t(' ')}) {
    SCOPED_TRACE(int(last));
    const std::vector<TypedChar> ended = {{100, 'a'}, {2000, last}};
    EXPECT_EQ(typing_layout(ended, 401, -1).size(), 2u);   // 1: odd
    EXPECT_EQ(typing_layout(ended, 2801, -1).size(), 1u);  // 7: odd, but the last is due
  }
}

TEST(TypingLayout, GlyphCellsOfTheAtlasAndTheirCorners) {
  struct Case {
    int ch;
    float s0, s1, t_top, t_bottom;
  };
  const float w = 0.05882353f, h = 0.16666667f;
  const Case cases[] = {
      {'!', 0, w, 1, 1 - h},                                 // cell 0
      {'A', 15 * w, 16 * w, 1 - h, 1 - 2 * h},               // cell 32: column 15, row 1
      {'_', 11 * w, 12 * w, 0.5f, 0.33333331f},              // the cursor's cell
      {' ' - 1, -2 * w, -1 * w, 1, 1 - h},                   // k = -2: column -2, row 0
      {int8_t(0xc8), -4 * w, -3 * w, 1 + 5 * h, 1 + 4 * h},  // k = -89: column -4, row -5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    const GlyphQuad g = glyph_quad(c.ch, 3, 2);
    // Corners: top right (s1, t1), top left (s0, t1), bottom left (s0, t0), bottom right.
    EXPECT_NEAR(g.corners[0].s, c.s1, 1e-6f);
    EXPECT_NEAR(g.corners[1].s, c.s0, 1e-6f);
    EXPECT_NEAR(g.corners[0].t, c.t_top, 1e-6f);
    EXPECT_NEAR(g.corners[2].t, c.t_bottom, 1e-6f);
    EXPECT_FLOAT_EQ(g.corners[0].x, -0.6f);
    EXPECT_FLOAT_EQ(g.corners[1].x, 0.2f - 0.6f);
    EXPECT_FLOAT_EQ(g.corners[0].y, 0.2f - 2 * 0.28333333f);
    EXPECT_FLOAT_EQ(g.corners[2].y, -2 * 0.28333333f);
  }
}

TEST(LoginDigits, FiveDigitsFromTheCalendarThenTheGeneratorStartsAgainFromZero) {
  // The generator written out: x = x 214013 + 2531011, value (x >> 16) & 32767.
  auto digits = [](uint32_t seed) {
    uint32_t x = seed & 0xffff;
    std::string out;
    for (int i = 0; i < 5; ++i) {
      x = x * 214013u + 2531011u;
      const int r = int((x >> 16) & 32767u);
      out += char(i == 0 ? '1' + r % 9 : '0' + r % 10);
    }
    return out;
  };
  for (int64_t seconds : {int64_t{0}, int64_t{12345}, int64_t{1797000000}, int64_t{0x12345678}}) {
    SCOPED_TRACE(seconds);
    std::vector<TypedChar> e(20, TypedChar{0, 'x'});
    login_digits(e, seconds);
    std::string got;
    for (size_t i = 10; i < 15; ++i) got += char(e[i].ch);
    EXPECT_EQ(got, digits(uint32_t(seconds)));
    EXPECT_EQ(e[9].ch, 'x');
    EXPECT_EQ(e[15].ch, 'x');
    // Seeded with 0 afterwards.
    const int next = core::demo_rand();
    core::demo_srand(0);
    EXPECT_EQ(next, core::demo_rand());
  }
  EXPECT_EQ(digits(12345), "74558");
  // A short file keeps what it has.
  std::vector<TypedChar> short_file(12, TypedChar{0, 'x'});
  login_digits(short_file, 12345);
  EXPECT_EQ(short_file[10].ch, '7');
  EXPECT_EQ(short_file[11].ch, '4');
}

}  // namespace
}  // namespace zarvo::effects
