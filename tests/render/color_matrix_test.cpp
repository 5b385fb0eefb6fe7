// The colour matrix of a list of colour operations, evaluated on the CPU: the edge cases of the
// operation order, identities, both sources and each operation kind.
#include "render/color_matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "content/envelope.h"

namespace zarvo::render {
namespace {

using Rgb = std::array<float, 3>;
using content::ColorOp;

Rgb graded(const core::Matrix4& m, Rgb c) {
  Rgb out{};
  for (int row = 0; row < 3; ++row) {
    const float* r = &m.m[4 * row];
    out[size_t(row)] = r[0] * c[0] + r[1] * c[1] + r[2] * c[2] + r[3];
  }
  return out;
}

// An envelope through (time s, value) keys, linear between them.
content::Envelope linear(std::vector<std::pair<float, float>> keys) {
  content::Envelope e;
  e.keys = std::make_shared<content::EnvelopeKey[]>(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    content::EnvelopeKey& k = e.keys[i];
    k.time = keys[i].first;
    k.value = keys[i].second;
    k.shape = content::SHAPE_LINEAR;
    if (i > 0) {
      k.prev = &e.keys[i - 1];
      e.keys[i - 1].next = &k;
    }
  }
  e.key_count = static_cast<int32_t>(keys.size());
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_CONSTANT;
  return e;
}

std::vector<ColorOp> constants(std::vector<std::pair<uint8_t, Rgb>> ops) {
  std::vector<ColorOp> list;
  for (const auto& [op, v] : ops) color_op_append(list, op, v.data());
  return list;
}

struct Case {
  const char* name;
  std::vector<ColorOp> list;
  Rgb in, out;
};

TEST(ColorMatrix, MapsColoursAsTheOperationsSay) {
  const float third = 1.0f / 3;
  const Case cases[] = {
      {"empty list: identity", {}, {0.2f, 0.5f, 0.9f}, {0.2f, 0.5f, 0.9f}},
      {"gain of one: identity",
       constants({{4, {1, 1, 1}}}),
       {0.2f, 0.5f, 0.9f},
       {0.2f, 0.5f, 0.9f}},
      {"gain per channel", constants({{4, {0.5f, 2, 0}}}), {0.4f, 0.3f, 0.9f}, {0.2f, 0.6f, 0}},
      {"offset", constants({{1, {0.1f, -0.2f, 0}}}), {0.5f, 0.5f, 0.5f}, {0.6f, 0.3f, 0.5f}},
      {"contrast about mid-grey",
       constants({{0, {2, 2, 2}}}),
       {0.7f, 0.5f, 0.3f},
       {0.9f, 0.5f, 0.1f}},
      // The last node acts first: contrast, then the offset.
      {"offset then contrast in the list",
       constants({{1, {0.1f, 0, 0}}, {0, {2, 2, 2}}}),
       {0.7f, 0.5f, 0.3f},
       {2 * (0.7f - 0.5f) + 0.5f + 0.1f, 0.5f, 0.1f}},
      {"contrast then offset in the list",
       constants({{0, {2, 2, 2}}, {1, {0.1f, 0, 0}}}),
       {0.7f, 0.5f, 0.3f},
       {2 * (0.7f + 0.1f - 0.5f) + 0.5f, 0.5f, 0.1f}},
      // A third of a turn about the grey axis carries red to green.
      {"hue rotation", constants({{2, {120, 0, 0}}}), {1, 0, 0}, {0, 1, 0}},
      {"hue rotation keeps grey",
       constants({{2, {73, 0, 0}}}),
       {0.4f, 0.4f, 0.4f},
       {0.4f, 0.4f, 0.4f}},
      // No chroma left: the grey of the colour's mean (the tilt is a hair off the true axis).
      {"saturation zero",
       constants({{3, {0, 0, 0}}}),
       {0.9f, 0.3f, 0.0f},
       {1.2f * third, 1.2f * third, 1.2f * third}},
      {"saturation one: identity",
       constants({{3, {1, 1, 0}}}),
       {0.9f, 0.3f, 0.1f},
       {0.9f, 0.3f, 0.1f}},
      {"unknown operation changes nothing",
       constants({{9, {5, 5, 5}}}),
       {0.9f, 0.3f, 0.1f},
       {0.9f, 0.3f, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb got = graded(color_matrix_build(c.list, 0), c.in);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.out[i], 2e-3f) << i;
  }
}

TEST(ColorMatrix, EnvelopesGiveEachComponentItsOwnValueAtTheTime) {
  std::vector<ColorOp> list;
  const content::Envelope fade[3] = {linear({{0, 1}, {2, 0}}), linear({{0, 2}}),
                                     linear({{0, 0}, {1, 1}})};
  color_op_append(list, 4, fade);
  ASSERT_EQ(list[0].source, 1);
  struct At {
    int32_t ms;
    Rgb out;  // of (0.5, 0.5, 0.5)
  };
  for (const At& at : {At{0, {0.5f, 1, 0}}, At{500, {0.375f, 1, 0.25f}}, At{3000, {0, 1, 0.5f}}}) {
    SCOPED_TRACE(at.ms);
    const Rgb got = graded(color_matrix_build(list, at.ms), {0.5f, 0.5f, 0.5f});
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], at.out[i], 1e-5f) << i;
  }
}

}  // namespace
}  // namespace zarvo::render
