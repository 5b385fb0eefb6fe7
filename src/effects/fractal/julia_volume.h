// The quaternion Julia volume of the fractal effects: an n x n x n byte volume that holds 255 where
// the 3D slice k = 0 of the 4D set is and 0 elsewhere, spanning -2 to 2 on each axis. Pure
// computation, no GL; load time. The largest volume (256^3 texels, 300 iterations) is the most
// expensive step of loading, so it is computed on every core the process may use.
#pragma once

#include <cstdint>
#include <span>

namespace zarvo::effects {

// The constant c = (a; b, c, d) of q <- q^2 + c.
struct JuliaConstant {
  double a = 0, b = 0, c = 0, d = 0;
};

// Largest edge length julia_volume accepts (the table's volumes are 64 and 256).
constexpr int kJuliaMaxEdge = 1024;

// The texel (x, y, z) of an n-edged volume: the start point q = ((z - h) / e; (y - h) / e,
// (x - h) / e, 0) with e = n / 4 and h = n / 2 (integer halves, e in single precision; the real
// and i parts in single precision, j in double), iterated in double precision. 255 when no
// iterate of the first `iterations` has a squared norm above 4, else 0 (the start point itself is
// never tested). Each texel depends on nothing else, so any order of computing them gives the
// same bytes.
uint8_t julia_texel(int x, int y, int z, int n, int iterations, const JuliaConstant& c);

// Fills `voxels` (n^3 bytes, texel (x, y, z) at x + y n + z n^2) with julia_texel. Slices of
// equal y are handed out to `threads` workers (0: one per processor this process may run on);
// the bytes are the same for every thread count. Throws core::DemoError when n is not 1 to
// kJuliaMaxEdge or `voxels` is not n^3 bytes.
void julia_volume(std::span<uint8_t> voxels, int iterations, const JuliaConstant& c, int n,
                  int threads = 0);

}  // namespace zarvo::effects
