// The sample's font atlas.
#include "tools/sample/font_atlas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/image_writer.h"

namespace zarvo::tools::sample {

namespace {

// Turns dot drawings held as text into a bitmap sheet of smooth glyphs. parse() packs each drawing
// into seven row bytes, and glyphs() keeps that table after the first call. font_glyph() hands out
// its rows as they are, while font_atlas_pixels() joins neighbouring dots into strokes and shades
// each pixel by its distance to the nearest one. font_atlas_png() encodes that picture. A
// character's cell number is its code minus kFirst in both the table and the sheet.
constexpr int kColumns = 17, kRows = 6, kFirst = 33, kLast = 126;
constexpr int kDotsWide = 5, kDotsHigh = 7;

// Each character's dots, row by row top first, '#' lit.
struct Drawing {
  char ch;
  // Seven groups of five dots with one space between groups, 41 characters in all. parse() steps
  // through them by position and checks nothing, so every drawing must keep exactly this shape.
  const char* rows;
};
constexpr Drawing kDrawings[] = {
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},
    {'"', ".#.#. .#.#. .#.#. ..... ..... ..... ....."},
    {'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#."},
    {'$', "..#.. .#### #.#.. .###. ..#.# ####. ..#.."},
    {'%', "##... ##..# ...#. ..#.. .#... #..## ...##"},
    {'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#"},
    {'\'', "..#.. ..#.. .#... ..... ..... ..... ....."},
    {'(', "...#. ..#.. .#... .#... .#... ..#.. ...#."},
    {')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#..."},
    {'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ....."},
    {'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ....."},
    {',', "..... ..... ..... ..... .##.. ..#.. .#..."},
    {'-', "..... ..... ..... ##### ..... ..... ....."},
    {'.', "..... ..... ..... ..... ..... .##.. .##.."},
    {'/', "..... ....# ...#. ..#.. .#... #.... ....."},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3', "##### ...#. ..#.. ...#. ....# #...# .###."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5', "##### #.... ####. ....# ....# #...# .###."},
    {'6', "..##. .#... #.... ####. #...# #...# .###."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8', ".###. #...# #...# .###. #...# #...# .###."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.."},
    {':', "..... .##.. .##.. ..... .##.. .##.. ....."},
    {';', "..... .##.. .##.. ..... .##.. ..#.. .#..."},
    {'<', "...#. ..#.. .#... #.... .#... ..#.. ...#."},
    {'=', "..... ..... ##### ..... ##### ..... ....."},
    {'>', ".#... ..#.. ...#. ....# ...#. ..#.. .#..."},
    {'?', ".###. #...# ....# ...#. ..#.. ..... ..#.."},
    {'@', ".###. #...# ....# .##.# #.#.# #.#.# .###."},
    {'A', ".###. #...# #...# ##### #...# #...# #...#"},
    {'B', "####. #...# #...# ####. #...# #...# ####."},
    {'C', ".###. #...# #.... #.... #.... #...# .###."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.."},
    {'E', "##### #.... #.... ####. #.... #.... #####"},
    {'F', "##### #.... #.... ####. #.... #.... #...."},
    {'G', ".###. #...# #.... #.### #...# #...# .####"},
    {'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L', "#.... #.... #.... #.... #.... #.... #####"},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {'O', ".###. #...# #...# #...# #...# #...# .###."},
    {'P', "####. #...# #...# ####. #.... #.... #...."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', ".#### #.... #.... .###. ....# ....# ####."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', "#...# #...# #...# #...# #...# #...# .###."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {'[', ".###. .#... .#... .#... .#... .#... .###."},
    {'\\', "..... #.... .#... ..#.. ...#. ....# ....."},
    {']', ".###. ...#. ...#. ...#. ...#. ...#. .###."},
    {'^', "..#.. .#.#. #...# ..... ..... ..... ....."},
    {'_', "..... ..... ..... ..... ..... ..... #####"},
    {'`', ".#... ..#.. ...#. ..... ..... ..... ....."},
    {'a', "..... ..... .###. ....# .#### #...# .####"},
    {'b', "#.... #.... #.##. ##..# #...# #...# ####."},
    {'c', "..... ..... .###. #.... #.... #...# .###."},
    {'d', "....# ....# .##.# #..## #...# #...# .####"},
    {'e', "..... ..... .###. #...# ##### #.... .###."},
    {'f', "..##. .#..# .#... ###.. .#... .#... .#..."},
    {'g', "..... .#### #...# #...# .#### ....# .###."},
    {'h', "#.... #.... #.##. ##..# #...# #...# #...#"},
    {'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###."},
    {'j', "...#. ..... ..##. ...#. ...#. #..#. .##.."},
    {'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#."},
    {'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #...# #...#"},
    {'n', "..... ..... #.##. ##..# #...# #...# #...#"},
    {'o', "..... ..... .###. #...# #...# #...# .###."},
    {'p', "..... ..... ####. #...# ####. #.... #...."},
    {'q', "..... ..... .##.# #..## .#### ....# ....#"},
    {'r', "..... ..... #.##. ##..# #.... #.... #...."},
    {'s', "..... ..... .###. #.... .###. ....# ####."},
    {'t', ".#... .#... ###.. .#... .#... .#..# ..##."},
    {'u', "..... ..... #...# #...# #...# #..## .##.#"},
    {'v', "..... ..... #...# #...# #...# .#.#. ..#.."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...#"},
    {'y', "..... ..... #...# #...# .#### ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... #####"},
    {'{', "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#."},
    {'|', "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'}', ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#..."},
    {'~', "..... ..... .#... #.#.# ...#. ..... ....."},
};
// The sheet has 17 x 6 = 102 cells for 94 characters, so the last eight stay blank. The check
// covers the number of drawings only; each character must also appear once, since parse() would
// merge two drawings of the same one.
static_assert(std::size(kDrawings) == kLast - kFirst + 1);

using Glyph = std::array<uint8_t, kDotsHigh>;

// Files each drawing by its character, not its place in the list: 'A' is 65, so it lands in cell
// 65 - 33 = 32. Cells without a drawing keep the zeroes they start with.
std::array<Glyph, kColumns * kRows> parse() {
  std::array<Glyph, kColumns * kRows> glyphs{};
  for (const Drawing& d : kDrawings) {
    Glyph& g = glyphs[static_cast<size_t>(d.ch - kFirst)];
    const char* p = d.rows;
    // The inner loop moves p over five dots and the extra ++p here skips the space after them.
    // After the last row it steps over the string's terminator, and p is not read again.
    for (int row = 0; row < kDotsHigh; ++row, ++p) {
      for (int dot = 0; dot < kDotsWide; ++dot, ++p) {
        // Bit 4 is the leftmost dot, so "#...#" becomes 16 + 1 = 17 and ".###." becomes 8 + 4 + 2
        // = 14.
        if (*p == '#') g[static_cast<size_t>(row)] |= static_cast<uint8_t>(1u << (4 - dot));
      }
    }
  }
  return glyphs;
}

// The table is built on the first call and lives until the program ends, which keeps the pointers
// that font_glyph() returns valid.
const std::array<Glyph, kColumns * kRows>& glyphs() {
  static const std::array<Glyph, kColumns* kRows> table = parse();
  return table;
}

}  // namespace

const uint8_t* font_glyph(int ch) {
  static const Glyph kBlank{};
  // Codes outside the face, the space (32) and negative values included, get seven zero rows
  // instead of an index outside the table, so the result is never null.
  if (ch < kFirst || ch > kLast) return kBlank.data();
  return glyphs()[static_cast<size_t>(ch - kFirst)].data();
}

std::vector<uint8_t> font_atlas_pixels() {
  // Each lit dot, and the stroke to each lit neighbour (across, down and diagonally), drawn as
  // round-ended lines of a thickness that keeps the strokes apart: a bold, smooth face that stays
  // legible when the glyphs are drawn a few pixels high. Softly edged, centred in its cell.
  constexpr float kPitch = 2.6f, kRadius = 0.95f, kEdge = 0.8f;
  // (22 - 2.6 x 5) / 2 = 4.5 pixels on the left, and by the same sum 1.9 at the top. The outermost
  // dot centres then lie 3.2 pixels from the top and bottom edges, more than the 1.75 that ink
  // reaches (kRadius + kEdge). A larger pitch or radius could cut glyphs off, because a cell
  // paints only its own pixels.
  constexpr float kLeft = (kFontCell - kPitch * kDotsWide) / 2;
  constexpr float kTop = (kFontCell - kPitch * kDotsHigh) / 2;
  constexpr int width = kColumns * kFontCell, height = kRows * kFontCell;
  struct Segment {
    float x0, y0, x1, y1;
  };
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
  for (int k = 0; k < kColumns * kRows; ++k) {
    const Glyph& g = glyphs()[static_cast<size_t>(k)];
    // Positions off the grid count as unlit, so the neighbour tests below need no edge cases. The
    // range tests come first because they guard both the row index and the shift.
    auto lit = [&g](int dot, int row) {
      return dot >= 0 && dot < kDotsWide && row >= 0 && row < kDotsHigh &&
             (g[static_cast<size_t>(row)] & (1u << (4 - dot))) != 0;
    };
    std::vector<Segment> strokes;
    for (int row = 0; row < kDotsHigh; ++row) {
      for (int dot = 0; dot < kDotsWide; ++dot) {
        if (!lit(dot, row)) continue;
        const float x = kLeft + kPitch * (float(dot) + 0.5f),
                    y = kTop + kPitch * (float(row) + 0.5f);
        // A stroke of no length draws a round spot, without which a dot with no lit neighbour,
        // such as the one on 'i', would vanish.
        strokes.push_back({x, y, x, y});
        // Only right, down and the two downward diagonals: the opposite directions are covered
        // when the loop reaches the other dot, so each pair is joined at most once.
        const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
        for (const auto& d : steps) {
          if (!lit(dot + d[0], row + d[1])) continue;
          // A diagonal beside a straight pair would only thicken a corner.
          if (d[0] != 0 && d[1] != 0 && (lit(dot + d[0], row) || lit(dot, row + d[1]))) continue;
          strokes.push_back({x, y, x + kPitch * float(d[0]), y + kPitch * float(d[1])});
        }
      }
    }
    // Top left pixel of the cell, filled row by row: cell 32 ('A') is column 15 of row 1, so it
    // starts at (330, 22).
    const int cx = (k % kColumns) * kFontCell, cy = (k / kColumns) * kFontCell;
    for (int y = 0; y < kFontCell; ++y) {
      for (int x = 0; x < kFontCell; ++x) {
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        // Farther than any stroke can be, so a glyph without strokes comes out black.
        float nearest = 1e9f;
        for (const Segment& sg : strokes) {
          const float dx = sg.x1 - sg.x0, dy = sg.y1 - sg.y0;
          const float length2 = dx * dx + dy * dy;
          // Where along the stroke the point nearest to the pixel lies, 0 at its start and 1 at
          // its end. Clamping is what rounds the ends; a stroke of no length takes 0, which avoids
          // dividing by zero.
          const float u =
              length2 > 0
                  ? std::clamp(((px - sg.x0) * dx + (py - sg.y0) * dy) / length2, 0.0f, 1.0f)
                  : 0;
          const float ex = px - (sg.x0 + u * dx), ey = py - (sg.y0 + u * dy);
          nearest = std::min(nearest, std::sqrt(ex * ex + ey * ey));
        }
        // Full white up to 0.95 pixels from a stroke's centre line, falling evenly to black at
        // 1.75; at 1.35 it is about half.
        const float v = std::clamp((kRadius + kEdge - nearest) / kEdge, 0.0f, 1.0f);
        uint8_t* p = &rgb[(static_cast<size_t>(cy + y) * width + static_cast<size_t>(cx + x)) * 3];
        p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(v * 255));
      }
    }
  }
  return rgb;
}

// Draws the whole sheet anew on each call. The temporary pixel vector lives until png_encode()
// returns, so the pointer into it holds for the call.
std::vector<uint8_t> font_atlas_png() {
  return content::png_encode(font_atlas_pixels().data(), kColumns * kFontCell, kRows * kFontCell,
                             3);
}

}  // namespace zarvo::tools::sample
