/*
 * Builds, combines, inverts and applies 4x4 matrices that act on column vectors, so in a product a
 * x b the point meets b first. Nothing is kept between calls; each result goes into the caller's
 * matrix or array. The translation and rotation builders start from the identity and overwrite
 * only the elements they need.
 */
#include "core/matrix4.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace zarvo::core {

void matrix_identity(Matrix4& out) {
  // The diagonal is 0, 5, 10 and 15: one row down and one column right is a step of 5.
  for (int i = 0; i < 16; ++i) out.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void matrix_translation(Matrix4& out, float x, float y, float z) {
  matrix_identity(out);
  out.m[3] = x;
  out.m[7] = y;
  out.m[11] = z;
}

void matrix_rotation(Matrix4& out, float x, float y, float z, float degrees) {
  matrix_identity(out);
  const float length = std::sqrt(x * x + y * y + z * z);
  // A zero axis has no direction, and going on would divide by 0 below; the identity is already in
  // place.
  if (length == 0.0f) return;
  const float half = degrees * 0.5f * static_cast<float>(M_PI) / 180.0f;
  // Dividing by the length here makes (qx, qy, qz, w) a unit quaternion, which the formulas below
  // rely on. For 90 degrees about (0, 0, 2), s is about 0.354 and qz and w are both 0.707, so m[0]
  // = 0, m[1] = -1 and m[4] = 1: the x axis turns onto the y axis.
  const float s = std::sin(half) / length;
  const float w = std::cos(half);
  const float qx = x * s, qy = y * s, qz = z * s;
  float* m = out.m;
  m[0] = 1 - 2 * (qy * qy + qz * qz);
  m[1] = 2 * (qx * qy - w * qz);
  m[2] = 2 * (qx * qz + w * qy);
  m[4] = 2 * (qx * qy + w * qz);
  m[5] = 1 - 2 * (qx * qx + qz * qz);
  m[6] = 2 * (qy * qz - w * qx);
  m[8] = 2 * (qx * qz - w * qy);
  m[9] = 2 * (qy * qz + w * qx);
  m[10] = 1 - 2 * (qx * qx + qy * qy);
}

void matrix_multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  // Gathered apart from `out`, since writing straight into it would spoil elements still to be
  // read when it is also `a` or `b`.
  Matrix4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
      r.m[row * 4 + col] = sum;
    }
  }
  out = r;
}

void matrix_inverse(Matrix4& out, const Matrix4& in) {
  const float* m = in.m;
  // Holds the transposed cofactors, so inv[4] belongs to m[1]. As `out` is written only after the
  // last read of `m`, it may be the same matrix as `in`.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expands along the first row, reusing the four cofactors already worked out. For a scale by 2
  // in x, y and z, inv[0] is 4, the determinant is 2 * 4 = 8, and out.m[0] becomes 4 / 8 = 0.5.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Only an exact 0 is caught; a tiny determinant still divides and gives very large elements.
  if (det == 0.0f) {
    matrix_identity(out);
    return;
  }
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
}

void matrix_transform_point(const Matrix4& m, const float in[3], float out[3]) {
  // The local copy lets `in` and `out` be the same array. The bottom row of the matrix is not
  // read, so there is no division by w.
  float r[3];
  for (int row = 0; row < 3; ++row) {
    r[row] = m.m[row * 4] * in[0] + m.m[row * 4 + 1] * in[1] + m.m[row * 4 + 2] * in[2] +
             m.m[row * 4 + 3];
  }
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

void matrix_transpose_rotation(Matrix4& m) {
  // The three swaps transpose the upper 3x3 part, which inverts it when it is a pure rotation
  // without scale.
  std::swap(m.m[1], m.m[4]);
  std::swap(m.m[2], m.m[8]);
  std::swap(m.m[6], m.m[9]);
  m.m[12] = -m.m[12];
  m.m[13] = -m.m[13];
  m.m[14] = -m.m[14];
}

void matrix_copy(Matrix4& out, const Matrix4& in) {
  // m is an array member, not a pointer, so sizeof covers all 16 floats.
  std::memcpy(out.m, in.m, sizeof out.m);
}

}  // namespace zarvo::core
