// The light blob's surface: the B-spline basis tables, a net of equal values giving a sphere
// with outward normals and front-facing triangles, the collapse to the centre, the noise columns
// that the rings read and their scrolling, and the stretched noise bytes.
#include "effects/blobs/blob_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace zarvo::effects {
namespace {

float length(const float v[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
float dot(const float a[3], const float b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

struct Surface {
  float values[kBlobPathNulls] = {};
  BlobNoise noise{};
  BlobVertices vertices{};

  const BlobVertex& at(int ring, int b) const {
    return vertices[static_cast<size_t>(kBlobRingVertices * ring + b)];
  }
  float radius(int ring, int b) const { return length(at(ring, b).position); }
};

TEST(BlobSurface, TheBasisIsTheUniformCubicBSpline) {
  // At the knots: 0, 1/6, 2/3, 1/6; the four pieces sum to 1 everywhere; continuous at joins.
  EXPECT_FLOAT_EQ(blob_basis(0), 0);
  EXPECT_NEAR(blob_basis(1), 1.0f / 6, 1e-6f);
  EXPECT_NEAR(blob_basis(2), 2.0f / 3, 1e-6f);
  EXPECT_NEAR(blob_basis(3), 1.0f / 6, 1e-6f);
  EXPECT_NEAR(blob_basis(0.5f), 1.0f / 48, 1e-4f);
  EXPECT_NEAR(blob_basis(1.5f), 23.0f / 48, 1e-4f);
  for (float s : {0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 0.99999f}) {
    SCOPED_TRACE(s);
    EXPECT_NEAR(blob_basis(s) + blob_basis(s + 1) + blob_basis(s + 2) + blob_basis(s + 3), 1,
                2e-4f);
  }
  for (float knot : {1.0f, 2.0f, 3.0f})
    EXPECT_NEAR(blob_basis(knot - 1e-6f), blob_basis(knot), 1e-3f);
  // The top of the last table, and arguments off the tables, stay inside them.
  EXPECT_NEAR(blob_basis(3.9999999f), 0, 1e-6f);
  EXPECT_NEAR(blob_basis(4.5f), 0, 1e-6f);
  EXPECT_FLOAT_EQ(blob_basis(-1), 0);
}

TEST(BlobSurface, EqualValuesGiveASphereWithOutwardNormalsAndFrontFacingTriangles) {
  auto s = std::make_unique<Surface>();
  std::fill(s->values, s->values + kBlobPathNulls - 1, 2.0f);  // A = 0: no noise
  blob_surface(s->values, s->noise, 0, s->vertices);
  for (int a = 0; a < kBlobRings; ++a) {
    for (int b = 0; b < kBlobRingVertices; ++b) {
      ASSERT_NEAR(s->radius(a, b), 2, 1e-3f) << a << " " << b;
      // Away from the poles the normal is the sphere's, within the step of the rings.
      if (a >= 1 && b >= 1 && b < kBlobRingVertices - 1) {
        const BlobVertex& v = s->at(a, b);
        ASSERT_GT(dot(v.normal, v.position) / (length(v.normal) * length(v.position)), 0.99f)
            << a << " " << b;
      }
    }
  }
  // Ring 99 lies on ring 0 (a closed surface), vertex 49 at the top and vertex 0 at the bottom.
  for (int b = 0; b < kBlobRingVertices; ++b) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s->at(99, b).position[i], s->at(0, b).position[i], 1e-3f);
    }
  }
  EXPECT_NEAR(s->at(7, 0).position[1], -2, 1e-5f);
  EXPECT_NEAR(s->at(7, 49).position[1], 2, 1e-5f);

  // The index triangles turn right-handed outwards: front faces of the object pass.
  std::array<uint16_t, kBlobIndexCount> indices{};
  blob_indices(indices);
  EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), kBlobVertices - 1);
  std::set<uint16_t> used(indices.begin(), indices.end());
  EXPECT_EQ(used.size(), size_t{kBlobVertices});
  int outward = 0, inward = 0;
  for (size_t t = 0; t < indices.size(); t += 3) {
    const float* p0 = s->vertices[indices[t]].position;
    const float* p1 = s->vertices[indices[t + 1]].position;
    const float* p2 = s->vertices[indices[t + 2]].position;
    const float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                        u[0] * w[1] - u[1] * w[0]};
    if (length(n) < 1e-5f) continue;  // the slivers at the poles
    (dot(n, p0) > 0 ? outward : inward)++;
  }
  EXPECT_EQ(inward, 0);
  EXPECT_EQ(outward, kBlobIndexCount / 3 - 2 * 99);  // all but one sliver per ring and pole
}

