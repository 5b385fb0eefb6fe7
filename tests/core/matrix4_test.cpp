/*
 * Checks the matrix functions mainly by moving points through their results, which keeps the
 * rotation and product tests independent of the element layout. The inverse is tested by
 * multiplying back to the identity, and the transpose element by element. Several cases reuse an
 * operand as the result.
 */
#include <gtest/gtest.h>

#include "core/matrix4.h"

namespace zarvo::core {
namespace {

// The tolerance absorbs rounding from the sine and cosine, which do not give exact zeros at 90
// degrees.
void expect_point(const Matrix4& m, float x, float y, float z, float ex, float ey, float ez) {
  const float in[3] = {x, y, z};
  float out[3];
  matrix_transform_point(m, in, out);
  EXPECT_NEAR(out[0], ex, 1e-5f);
  EXPECT_NEAR(out[1], ey, 1e-5f);
  EXPECT_NEAR(out[2], ez, 1e-5f);
}

TEST(Matrix4, RotationsAreRightHandedAboutAnyAxis) {
  struct Case {
    float axis[3], degrees, point[3], expected[3];
  };
  const Case cases[] = {
      {{0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, 90, {1, 0, 0}, {0, 0, -1}},
      {{1, 0, 0}, 90, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 5}, 180, {1, 2, 3}, {-1, -2, 3}},  // the axis is normalised
      {{1, 1, 1}, 120, {1, 0, 0}, {0, 1, 0}},    // a third of a turn about the diagonal
      {{0, 0, 0}, 45, {1, 2, 3}, {1, 2, 3}},     // no axis: identity
  };
  for (const Case& c : cases) {
    Matrix4 r;
    matrix_rotation(r, c.axis[0], c.axis[1], c.axis[2], c.degrees);
    expect_point(r, c.point[0], c.point[1], c.point[2], c.expected[0], c.expected[1],
                 c.expected[2]);
  }
}

TEST(Matrix4, MultiplyAppliesTheRightFactorFirst) {
  Matrix4 t, r, tr;
  matrix_translation(t, 10, 0, 0);
  matrix_rotation(r, 0, 0, 1, 90);
  matrix_multiply(tr, t, r);  // rotate, then translate
  // The point (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). The opposite order would
  // give (0, 11, 0).
  expect_point(tr, 1, 0, 0, 10, 1, 0);
  // The result overwrites the left factor, so the function must not read elements it has already
  // replaced.
  matrix_multiply(t, t, r);  // in place
  expect_point(t, 1, 0, 0, 10, 1, 0);
}

TEST(Matrix4, InverseUndoesATransformAndASingularMatrixGivesIdentity) {
  Matrix4 t, r, m, inv, product;
  matrix_translation(t, 1, -2, 3);
  matrix_rotation(r, 0.3f, 1, 0.2f, 37);
  matrix_multiply(m, t, r);
  // With a scale the inverse is no longer just the transposed rotation and a negated translation.
  m.m[0] *= 2;  // a scale too
  matrix_inverse(inv, m);
  matrix_multiply(product, m, inv);
  // Indices 0, 5, 10 and 15 are the diagonal, the multiples of 5.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1 : 0, 1e-5f) << i;

  Matrix4 singular;
  matrix_identity(singular);
  singular.m[5] = 0;  // a zero scale
  matrix_inverse(inv, singular);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inv.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(Matrix4, TransposeRotationSwapsAndNegatesInPlace) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
  matrix_transpose_rotation(m);
  // The 3 x 3 part is transposed and 12 to 14 change sign; 3, 7, 11 and 15 stay.
  const float expected[16] = {0, 4, 8, 3, 1, 5, 9, 7, 2, 6, 10, 11, -12, -13, -14, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], expected[i]) << i;
  Matrix4 copy;
  matrix_copy(copy, m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(copy.m[i], expected[i]);
}

}  // namespace
}  // namespace zarvo::core
