// The glow's mask at its shrunken size, worked on the processor. A software rasteriser shares a
// picture out to its threads by 64-pixel tiles, so a pass over the small mask keeps only a few
// of them busy, and every pass into a framebuffer of its own costs a fixed wake of all of them:
// here shrinking the frame's alpha and both blurs together cost less than one such pass, and
// the blurs nothing where the mask is 0.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvo::render {

// A mask of `width` x `height` 8-bit texels, bottom row first, rows `width` bytes apart.
struct GlowMask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> texels;
};

// `out` becomes the alpha of `rgba` (`width` x `height` pixels of four bytes, bottom row first,
// rows tightly packed) shrunk `ds` times into `out_width` x `out_height` texels: at every texel
// (x, y) the bilinear lookup at ((x + 0.5) ds, (y + 0.5) ds), clamped to the edges, with the
// 8-bit weights of an 8-bit texture, as the quad that draws the frame shrunk into the corner of
// the picture samples it.
void glow_mask_shrink(const uint8_t* rgba, int32_t width, int32_t height, int32_t ds,
                      int32_t out_width, int32_t out_height, GlowMask& out);

// The twelve-tap blur of the glow programs along x (`vertical` false) or y: the centre and six
// taps on each side, `spacing` texels apart, weighted as the programs weight them, each a
// bilinear lookup with the 8-bit weights of an 8-bit texture, the sum rounded to 8 bits as a
// render target stores it. Texels past the mask's far edge are the 0 of a cleared border;
// before its near edge the lookups clamp to the edge. `out` takes the mask's size.
void glow_mask_blur(const GlowMask& in, bool vertical, float spacing, GlowMask& out);

}  // namespace zarvo::render