TEST(BlobSurface, ZeroPathAndZeroAmplitudeCollapseToTheCentre) {
  auto s = std::make_unique<Surface>();
  s->noise.fill(255);
  blob_surface(s->values, s->noise, 0, s->vertices);
  for (const BlobVertex& v : s->vertices) {
    ASSERT_EQ(length(v.position), 0.0f);
  }
}

TEST(BlobSurface, RingsReadScrollingNoiseColumns) {
  // Noise only (net 0, A = 255): the radius is the noise byte, column c holding 2c + b.
  auto s = std::make_unique<Surface>();
  s->values[kBlobPathNulls - 1] = 255;
  for (int b = 0; b < kBlobNoiseRows; ++b) {
    for (int c = 0; c < kBlobNoiseColumns; ++c) {
      s->noise[static_cast<size_t>(kBlobNoiseColumns * b + c)] = static_cast<uint8_t>(2 * c + b);
    }
  }
  auto later = std::make_unique<Surface>(*s);
  blob_surface(s->values, s->noise, 0, s->vertices);
  blob_surface(later->values, later->noise, 1, later->vertices);
  for (int b : {3, 20, 41}) {
    SCOPED_TRACE(b);
    EXPECT_NEAR(s->radius(0, b), static_cast<float>(b), 1e-4f);
    EXPECT_NEAR(s->radius(5, b), static_cast<float>(10 + b), 1e-4f);
    // Ring a reads column a mod 49: ring 49 reads ring 0's column, ring 60 ring 11's.
    EXPECT_NEAR(s->radius(49, b), s->radius(0, b), 1e-4f);
    EXPECT_NEAR(s->radius(60, b), s->radius(11, b), 1e-4f);
    // One phase on, every ring reads its successor's column.
    for (int a : {0, 17, 47, 48}) {
      EXPECT_NEAR(later->radius(a, b), s->radius(a + 1, b), 1e-4f) << a;
    }
  }
}

TEST(BlobSurface, ThePhaseMovesOnOneColumnEveryHundredComputations) {
  BlobPhase phase;
  std::vector<int> steps;  // the computations at which the integer part grew
  int last = 0;
  for (int i = 1; i <= 1000; ++i) {
    const int p = phase.advance();
    if (p != last) steps.push_back(i);
    last = p;
  }
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_EQ(last, 10);
  for (size_t k = 0; k < steps.size(); ++k) {
    EXPECT_NEAR(steps[k], 100 * static_cast<int>(k + 1), 1) << k;
  }
}

TEST(BlobSurface, NoiseBytesAreStretchedToTheWholeRange) {
  struct Case {
    const char* name;
    BlobNoiseFunction noise;
    int min, max;
  };
  const Case cases[] = {
      // (x, y) over [0, 7.92] x [0, 7.84]: bytes from 0 to 255 after stretching.
      {"slope", [](float x, float y) { return (x + y) / 40 - 0.2f; }, 0, 255},
      // Beyond [-1, 1] the bytes are held to 0..255 before the stretch.
      {"clipped", [](float x, float) { return x - 3; }, 0, 255},
      // No spread: nothing to stretch, all 0.
      {"flat", [](float, float) { return 0.25f; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlobNoise bytes{};
    blob_noise_bytes(c.noise, bytes);
    EXPECT_EQ(*std::min_element(bytes.begin(), bytes.end()), c.min);
    EXPECT_EQ(*std::max_element(bytes.begin(), bytes.end()), c.max);
  }
  // Held, not wrapped: the clipped slope never falls along a row.
  BlobNoise clipped{};
  blob_noise_bytes(cases[1].noise, clipped);
  EXPECT_TRUE(std::is_sorted(clipped.begin(), clipped.begin() + kBlobNoiseColumns));
  // Byte (i, k) at 100 i + k samples (0.08 k, 0.16 i): a slope in x alone rises along k.
  BlobNoise bytes{};
  blob_noise_bytes([](float x, float) { return x / 8 - 0.5f; }, bytes);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[99], 255);
  EXPECT_EQ(bytes[100 * 30 + 99], 255);
  EXPECT_LT(bytes[40], bytes[60]);
  EXPECT_EQ(bytes[40], bytes[100 * 49 + 40]);
}

}  // namespace
}  // namespace zarvo::effects
