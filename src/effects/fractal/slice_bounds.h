// Where the fractal's slices can add anything to the frame. Every pixel of a slice quad costs a
// filtered 3D texture read on a software rasteriser, fifty slices deep, while the set fills only
// part of each slice. A coarse grid of the volume's occupied blocks, made once with the volume,
// gives per frame and slice the rectangle of the slice quad outside which the linear filter reads
// only empty texels (or the border): there the threshold program discards every fragment, so
// drawing a slice only inside its rectangle gives the same picture. Pure computation, no GL.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zarvo::effects {

// Which blocks of an n-edged volume hold a nonzero texel: `grid` blocks per edge of `block`
// texels each (the last row of blocks may be cut short by the volume's edge), block (i, j, k) at
// i + j grid + k grid^2 along the volume's x, y and z.
struct VolumeBlocks {
  int n = 0;
  int grid = 0;
  int block = 0;
  std::vector<uint8_t> occupied;
};

// The blocks of `voxels` (n^3 bytes, texel (x, y, z) at x + y n + z n^2), at most 16 per edge.
VolumeBlocks volume_blocks(std::span<const uint8_t> voxels, int n);

// A rectangle of the slice quad's own x and y (the quad spans -0.5 to 0.5 on both); empty when
// x0 > x1 or y0 > y1.
struct SliceRect {
  float x0, y0, x1, y1;
  bool empty() const { return x0 > x1 || y0 > y1; }
};

// For each slice i of m: the rectangle of the quad outside which a slice vertex (x, y, -0.5),
// sampling the volume at `volume` (column-major) applied to (x, y, slice_depth(i, m)), reads no
// texel of an occupied block with the linear filter. The rectangles are conservative (a block's
// whole extent in the slice's frame, widened by a texel); an empty one means the slice shows
// nothing. A volume matrix that cannot be inverted gives every slice the whole quad.
void slice_rects(const VolumeBlocks& blocks, const float volume[16], int m,
                 std::vector<SliceRect>& out);

}  // namespace zarvo::effects
