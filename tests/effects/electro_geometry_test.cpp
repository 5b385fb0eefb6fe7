// The electro effects as plain code: the complex functions against the standard library, the
// surfaces and ribbons at known times and ranges, their edge cases, the triangle lists' counts
// and windings, and the fourteen binding rows.
#include "effects/electro/electro_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <vector>

#include "content/envelope.h"
#include "core/demo_random.h"
#include "effects/binding_table.h"
#include "effects/effect_family.h"
#include "effects/electro/complex.h"

namespace zarvo::effects::electro {
namespace {

using content::EffectInstance;
using cd = std::complex<double>;

constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f, kHalfPi = 1.5707964f;

// Close to `want` relative to its size (single precision against double).
void expect_near(const Complex& got, cd want, double tolerance = 2e-6) {
  const double scale = std::max(1.0, std::abs(want));
  EXPECT_NEAR(got.re, want.real(), tolerance * scale);
  EXPECT_NEAR(got.im, want.imag(), tolerance * scale);
}

TEST(ElectroComplex, FunctionsAgreeWithTheStandardLibrary) {
  const Complex points[] = {{0, 0},     {0.5f, -0.3f}, {1, 2},       {-2.5f, 0.7f},
                            {3, -1.5f}, {-1, -1},      {0.2f, 4.5f}, {12.566371f, 1}};
  for (const Complex& z : points) {
    SCOPED_TRACE(testing::Message() << "z = " << z.re << " + " << z.im << "i");
    const cd w(z.re, z.im);
    expect_near(complex_exp(z), std::exp(w));
    expect_near(complex_sin(z), std::sin(w));
    expect_near(complex_cos(z), std::cos(w));
    if (std::abs(std::cos(w)) > 0.1) expect_near(complex_tan(z), std::tan(w), 1e-5);
    // Exactly the quotients of the sine and cosine, as the surfaces are defined.
    Complex tan = complex_sin(z), cot = complex_cos(z);
    complex_div(tan, complex_cos(z));
    complex_div(cot, complex_sin(z));
    const Complex t = complex_tan(z), c = complex_cot(z);
    EXPECT_EQ(std::memcmp(&tan, &t, sizeof t), 0);
    EXPECT_EQ(std::memcmp(&cot, &c, sizeof c), 0);
    const Complex b{0.75f, -1.25f};
    Complex q = z, s = z, d = z;
    complex_div(q, b);
    complex_add(s, b);
    complex_sub(d, b);
    expect_near(q, w / cd(b.re, b.im));
    expect_near(s, w + cd(b.re, b.im));
    expect_near(d, w - cd(b.re, b.im));
  }
  // The poles: cot 0 and division by zero give non-finite values, stored as computed.
  EXPECT_FALSE(std::isfinite(complex_cot({0, 0}).re));
}

EffectInstance surface_slot(float u0, float du, float v0, float dv, int32_t reverse = 0) {
  EffectInstance slot;
  slot.param[7].set_int(reverse);
  slot.param[20].set_float(u0);
  slot.param[21].set_float(du);
  slot.param[22].set_float(v0);
  slot.param[23].set_float(dv);
  return slot;
}

// The five complex surfaces at their items' ranges, against the standard library: x and z are
// the function's value, y is 0.3 sin(20T + v) cos(20T + u). "ElectroSin" draws the cosine and
// "ElectroCos" the sine, so a swap of either shows here.
TEST(ElectroSurfaces, ComplexSurfacesShowTheirFunctionOverTheItemsRanges) {
  struct Case {
    const char* item;
    ElectroRoutine routine;
    float u0, du, v0, dv;
    cd (*f)(double u, double v, double T);
  };
  const Case cases[] = {
      {"ElectroExp", grid_exp, -kPi, kTwoPi, -kHalfPi, kPi,
       [](double u, double v, double T) { return std::exp(cd(v, u + T)); }},
      {"ElectroSin", grid_cos, 0, 2, 0, 12.566371f,
       [](double u, double v, double T) { return std::cos(cd(10 * T + v, u)); }},
      {"ElectroCos", grid_sin, 0, 2, 0, 12.566371f,
       [](double u, double v, double T) { return std::sin(cd(10 * T + v, u)); }},
      {"ElectroTan", grid_tan, -kPi, kTwoPi, 0.2f, 2,
       [](double u, double v, double T) { return std::tan(cd(u + T, v)); }},
      {"ElectroCot", grid_cot, -kPi, kTwoPi, -1, 2,
       [](double u, double v, double T) { return 1.0 / std::tan(cd(u + T, v)); }},
  };
  for (const Case& c : cases) {
    for (int32_t time_ms : {0, 1700}) {
      SCOPED_TRACE(testing::Message() << c.item << " at " << time_ms << " ms");
      const EffectInstance slot = surface_slot(c.u0, c.du, c.v0, c.dv);
      const ElectroVertex* out = c.routine(slot, time_ms, nullptr);
      const double T = time_ms * 0.001 * 0.2;
      int checked = 0;
      for (int row = 0; row < kGridSide; ++row) {
        for (int col = 0; col < kGridSide; ++col) {
          const double u = c.u0 + c.du * row / 39.0, v = c.v0 + c.dv * col / 39.0;
          const cd want = c.f(u, v, T);
          // Near a pole the value is too steep for a comparison across precisions.
          if (std::abs(want) > 20) continue;
          const ElectroVertex& p = out[row * kGridSide + col];
          const double scale = std::max(1.0, std::abs(want));
          ASSERT_NEAR(p.position[0], want.real(), 2e-4 * scale * scale) << row << "," << col;
          ASSERT_NEAR(p.position[2], want.imag(), 2e-4 * scale * scale) << row << "," << col;
          ASSERT_NEAR(p.position[1], 0.3 * std::sin(20 * T + v) * std::cos(20 * T + u), 1e-4);
          ++checked;
        }
      }
      EXPECT_GT(checked, kGridVertices * 9 / 10);
    }
  }
}

TEST(ElectroSurfaces, BlobIsTheExactUnitSphereAtTimeZeroAndRipplesLater) {
  const EffectInstance slot = surface_slot(-kPi, kTwoPi, -kHalfPi, kPi);
  const ElectroVertex* out = grid_blob(slot, 0, nullptr);
  for (int i = 0; i < kGridVertices; ++i) {
    const ElectroVertex& p = out[i];
    const float r = std::hypot(p.position[0], p.position[1], p.position[2]);
    ASSERT_NEAR(r, 1, 1e-6) << i;
    // Turbulence t is -|b| and r is 0 at time 0.
    ASSERT_FLOAT_EQ(p.turbulence_coord[1], -std::fabs(p.glow_coord[0])) << i;
    ASSERT_EQ(p.turbulence_coord[2], 0) << i;
    // Glow band across v: (b, 0.4 a).
    ASSERT_FLOAT_EQ(p.glow_coord[1], 0.4f * p.turbulence_coord[0]) << i;
  }
  // Later the radius ripples by up to w / 2, w = sin 4T.
  out = grid_blob(slot, 2000, nullptr);
  const float w = std::sin(4 * 0.4f);
  float lo = 2, hi = 0;
  for (int i = 0; i < kGridVertices; ++i) {
    const float r = std::hypot(out[i].position[0], out[i].position[1], out[i].position[2]);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_LT(lo, 1 - 0.4f * w);
  EXPECT_GT(hi, 1 + 0.4f * w);
  EXPECT_LE(hi, 1 + 0.5f * w + 1e-5f);
}

TEST(ElectroSurfaces, RingHasItsRadiusAndHeightPerRow) {
  // At time 0 forward, w = 0: rho = 1 + 0.5 cos(1.5 u), height 0.5 sin 4u.
  const EffectInstance slot = surface_slot(0, kTwoPi, -1, 3);
  const ElectroVertex* out = grid_ring(slot, 0, nullptr);
  for (int row = 0; row < kGridSide; ++row) {
    const double u = kTwoPi * row / 39.0;
    for (int col = 0; col < kGridSide; ++col) {
      const ElectroVertex& p = out[row * kGridSide + col];
      ASSERT_NEAR(std::hypot(p.position[0], p.position[2]), 1 + 0.5 * std::cos(1.5 * u), 1e-5);
      ASSERT_NEAR(p.position[1], 0.5 * std::sin(4 * u), 1e-5);
      // The angle is u + v.
      const double v = -1 + 3.0 * col / 39.0;
      ASSERT_NEAR(std::remainder(std::atan2(p.position[2], p.position[0]) - (u + v), 2 * M_PI), 0,
                  1e-4);
    }
  }
}

// Every routine walks its ranges end to end: row 0 at u0 and row 39 at u0 + du (a = -1 to 1),
// column 0 at v0 and column 39 at v0 + dv (b = -1 to 1), up to the repeated addition's error.
TEST(ElectroSurfaces, RowsAndColumnsSpanTheRangesEndToEnd) {
  struct Case {
    ElectroRoutine routine;
    float u0, du, v0, dv;
    bool band_across_v;
  };
  const Case cases[] = {
      {grid_blob, -kPi, kTwoPi, -kHalfPi, kPi, true},
      {grid_exp, -kPi, kTwoPi, -kHalfPi, kPi, true},
      {grid_cos, 0, 2, 0, 12.566371f, false},
      {grid_sin, 0, 2, 0, 12.566371f, false},
      {grid_tan, -kPi, kTwoPi, 0.2f, kHalfPi, false},
      {grid_cot, -kPi, kTwoPi, -1, 2, false},
      {grid_ring, 0, kTwoPi, -1, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "u0 " << c.u0 << " v0 " << c.v0);
    const ElectroVertex* out = c.routine(surface_slot(c.u0, c.du, c.v0, c.dv), 900, nullptr);
    auto a = [&](int i) { return out[i].turbulence_coord[0]; };
    auto b = [&](int i) { return c.band_across_v ? out[i].glow_coord[0] : out[i].glow_coord[1]; };
    EXPECT_EQ(a(0), -1);
    EXPECT_NEAR(a(39 * kGridSide), 1, 1e-5);
    EXPECT_EQ(b(0), -1);
    EXPECT_NEAR(b(39), 1, 1e-5);
    // The other glow coordinate is 0.4 a; the turbulence drifts with T x 0.8 x 1.82.
    const float T = 0.9f * 0.2f;
    for (int i : {0, 39, 820, 1599}) {
      const float other = c.band_across_v ? out[i].glow_coord[1] : out[i].glow_coord[0];
      EXPECT_FLOAT_EQ(other, 0.4f * a(i));
      const float t_scale = c.routine == grid_ring ? 0.5f / 0.2f : 1;
      EXPECT_NEAR(out[i].turbulence_coord[1], T * t_scale * 0.8f * 1.82f - std::fabs(b(i)), 1e-6);
      EXPECT_NEAR(out[i].turbulence_coord[2], T * t_scale * 0.8f, 1e-6);
    }
  }
}

// Reversed, the pattern runs backwards at a third of a second per second: R = 1 at t shows what
// R = 0 shows at -5/3 t. The blob and the ring freeze their ripple at 0.2 instead.
TEST(ElectroSurfaces, ReversedSlotRunsBackwardsAtAThird) {
  for (ElectroRoutine routine : {grid_exp, grid_cos, grid_tan}) {
    std::vector<ElectroVertex> backward(kGridVertices);
    const ElectroVertex* out = routine(surface_slot(-kPi, kTwoPi, 0.2f, 2, 1), 3000, nullptr);
    std::memcpy(backward.data(), out, sizeof(ElectroVertex) * kGridVertices);
    out = routine(surface_slot(-kPi, kTwoPi, 0.2f, 2, 0), -5000, nullptr);
    for (int i = 0; i < kGridVertices; ++i) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_NEAR(backward[size_t(i)].position[k], out[i].position[k],
                    5e-5f * std::max(1.f, std::fabs(out[i].position[k])))
            << i;
        ASSERT_NEAR(backward[size_t(i)].turbulence_coord[k], out[i].turbulence_coord[k], 1e-5f);
      }
    }
  }
  // A reversed blob ripples by the fixed w = 0.2 whatever the time.
  const EffectInstance reversed = surface_slot(-kPi, kTwoPi, -kHalfPi, kPi, 1);
  const ElectroVertex* out = grid_blob(reversed, 0, nullptr);
  float hi = 0;
  for (int i = 0; i < kGridVertices; ++i) {
    hi = std::max(hi, std::hypot(out[i].position[0], out[i].position[1], out[i].position[2]));
  }
  EXPECT_NEAR(hi, 1.1f, 0.01f);
}

TEST(ElectroSurfaces, SameTimeGivesTheSameArrayInTheRoutinesOwnStorage) {
  const EffectInstance slot = surface_slot(-kPi, kTwoPi, -1, 2);
  const ElectroVertex* first = grid_cot(slot, 1234, nullptr);
  std::vector<ElectroVertex> copy(first, first + kGridVertices);
  grid_cot(slot, 99, nullptr);
  const ElectroVertex* again = grid_cot(slot, 1234, nullptr);
  EXPECT_EQ(again, first);  // one array per routine, shared
  EXPECT_EQ(std::memcmp(copy.data(), again, sizeof(ElectroVertex) * kGridVertices), 0);
  EXPECT_NE(grid_tan(slot, 1234, nullptr), first);
}

// ---- ribbons ----

// x(t) = t seconds, linear on both sides; y and z stay 0.
content::Envelope line_x() {
  content::Envelope e;
  e.key_count = 2;
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_LINEAR;
  e.keys = std::make_shared<content::EnvelopeKey[]>(2);
  for (int i = 0; i < 2; ++i) {
    e.keys[i].time = float(i);
    e.keys[i].value = float(i);
    e.keys[i].shape = content::SHAPE_LINEAR;
  }
  e.keys[0].next = &e.keys[1];
  e.keys[1].prev = &e.keys[0];
  return e;
}

EffectInstance ribbon_slot(float start, float span, int32_t reverse = 0) {
  EffectInstance slot;
  slot.param[7].set_int(reverse);
  slot.param[20].set_float(start);
  slot.param[21].set_float(span);
  slot.channels[0] = line_x();
  return slot;
}

float distance(const float* a, const float* b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(ElectroRibbon, FollowsThePathNarrowingToNothingAtTheFirstSample) {
  const EffectInstance slot = ribbon_slot(-1, 2);
  const int32_t time_ms = 1400;  // T = 1.4 x 0.71428573 = 1
  const ElectroVertex* out = ribbon_path(slot, time_ms, nullptr);
  const float T = 1.4f * 0.71428573f;
  // With no camera V = (0, 1, 1) unnormalised; the tangent is (1, 0, 0), so |Tn x V| = sqrt 2.
  struct Width {
    int k;
    float w;
  };
  const Width widths[] = {{0, 0},   {1, 1 / 9.f}, {5, 5 / 9.f}, {9, 1},         {10, 1},
                          {100, 1}, {180, 1},     {181, 1},     {185, 5 / 9.f}, {189, 1 / 9.f}};
  for (const Width& c : widths) {
    SCOPED_TRACE(c.k);
    const ElectroVertex* v = &out[c.k * 3];
    // The centre is on the path, turned to (-x, y, -z).
    const float s = -1 + 2 * c.k / 189.f + T;
    EXPECT_NEAR(v[1].position[0], -s, 1e-4);
    EXPECT_EQ(v[1].position[1], 0);
    EXPECT_NEAR(distance(v[2].position, v[1].position), c.w * std::sqrt(2.f), 1e-5);
    EXPECT_NEAR(distance(v[0].position, v[1].position), c.w * std::sqrt(2.f), 1e-5);
    // Left and right on either side of the centre, across the path.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[0].position[i] + v[2].position[i], 2 * v[1].position[i], 1e-5);
    }
    EXPECT_NEAR(v[2].position[0], v[1].position[0], 1e-5);
    // Coordinates shared by the three, and the band across them.
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(v[i].turbulence_coord[0], c.k * 0.01058201f - 1);
      EXPECT_NEAR(v[i].turbulence_coord[2], T * 0.8f, 1e-6);
      EXPECT_FLOAT_EQ(v[i].glow_coord[1], c.k * 0.0042328043f - 1);
    }
    EXPECT_NEAR(v[1].turbulence_coord[1], T * 0.8f * 1.82f, 1e-6);
    EXPECT_NEAR(v[0].turbulence_coord[1], T * 0.8f * 1.82f - 1.1f, 1e-6);
    EXPECT_EQ(v[2].turbulence_coord[1], v[0].turbulence_coord[1]);
    EXPECT_FLOAT_EQ(v[0].glow_coord[0], -1.1f);
    EXPECT_EQ(v[1].glow_coord[0], 0);
    EXPECT_FLOAT_EQ(v[2].glow_coord[0], 1.1f);
  }
  // The first sample's three vertices coincide.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[0].position[i], out[1].position[i]);
    EXPECT_EQ(out[2].position[i], out[1].position[i]);
  }
}

