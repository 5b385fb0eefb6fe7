/*
 * Turns a list of colour operations into one matrix. The append functions add nodes holding either
 * constants or envelopes, and the build resolves each node's three values at the given time, then
 * folds its step into a running product through the small helpers. Nothing is kept between calls.
 */
#include "render/color_matrix.h"

#include "content/envelope.h"

namespace zarvo::render {

namespace {

// The saturation turn that brings the grey axis (1, 1, 1) close to z, kept as the stored content
// was tuned with it rather than the exact 54.7356.
constexpr float kGreyAxisTilt = 54.7404f;

// The product is written over its own left operand, so this relies on matrix_multiply allowing
// that.
void times(core::Matrix4& m, const core::Matrix4& step) {
  core::matrix_multiply(m, m, step);
}

void translate(core::Matrix4& m, float x, float y, float z) {
  core::Matrix4 t;
  core::matrix_translation(t, x, y, z);
  times(m, t);
}

void scale(core::Matrix4& m, float x, float y, float z) {
  core::Matrix4 s;
  core::matrix_identity(s);
  s.m[0] = x;
  s.m[5] = y;
  s.m[10] = z;
  times(m, s);
}

void rotate(core::Matrix4& m, float degrees, float x, float y, float z) {
  core::Matrix4 r;
  core::matrix_rotation(r, x, y, z, degrees);
  times(m, r);
}

}  // namespace

void color_op_append(std::vector<content::ColorOp>& list, uint8_t op, const float values[3]) {
  content::ColorOp node;
  node.op = op;
  node.source = 0;
  for (int i = 0; i < 3; ++i) node.values[i] = values[i];
  list.push_back(node);
}

void color_op_append(std::vector<content::ColorOp>& list, uint8_t op,
                     const content::Envelope envelopes[3]) {
  content::ColorOp node;
  node.op = op;
  node.source = 1;
  for (int i = 0; i < 3; ++i) node.envelopes[i] = envelopes[i];
  list.push_back(node);
}

core::Matrix4 color_matrix_build(const std::vector<content::ColorOp>& list, int32_t time_ms) {
  core::Matrix4 m;
  core::matrix_identity(m);
  const float seconds = static_cast<float>(time_ms) * 0.001f;
  for (const content::ColorOp& node : list) {
    float c[3];
    for (int i = 0; i < 3; ++i) {
      // Any source other than 1 reads the constants.
      c[i] = node.source == 1 ? content::envelope_evaluate(node.envelopes[i], seconds)
                              : node.values[i];
    }
    switch (node.op) {
      case 0:
        // Values spread around 0.5, which stays fixed: with c = 2, 0.75 becomes 0.25, then 0.5,
        // then 1.0.
        translate(m, 0.5f, 0.5f, 0.5f);
        scale(m, c[0], c[1], c[2]);
        translate(m, -0.5f, -0.5f, -0.5f);
        break;
      case 1:
        translate(m, c[0], c[1], c[2]);
        break;
      case 2:
        // Greys lie on the axis and keep their value; c[1] and c[2] are unused.
        rotate(m, c[0], 1, 1, 1);
        break;
      case 3:
        rotate(m, 45, 0, 0, 1);
        rotate(m, kGreyAxisTilt, 0, 1, 0);
        // Here z is nearly the grey axis, so its factor 1 keeps brightness while c[0] and c[1]
        // scale the distance from grey; 0 for both leaves almost pure grey.
        scale(m, c[0], c[1], 1);
        rotate(m, -kGreyAxisTilt, 0, 1, 0);
        rotate(m, -45, 0, 0, 1);
        break;
      case 4:
        scale(m, c[0], c[1], c[2]);
        break;
      default:
        break;
    }
  }
  return m;
}

}  // namespace zarvo::render
