// The typed login text ("Typing_Login"): characters of a timing file shown one by one at their
// times, with a blinking underscore cursor after the last one shown, drawn in the object pass
// (kind 2) as additive glyph quads from the font atlas "Demo/Fonts.png" at the null item. Five
// characters of "Demo/Login.txt" become digits seeded from the calendar, so that the number
// typed differs from run to run. Setup at load time, frame per frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/effect_family.h"
#include "effects/typing/timing_file.h"

namespace zarvo::effects {

extern const EffectFamily kTypingFamily;

// The font atlas: 17 columns by 6 rows of cells for the characters from 33 ('!') on.
constexpr const char* kFontAtlasPath = "Demo/Fonts.png";
constexpr int kAtlasColumns = 17;
constexpr int kAtlasRows = 6;
constexpr int kAtlasFirstChar = 33;

// The timing file whose digits change from run to run.
constexpr const char* kLoginTimingPath = "Demo/Login.txt";

// One corner of a glyph quad: position (z = 0) and texture coordinates on unit 0.
struct GlyphCorner {
  float x, y, s, t;
};
struct GlyphQuad {
  GlyphCorner corners[4];
};

// What the frame at `time_ms` draws: a quad per character due strictly before it (a newline
// starts the next line at column -1, a tab moves 4 columns on and a space 1, drawing nothing),
// then the cursor after the last character while (time_ms / 400) is odd and time_ms is past
// `cursor_after_ms` (the slot's float param[16]), unless the last entry is due and is a newline,
// tab or space.
std::vector<GlyphQuad> typing_layout(std::span<const TypedChar> entries, int32_t time_ms,
                                     float cursor_after_ms);

// The quad of character `ch` (its atlas cell, which lies outside the atlas for bytes below 33 or
// negative) at column m, line q.
GlyphQuad glyph_quad(int ch, int m, int q);

// Entries 10 to 14 of a login file: '1' + r mod 9, then four times '0' + r mod 10, each r a draw
// of the demo random generator seeded with `calendar_seconds` AND 0xffff; then the generator is
// seeded with 0. Entries the file lacks are left out.
void login_digits(std::span<TypedChar> entries, int64_t calendar_seconds);

// The entries a typing slot's setup read (and changed), in file order.
std::span<const TypedChar> typing_entries(content::EffectInstance& slot);

// Forgets the shared font texture and text program (deleting them when they still exist), so that
// the next setup makes them anew (tests; they otherwise live as long as the process).
void typing_shared_release();

}  // namespace zarvo::effects
