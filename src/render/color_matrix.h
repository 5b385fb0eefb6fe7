// The colour operations of a scene's final colour-matrix pass. The list is built at load time by
// the per-scene settings; the matrix is evaluated every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "content/scene.h"
#include "core/matrix4.h"

namespace zarvo::render {

// Appends an operation with three constants (source 0).
void color_op_append(std::vector<content::ColorOp>& list, uint8_t op, const float values[3]);
// Appends an operation whose three values follow three envelopes (source 1); the node shares the
// envelopes' keys.
void color_op_append(std::vector<content::ColorOp>& list, uint8_t op,
                     const content::Envelope envelopes[3]);

// The row-major colour matrix of `list` at `time_ms`: each node, in list order, multiplies the
// matrix on the right (as the texture-matrix calls of glTranslatef, glScalef and glRotatef do), so
// the last node acts first on a colour. A colour (r, g, b, 1) maps to rows 0 to 2 dotted with it;
// elements 3, 7 and 11 are offsets. Node values (c1, c2, c3) are the constants of source 0 or
// the three envelopes at time_ms x 0.001 s of source 1:
//   0 contrast   translate(0.5) scale(c) translate(-0.5)
//   1 offset     translate(c)
//   2 hue        rotate c1 degrees about (1, 1, 1)
//   3 saturation rotate 45 about z, 54.7404 about y, scale (c1, c2, 1), and back
//   4 gain       scale(c)
// An unknown operation number changes nothing.
core::Matrix4 color_matrix_build(const std::vector<content::ColorOp>& list, int32_t time_ms);

}  // namespace zarvo::render