TEST(ElectroRibbon, FacesTheCameraAndReseedsTheRandomGenerator) {
  const EffectInstance slot = ribbon_slot(0.1f, 3);
  const float camera[3] = {2, 3, -4};
  core::demo_srand(77);
  const ElectroVertex* out = ribbon_path(slot, 500, camera);
  const int after = core::demo_rand();
  core::demo_srand(0);
  EXPECT_EQ(after, core::demo_rand());
  for (int k : {20, 90, 150}) {
    const float* c = out[k * 3 + 1].position;
    const float* r = out[k * 3 + 2].position;
    const float side[3] = {r[0] - c[0], r[1] - c[1], r[2] - c[2]};
    // V = normalise(P.x + c.x, P.y - c.y, P.z + c.z): the side is across it and the path.
    const float view[3] = {c[0] + camera[0], c[1] - camera[1], c[2] + camera[2]};
    const float len = std::hypot(view[0], view[1], view[2]);
    EXPECT_NEAR((side[0] * view[0] + side[1] * view[1] + side[2] * view[2]) / len, 0, 1e-5);
    // The tangent is (1, 0, 0): the side has no x part, and its length (width 1) is the part of
    // the unit view direction across the path.
    EXPECT_NEAR(side[0], 0, 1e-6);
    EXPECT_NEAR(std::hypot(side[0], side[1], side[2]), std::hypot(view[1], view[2]) / len, 1e-5);
  }
}

