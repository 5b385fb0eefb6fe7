// The small matrix library of the renderer and the effects: 4x4 float matrices in row order,
// translation in elements 3, 7 and 11. Per frame.
#pragma once

namespace zarvo::core {

struct Matrix4 {
  float m[16];
};

void matrix_identity(Matrix4& out);
void matrix_translation(Matrix4& out, float x, float y, float z);
// Rotation by `degrees` about the axis (x, y, z), normalised here; right-handed, built from the
// half-angle quaternion. A zero axis gives the identity.
void matrix_rotation(Matrix4& out, float x, float y, float z, float degrees);
// out = a x b; `out` may be `a` or `b`.
void matrix_multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
// The general inverse by cofactors; the identity when the determinant is exactly 0.
void matrix_inverse(Matrix4& out, const Matrix4& in);
// The upper 3x4 part applied to (x, y, z, 1).
void matrix_transform_point(const Matrix4& m, const float in[3], float out[3]);
// In place: swaps elements 1 and 4, 2 and 8, 6 and 9, and negates elements 12, 13 and 14.
void matrix_transpose_rotation(Matrix4& m);
void matrix_copy(Matrix4& out, const Matrix4& in);

}  // namespace zarvo::core
