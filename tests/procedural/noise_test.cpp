/*
 * Checks lattice gradient noise, its tileable forms and its sums of octaves, together with the
 * random tables behind them. The tables are shared state: noise_init draws them from wherever
 * demo_srand left the generator, and noise_reset sets them back to zero, so each test that fills
 * them also clears them. Some tests replay the generator's draws by hand and compare the tables
 * with them. The others evaluate the noise where its value can be worked out separately: on
 * lattice points, in a cell's centre, one period away or across a tile's edge.
 */
#include "procedural/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/demo_random.h"

namespace zarvo::procedural {
namespace {

// Seeds before noise_init, since the tables come from the generator's current state, and so gives
// each test the same tables whatever ran before it.
class Noise : public ::testing::Test {
 protected:
  void SetUp() override {
    core::demo_srand(1);
    noise_init();
  }
  void TearDown() override { noise_reset(); }
};

// Points whose coordinates are exact in binary, so that shifting them by whole periods is exact.
const float kPoints[][3] = {
    {0.5f, 0.25f, 0.75f},      {12.625f, 3.125f, 7.5f}, {-3.375f, 100.0625f, -0.5f},
    {200.75f, -50.5f, 31.25f}, {-4000.5f, 2.5f, 1.75f},
};

// The reset at the top makes the outcome independent of earlier tests. With zero gradients every
// dot product is zero, and so is any blend or sum of them.
TEST(NoiseTables, AreZeroBeforeTheFirstInitAndAfterAReset) {
  noise_reset();
  for (const auto& p : kPoints) {
    EXPECT_EQ(noise2(p[0], p[1]), 0.0f);
    EXPECT_EQ(noise3(p[0], p[1], p[2]), 0.0f);
    EXPECT_EQ(turbulence3(p[0], p[1], p[2], 10.24f, 5.12f, 5.12f, 16), 0.0f);
  }
}

TEST(NoiseTables, EqualGeneratorStatesGiveEqualTablesAndDrawTheSameCount) {
  core::demo_srand(777);
  noise_init();
  // A byte copy of the whole table object, from its start to one past it. A reference would not
  // do, because noise_init refills the same object.
  const std::vector<char> first(reinterpret_cast<const char*>(&noise_tables()),
                                reinterpret_cast<const char*>(&noise_tables() + 1));
  // The next draw shows where the generator stands: if it matches after a second run from the same
  // seed, both runs took equally many draws.
  const int next_after_first = core::demo_rand();
  core::demo_srand(777);
  noise_init();
  EXPECT_EQ(std::memcmp(first.data(), &noise_tables(), first.size()), 0);
  EXPECT_EQ(core::demo_rand(), next_after_first);
  // Six draws per entry and one per shuffle step, nothing else.
  core::demo_srand(777);
  // For a table of 256 entries this is 6 x 256 + 255 = 1791 draws, as a shuffle needs one step
  // fewer than it has entries.
  for (int i = 0; i < 6 * kNoiseTableSize + kNoiseTableSize - 1; ++i) core::demo_rand();
  EXPECT_EQ(core::demo_rand(), next_after_first);
  // Calling it again, from wherever the generator stands, draws new tables.
  noise_init();
  EXPECT_NE(std::memcmp(first.data(), &noise_tables(), first.size()), 0);
  noise_reset();
}

TEST(NoiseTables, DrawTheDiscardedValueThenTwoThenThreeComponentsPerEntry) {
  core::demo_srand(4242);
  std::vector<float> draws;
  // Maps a draw to [-1, 1) in steps of 1/4096: a remainder of 0 gives -1, 6144 gives 0.5 and 8191
  // gives 4095/4096.
  for (int i = 0; i < 6 * 3; ++i) draws.push_back(float(core::demo_rand() % 8192 - 4096) / 4096);
  core::demo_srand(4242);
  noise_init();
  const NoiseTables& t = noise_tables();
  for (int i = 0; i < 3; ++i) {
    // Entry i starts at draw 6i: d[0] is the discarded one, d[1] and d[2] make the plane vector,
    // d[3] to d[5] the space vector.
    const float* d = &draws[size_t(i) * 6];
    const float length = std::sqrt(d[1] * d[1] + d[2] * d[2]);
    EXPECT_FLOAT_EQ(t.gradient2[i][0], d[1] / length) << i;
    EXPECT_FLOAT_EQ(t.gradient2[i][1], d[2] / length) << i;
    // The space vector is divided by its squared length, not its length, so it does not become a
    // unit vector: (0, 0.5, 0.5) has 0.5 and is stored as (0, 1, 1).
    const float squared = d[3] * d[3] + d[4] * d[4] + d[5] * d[5];
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.gradient3[i][k], d[3 + k] / squared) << i;
  }
  noise_reset();
}

TEST_F(Noise, TablesHoldAPermutationUnitDirectionsAndInverseSquaredVectorsWithTheirCopies) {
  const NoiseTables& t = noise_tables();
  std::vector<int> seen(kNoiseTableSize, 0);
  for (int i = 0; i < kNoiseTableSize; ++i) {
    ASSERT_GE(t.permutation[i], 0);
    ASSERT_LT(t.permutation[i], kNoiseTableSize);
    ++seen[size_t(t.permutation[i])];
  }
  // As many values seen exactly once as there are slots means that none is missing and none occurs
  // twice.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kNoiseTableSize);
  int shuffled = 0;
  for (int i = 0; i < kNoiseTableSize; ++i) shuffled += t.permutation[i] != i;
  // An unshuffled table would give 0 here, while a random shuffle leaves only about one entry in
  // its place.
  EXPECT_GT(shuffled, kNoiseTableSize / 2);

  for (int i = 0; i < kNoiseTableSize; ++i) {
    const float* g2 = t.gradient2[i];
    EXPECT_NEAR(g2[0] * g2[0] + g2[1] * g2[1], 1.0f, 1e-5f) << i;
    // v = g / |g|^2 gives back the drawn vector: components k / 4096 with k in [-4096, 4095]
    // (a vector drawn as (0.5, 0, 0) is stored as (2, 0, 0)).
    const float* g3 = t.gradient3[i];
    const float squared = g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2];
    for (int k = 0; k < 3; ++k) {
      const float drawn = g3[k] / squared * 4096;
      // The float error grows with the component, so the tolerance does too: 0.02 up to 64, then
      // in proportion, such as 0.2 at 640.
      EXPECT_NEAR(drawn, std::round(drawn), 0.02f * std::max(1.0f, std::fabs(drawn) / 64)) << i;
      EXPECT_GE(std::round(drawn), -4096) << i;
      EXPECT_LE(std::round(drawn), 4095) << i;
    }
  }
  // The copies let a lookup add a cell coordinate to a table value without wrapping the sum. They
  // run two entries past a full second table, so the last two repeat entries 0 and 1 once more.
  for (int i = 0; i < kNoiseTableSize + 2; ++i) {
    const int copy = kNoiseTableSize + i;
    EXPECT_EQ(t.permutation[copy], t.permutation[i]);
    EXPECT_EQ(std::memcmp(t.gradient2[copy], t.gradient2[i], sizeof t.gradient2[i]), 0);
    EXPECT_EQ(std::memcmp(t.gradient3[copy], t.gradient3[i], sizeof t.gradient3[i]), 0);
  }
}

