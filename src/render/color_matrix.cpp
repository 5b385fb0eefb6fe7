#include "render/color_matrix.h"

namespace zarvo::render {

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

}  // namespace zarvo::render
