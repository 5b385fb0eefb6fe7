// The object pass's draw order: which items may move, where they go, and when a run stays as it is.
#include "render/draw_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/mesh.h"

namespace zarvo::render {
namespace {

// An opaque item: its far depth and an eye-space box from `lo` to `hi` on every axis.
DrawKey key(float far, float lo, float hi, bool flat = false) {
  DrawKey k;
  k.movable = true;
  k.flat = flat;
  k.far_depth = far;
  for (int a = 0; a < 3; ++a) {
    k.box_min[a] = lo;
    k.box_max[a] = hi;
  }
  return k;
}

DrawKey fixed() {
  return DrawKey{};
}

// The order as text: item indices, "=" after one drawn with GL_LEQUAL.
std::string order_of(const std::vector<DrawKey>& keys) {
  std::vector<DrawStep> order;
  draw_order(keys, order);
  std::string s;
  for (const DrawStep& step : order) {
    if (!s.empty()) s += ' ';
    s += std::to_string(step.index) + (step.lequal ? "=" : "");
  }
  return s;
}

TEST(DrawOrder, SortsOpaqueRunsFrontToBackWhereNoTieChanges) {
  const DrawKey floor = key(30, 0, 10, true);  // flat, under everything standing on it
  struct Case {
    const char* what;
    std::vector<DrawKey> keys;
    const char* order;
  };
  const Case cases[] = {
      {"apart: nearest first, equal depths in item order",
       {key(9, 0, 1), key(3, 2, 3), key(5, 4, 5), key(3, 6, 7)},
       "1 3 2 0"},
      {"a blending item is crossed by none",
       {key(9, 0, 1), key(3, 2, 3), fixed(), key(8, 4, 5), key(2, 6, 7)},
       "1 0 2 4 3"},
      {"the flat floor goes behind what stands on it and wins their ties",
       {floor, key(7, 1, 2), key(5, 3, 4), key(20, 11, 12)},
       "2 1 3 0="},
      {"of two touching items the earlier stays first, the rest go around them",
       {key(9, 0, 2), key(3, 1, 3), key(2, 5, 6), key(1, 8, 9)},
       "3 2 0 1"},
      {"flat items that later ones touch go last in reverse item order, others as they are",
       {floor, key(8, 1, 2, true), key(5, 1, 2), key(6, 20, 21, true)},
       "2 3 1= 0="},
      {"a flat item that an earlier one touches stays behind it",
       {key(40, 0, 2), floor, key(5, 11, 12)},
       "2 0 1"},
      {"after a blending item the floor could lose ties to what was drawn before it",
       {fixed(), floor, key(5, 1, 2)},
       "0 1 2"},
      {"an item that is not flat may tie with itself under GL_LEQUAL",
       {key(30, 0, 10), key(5, 1, 2)},
       "0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(order_of(c.keys), c.order);
  }
}

TEST(DrawOrder, KeysTouchUnlessABoxGapSeparatesThemOnSomeAxis) {
  DrawKey a = key(1, 0, 1), b = key(1, 0, 1);
  EXPECT_TRUE(keys_touch(a, b));
  b.box_min[1] = 1;  // a shared face can hold a tie
  b.box_max[1] = 2;
  EXPECT_TRUE(keys_touch(a, b));
  b.box_min[1] = 1.01f;
  EXPECT_FALSE(keys_touch(a, b));
  EXPECT_FALSE(keys_touch(b, a));
}

TEST(DrawOrder, BlendingSkinnedAndNullItemsKeepTheirPlace) {
  content::LoadedObject solid, blending, weighted;
  blending.transparent = 1;
  weighted.weight_map_count = 1;
  content::SceneItem item;
  EXPECT_FALSE(item_movable(item));  // no object
  item.object = &solid;
  EXPECT_TRUE(item_movable(item));
  item.is_null = 1;
  EXPECT_FALSE(item_movable(item));
  item.is_null = 0;
  item.object = &blending;
  EXPECT_FALSE(item_movable(item));
  item.object = &weighted;
  EXPECT_TRUE(item_movable(item));  // weight maps without bones: the rigid programs
  item.bone_count = 1;
  EXPECT_FALSE(item_movable(item));
}

TEST(DrawOrder, BoxesArePlacedByColumnMajorMatrices) {
  // A quarter turn about Y (x goes to -z, z to x), then a move of (1, 2, -10).
  const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, -10, 1};
  const float min[3] = {0, 0, 0}, max[3] = {1, 2, 3};
  float lo[3], hi[3];
  box_transform(m, min, max, lo, hi);
  EXPECT_FLOAT_EQ(lo[0], 1);
  EXPECT_FLOAT_EQ(hi[0], 4);
  EXPECT_FLOAT_EQ(lo[1], 2);
  EXPECT_FLOAT_EQ(hi[1], 4);
  EXPECT_FLOAT_EQ(lo[2], -11);
  EXPECT_FLOAT_EQ(hi[2], -10);
  // A projection whose w is -z: the far end is the corner at z = -11.
  const float w_of_z[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0};
  float clip[16] = {};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) clip[4 * c + r] += w_of_z[4 * k + r] * m[4 * c + k];
    }
  }
  EXPECT_FLOAT_EQ(box_far_depth(clip, min, max), 11);
}

}  // namespace
}  // namespace zarvo::render