// On a lattice point the offset to that corner is zero and the weights of the other corners are
// zero, so nothing remains. The points include negative ones and ones beyond a period.
TEST_F(Noise, IsZeroAtEveryLatticePoint) {
  const float lattice[][3] = {
      {0, 0, 0}, {1, 2, 3}, {-7, 255, 256}, {4000, -4000, 17}, {-1, -1, -1}};
  for (const auto& p : lattice) {
    EXPECT_EQ(noise2(p[0], p[1]), 0.0f) << p[0] << "," << p[1];
    EXPECT_EQ(noise3(p[0], p[1], p[2]), 0.0f) << p[0] << "," << p[1] << "," << p[2];
  }
  // ... and not between them.
  int nonzero = 0;
  for (const auto& p : kPoints) nonzero += noise2(p[0], p[1]) != 0 && noise3(p[0], p[1], p[2]) != 0;
  EXPECT_EQ(nonzero, int(std::size(kPoints)));
}

TEST_F(Noise, RepeatsEvery256UnitsOnEachAxis) {
  for (const auto& p : kPoints) {
    const float x = p[0], y = p[1], z = p[2];
    EXPECT_FLOAT_EQ(noise2(x + 256, y), noise2(x, y)) << x;
    EXPECT_FLOAT_EQ(noise2(x, y - 256), noise2(x, y)) << y;
    EXPECT_FLOAT_EQ(noise3(x + 256, y, z), noise3(x, y, z)) << x;
    EXPECT_FLOAT_EQ(noise3(x, y + 512, z), noise3(x, y, z)) << y;
    EXPECT_FLOAT_EQ(noise3(x, y, z - 256), noise3(x, y, z)) << z;
  }
}

