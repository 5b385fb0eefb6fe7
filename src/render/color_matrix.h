// The colour operations of a scene's final colour-matrix pass. The list is built at load time by
// the per-scene settings; the matrix is evaluated every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "content/scene.h"

namespace zarvo::render {

// Appends an operation with three constants (source 0).
void color_op_append(std::vector<content::ColorOp>& list, uint8_t op, const float values[3]);
// Appends an operation whose three values follow three envelopes (source 1); the node shares the
// envelopes' keys.
void color_op_append(std::vector<content::ColorOp>& list, uint8_t op,
                     const content::Envelope envelopes[3]);

}  // namespace zarvo::render