TEST(ElectroRibbon, ReversedRunsBackAndAStillNullGivesNoWidthNotNaN) {
  // Reversed, T = -0.71428573 s per second: at 1400 ms the centre of sample 0 is at x = -1 - 1.
  const ElectroVertex* out = ribbon_path(ribbon_slot(-1, 2, 1), 1400, nullptr);
  EXPECT_NEAR(out[1].position[0], 2, 1e-5);
  EXPECT_NEAR(out[1].turbulence_coord[2], -0.8f, 1e-6);
  // A null without motion has no tangent: every vertex sits on its position.
  EffectInstance still = ribbon_slot(-1, 2);
  still.channels[0] = content::Envelope{};
  out = ribbon_path(still, 1400, nullptr);
  for (int i = 0; i < kRibbonVertices; ++i) {
    for (float p : out[i].position) ASSERT_EQ(p, 0) << i;
  }
}

// ---- triangle lists ----

// Twice the signed area of a triangle in a plane of (column, row) indices.
int winding(int a, int b, int c, int per_row) {
  const int ax = a % per_row, ay = a / per_row, bx = b % per_row, by = b / per_row;
  const int cx = c % per_row, cy = c / per_row;
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

TEST(ElectroIndices, GridCoversEveryQuadWithOneWindingAndTheCotangentLeavesItsPoleBand) {
  for (bool gap : {false, true}) {
    SCOPED_TRACE(gap ? "with the pole gap" : "whole");
    std::vector<uint16_t> idx(kGridIndices);
    grid_indices(std::span<uint16_t, kGridIndices>(idx), gap);
    ASSERT_EQ(idx.size(), 9126u);
    std::vector<int> covered(kGridVertices, 0);  // by the quad's first vertex, twice per quad
    int degenerate = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
      const int a = idx[t], b = idx[t + 1], c = idx[t + 2];
      ASSERT_LT(std::max({a, b, c}), kGridVertices);
      if (a == b && b == c) {
        EXPECT_EQ(a % kGridSide, 0);  // the row's first vertex
        ++degenerate;
        continue;
      }
      // Counter-clockwise in (column, row) space: all triangles alike, each half a quad.
      ASSERT_EQ(winding(a, b, c, kGridSide), 1) << t;
      covered[size_t(std::min({a, b, c}))]++;
    }
    EXPECT_EQ(degenerate, gap ? 39 * 4 * 2 : 0);
    for (int j = 0; j < kGridSide - 1; ++j) {
      for (int k = 0; k < kGridSide - 1; ++k) {
        const bool left_out = gap && k >= 18 && k <= 21;
        EXPECT_EQ(covered[size_t(j * kGridSide + k)], left_out ? 0 : 2) << j << "," << k;
      }
    }
  }
}