// In the middle of a cell every s-curve weight is one half: the noise is the mean of the corner
// gradients' dot products with the offsets to the point, looked up as the lattice says.
TEST_F(Noise, AtACellCentreIsTheMeanOfTheCornerDotProducts) {
  const NoiseTables& t = noise_tables();
  // Cell (3, 5, 1): the coordinate plus 4096 is a multiple of 256 away, so the corners are 3, 4 ...
  const int bx = 3, by = 5, bz = 1;
  // Corner (a, c) is found as permutation[permutation[bx + a] + by + c]. That index picks the 2D
  // gradient, and adding bz + e to it picks the 3D one.
  const int i = t.permutation[bx], j = t.permutation[bx + 1];
  const int b[2][2] = {{t.permutation[i + by], t.permutation[i + by + 1]},
                       {t.permutation[j + by], t.permutation[j + by + 1]}};
  float sum2 = 0, sum3 = 0;
  for (int a = 0; a < 2; ++a) {
    for (int c = 0; c < 2; ++c) {
      // The offset runs from the corner to the centre: 0.5 from the near corner, -0.5 from the far
      // one.
      const float rx = a ? -0.5f : 0.5f, ry = c ? -0.5f : 0.5f;
      const float* g2 = t.gradient2[b[a][c]];
      sum2 += rx * g2[0] + ry * g2[1];
      for (int e = 0; e < 2; ++e) {
        const float rz = e ? -0.5f : 0.5f;
        const float* g3 = t.gradient3[b[a][c] + bz + e];
        sum3 += rx * g3[0] + ry * g3[1] + rz * g3[2];
      }
    }
  }
  EXPECT_NEAR(noise2(bx + 0.5f, by + 0.5f), sum2 / 4, 1e-6f);
  EXPECT_NEAR(noise3(bx + 0.5f, by + 0.5f, bz + 0.5f), sum3 / 8, 1e-5f);
}

TEST_F(Noise, TileableFormsWrapWithoutASeam) {
  const float periods[][3] = {{10.24f, 5.12f, 5.12f}, {64, 64, 64}, {3, 7, 2}};
  // 2.5 lies beyond the period 2 of the last row, so opposite faces must agree there too, not just
  // inside the tile.
  const float along[] = {0.0f, 0.3f, 1.75f, 2.5f};
  for (const auto& wh : periods) {
    const float w = wh[0], h = wh[1], d = wh[2];
    for (float a : along) {
      for (float b : along) {
        EXPECT_FLOAT_EQ(tile_noise2(0, a, w, h), tile_noise2(w, a, w, h)) << w << " " << a;
        EXPECT_FLOAT_EQ(tile_noise2(a, 0, w, h), tile_noise2(a, h, w, h)) << h << " " << a;
        EXPECT_FLOAT_EQ(tile_noise3(0, a, b, w, h, d), tile_noise3(w, a, b, w, h, d));
        EXPECT_FLOAT_EQ(tile_noise3(a, 0, b, w, h, d), tile_noise3(a, h, b, w, h, d));
        EXPECT_FLOAT_EQ(tile_noise3(a, b, 0, w, h, d), tile_noise3(a, b, d, w, h, d));
      }
    }
  }
  // Inside the tile it is a real blend, not a constant.
  EXPECT_NE(tile_noise2(1.5f, 2.25f, 10.24f, 5.12f), tile_noise2(4.5f, 1.25f, 10.24f, 5.12f));
}

TEST_F(Noise, TurbulenceSumsOctavesFromTheFrequencyDownWhileAtLeastOne) {
  struct Case {
    float frequency;
    std::vector<float> octaves;
  };
  // Halving stops before the frequency drops below one: 3 gives 3 and 1.5, as 0.75 is too low. The
  // first octave counts even when it is below one itself, as 0.5 shows.
  const Case cases[] = {
      {16, {16, 8, 4, 2, 1}}, {1, {1}}, {0.5f, {0.5f}}, {3, {3, 1.5f}}, {2, {2, 1}},
  };
  const float x = 1.3f, y = 2.7f, z = 0.9f, w = 10.24f, h = 5.12f, d = 5.12f;
  for (const Case& c : cases) {
    float sum2 = 0, sum3 = 0;
    for (float f : c.octaves) {
      // The periods are scaled along with the coordinates, so each octave still wraps at the edges
      // of the same tile. Dividing by f makes the finer octaves weaker.
      sum2 += tile_noise2(f * x, f * y, f * w, f * h) / f;
      sum3 += tile_noise3(f * x, f * y, f * z, f * w, f * h, f * d) / f;
    }
    EXPECT_FLOAT_EQ(turbulence2(x, y, w, h, c.frequency), sum2) << c.frequency;
    EXPECT_FLOAT_EQ(turbulence3(x, y, z, w, h, d, c.frequency), sum3) << c.frequency;
  }
}

}  // namespace
}  // namespace zarvo::procedural
