// Lattice gradient noise in two and three dimensions, its tileable forms and turbulence: the
// building blocks of the clip, light-blob and electro textures. One process-wide set of tables,
// filled from the demo random generator by noise_init; the noise functions only read them. Used
// while textures are generated at load time.
#pragma once

#include <cstdint>

namespace zarvo::procedural {

constexpr int kNoiseTableSize = 4096;  // B: lattice table entries before the copy
// The tables hold B entries followed by a copy of their first B + 2, so that second-level lookups
// (permutation[i + b], gradient[b + bz]) need no wrap-around.
constexpr int kNoiseTableEntries = kNoiseTableSize + kNoiseTableSize + 2;
constexpr int kNoiseLatticeMask = 0xFF;  // the noise repeats every 256 units on each axis
constexpr float kNoiseOffset = 4096.0f;  // added to every coordinate before its cell is taken

struct NoiseTables {
  int32_t permutation[kNoiseTableEntries];  // a permutation of 0 .. B-1, then the copy
  float gradient2[kNoiseTableEntries][2];   // unit directions
  float gradient3[kNoiseTableEntries][3];   // random v divided by |v|^2: length 1/|v|
};

// The tables as they stand: all zero before the first noise_init (and after noise_reset).
const NoiseTables& noise_tables();

// (Re)builds the tables from the demo random generator: per entry i of 0 .. B-1, one discarded
// draw, two for gradient2[i] and three for gradient3[i]; then B-1 draws shuffle the permutation.
// Equal generator states give equal tables; each call draws new ones.
void noise_init();

// Zeroes the tables, as at process start: every noise value is 0 again. For tests.
void noise_reset();

// Gradient noise; 0 at every lattice point, period 256 on each axis for coordinates above -4096.
float noise2(float x, float y);
float noise3(float x, float y, float z);

// The noise blended with its copies one period away, so that a texture sampled over [0, w] x
// [0, h] (x [0, d]) wraps without a seam.
float tile_noise2(float x, float y, float w, float h);
float tile_noise3(float x, float y, float z, float w, float h, float d);

// Octave sums of the tileable noise: sum over f = frequency, frequency / 2, ... while f >= 1 (at
// least one octave) of tile_noise(f x, f y, f w, f h) / f. No absolute value is taken.
float turbulence2(float x, float y, float w, float h, float frequency);
float turbulence3(float x, float y, float z, float w, float h, float d, float frequency);

}  // namespace zarvo::procedural
