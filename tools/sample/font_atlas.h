// The sample's font atlas "Demo/Fonts.png": a monospace ASCII dot-matrix face drawn by our own
// code, 17 columns by 6 rows of square cells for the characters from '!' on, as the typed login
// text reads them. Generator only.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvo::tools::sample {

// Pixels per cell edge.
constexpr int kFontCell = 22;

// The 5 x 7 dots of character `ch` ('!' to '~'), rows top first, bit 4 the leftmost dot of a
// row; all zero for characters the face does not draw.
const uint8_t* font_glyph(int ch);

// The atlas as grey RGB pixels, rows top first: 17 x kFontCell by 6 x kFontCell.
std::vector<uint8_t> font_atlas_pixels();

// The atlas as a PNG file.
std::vector<uint8_t> font_atlas_png();

}  // namespace zarvo::tools::sample