// On the unit sphere the grid's one winding means one facing: every triangle's normal points
// outwards (or every one inwards), so the surface is not patched with flipped faces.
TEST(ElectroIndices, GridTrianglesOfTheSphereAllFaceTheSameSide) {
  std::vector<uint16_t> idx(kGridIndices);
  grid_indices(std::span<uint16_t, kGridIndices>(idx), false);
  const ElectroVertex* out = grid_blob(surface_slot(-kPi, kTwoPi, -kHalfPi, kPi), 0, nullptr);
  int outward = 0, inward = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    const float* p = out[idx[t]].position;
    const float* q = out[idx[t + 1]].position;
    const float* r = out[idx[t + 2]].position;
    const float e1[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const float e2[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    const float d =
        n[0] * (p[0] + q[0] + r[0]) + n[1] * (p[1] + q[1] + r[1]) + n[2] * (p[2] + q[2] + r[2]);
    if (std::hypot(n[0], n[1], n[2]) < 1e-6f) continue;  // at the poles rows meet in a point
    (d > 0 ? outward : inward)++;
  }
  EXPECT_GT(outward + inward, 2 * 39 * 37);
  EXPECT_TRUE(outward == 0 || inward == 0) << outward << " outward, " << inward << " inward";
}

TEST(ElectroIndices, RibbonJoinsNeighbouringSamplesWithOneWinding) {
  std::vector<uint16_t> idx(kRibbonIndices);
  ribbon_indices(std::span<uint16_t, kRibbonIndices>(idx));
  ASSERT_EQ(idx.size(), 2268u);
  std::vector<int> halves(kRibbonVertices, 0);
  for (size_t t = 0; t < idx.size(); t += 3) {
    const int a = idx[t], b = idx[t + 1], c = idx[t + 2];
    ASSERT_LT(std::max({a, b, c}), kRibbonVertices);
    // In (lane, sample) space, lanes 0 left, 1 centre, 2 right.
    ASSERT_EQ(winding(a, b, c, 3), 1) << t;
    halves[size_t(std::min({a, b, c}))]++;
  }
  for (int h = 0; h < kRibbonSamples - 1; ++h) {
    EXPECT_EQ(halves[size_t(3 * h)], 2);
    EXPECT_EQ(halves[size_t(3 * h + 1)], 2);
    EXPECT_EQ(halves[size_t(3 * h + 2)], 0);
  }
}

// ---- the binding rows ----

TEST(ElectroRows, FourteenRowsWithTheirRoutinesAndParameterWords) {
  struct Case {
    const char* name;
    ElectroRoutine routine;
    int32_t reverse, grey;
    float glow[4];
    float range[4];  // surfaces: u0, du, v0, dv; ribbons: start, span
  };
  const float pi = 3.1415927f, two_pi = 6.2831855f, half_pi = 1.5707964f;
  const Case cases[] = {
      {"ElectroBlob", grid_blob, 0, 0, {0.3f, 0.27f, -1, 4}, {-pi, two_pi, -half_pi, pi}},
      {"ElectroBlobWiekszy", grid_blob, 1, 0, {0.28f, 0.18f, -1, 2}, {-pi, two_pi, -half_pi, pi}},
      {"ElectroBlobWiekszy2", grid_blob, 0, 0, {0.28f, 0.18f, -1, 2}, {-pi, two_pi, -half_pi, pi}},
      {"ElectroExp", grid_exp, 0, 0, {0.79f, 0.52f, -1, 4}, {-pi, two_pi, -half_pi, pi}},
      {"ElectroSin", grid_cos, 0, 0, {0.79f, 0.52f, -1, 4}, {0, 2, 0, 12.566371f}},
      {"ElectroCos", grid_sin, 0, 0, {0.79f, 0.52f, -1, 4}, {0, 2, 0, 12.566371f}},
      {"ElectroTan", grid_tan, 0, 0, {0.79f, 0.52f, -1, 4}, {-pi, two_pi, 0.2f, 2}},
      {"ElectroTan2", grid_tan, 0, 0, {0.79f, 0.52f, -1, 4}, {-pi, two_pi, 0.2f, half_pi}},
      {"ElectroCot", grid_cot, 0, 0, {0.79f, 0.52f, -1, 4}, {-pi, two_pi, -1, 2}},
      {"ElectroBlobThorus", grid_ring, 0, 0, {0.65f, 0.2f, -2, 3}, {0, two_pi, -1, 3}},
      {"ElectroCurve", ribbon_path, 0, 0, {0.88f, 0.32f, -1, 2}, {-1, 2, 0, 0}},
      {"ElectroCurveGray", ribbon_path, 1, 0, {0.38f, 0.28f, -1, 2}, {-10, 10, 0, 0}},
      {"ElectroCurveGray2", ribbon_path, 0, 1, {0.38f, 0.68f, -1, 2}, {-1, 5, 0, 0}},
      {"ElectroCurveGray3", ribbon_path, 0, 1, {0.48f, 0.88f, -1, 2}, {0.1f, 3, 0, 0}},
  };
  const BindingRow* surface = binding_row_find("ElectroBlob");
  const BindingRow* ribbon = binding_row_find("ElectroCurve");
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(ribbon, nullptr);
  EXPECT_NE(surface->family, ribbon->family);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BindingRow* row = binding_row_find(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->family, c.routine == ribbon_path ? ribbon->family : surface->family);
    EffectInstance slot;
    binding_row_apply(*row, slot);
    EXPECT_EQ(slot.kind, content::EFFECT_IN_OBJECT_PASS);
    EXPECT_EQ(effect_variant_of<std::remove_pointer_t<ElectroRoutine>>(slot), c.routine);
    EXPECT_STREQ(slot.file_name, "");
    for (int i = 0; i < content::kEffectParams; ++i) {
      SCOPED_TRACE(i);
      if (i == 7) {
        EXPECT_EQ(slot.param[i].as_int(), c.reverse);
      } else if (i == 8) {
        EXPECT_EQ(slot.param[i].as_int(), c.grey);
      } else if (i >= 16 && i <= 19) {
        EXPECT_EQ(slot.param[i].as_float(), c.glow[i - 16]);
      } else if (i >= 20 && i <= 23) {
        EXPECT_EQ(slot.param[i].as_float(), c.range[i - 20]);
      } else {
        EXPECT_EQ(slot.param[i].bits, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace zarvo::effects::electro
