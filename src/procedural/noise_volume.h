// The turbulence volume of the electro clips and effects: 128 x 32 x 32 bytes of tileable
// three-dimensional turbulence, computed from the noise tables as they stand. Load time.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvo::procedural {

constexpr int kElectroNoiseWidth = 128;  // x, fastest in memory
constexpr int kElectroNoiseHeight = 32;  // y
constexpr int kElectroNoiseDepth = 32;   // z, slowest

// Texel (i, j, k) holds turbulence3(0.08 i, 0.16 j, 0.16 k, 10.24, 5.12, 5.12, 16) mapped to a
// byte by (n + 1) x 127.5 (truncated; a value outside the byte range keeps its low eight bits, as
// a float-to-byte conversion of the x86 does); then all bytes are stretched linearly so that the
// smallest becomes 0 and the largest 255 (a volume of one value stays as it is). The volume tiles
// seamlessly on all three axes. Computed on `threads` threads (0: every processor this process
// may run on), the same bytes for any count.
std::vector<uint8_t> electro_noise_volume(int threads = 0);

}  // namespace zarvo::procedural
