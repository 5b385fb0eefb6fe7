#include "render/draw_order.h"

#include <algorithm>

#include "content/mesh.h"

namespace zarvo::render {

bool item_movable(const content::SceneItem& item) {
  return !item.is_null && item.object != nullptr && item.object->transparent == 0 &&
         !(item.object->weight_map_count != 0 && item.bone_count != 0);
}

bool keys_touch(const DrawKey& a, const DrawKey& b) {
  for (int axis = 0; axis < 3; ++axis) {
    if (a.box_max[axis] < b.box_min[axis] || b.box_max[axis] < a.box_min[axis]) return false;
  }
  return true;
}

namespace {

// Orders keys[begin..end) into order[begin..end). `starts_frame`: nothing was drawn before the run.
void order_run(std::span<const DrawKey> keys, size_t begin, size_t end, bool starts_frame,
               std::vector<DrawStep>& order) {
  auto touch = [&keys](size_t a, size_t b) { return keys_touch(keys[a], keys[b]); };
  // Flat items that later items touch (a floor under what stands on it) go last, in reverse
  // item order, with GL_LEQUAL: each then wins its ties against everything drawn before it,
  // which must therefore all have come after it, so a flat item touching an earlier item that
  // does not go last stays.
  std::vector<bool> last(end - begin, false);
  for (size_t i = begin; i < end && starts_frame; ++i) {
    if (!keys[i].flat) continue;
    bool later = false, can = true;
    for (size_t j = begin; j < end && can; ++j) {
      if (j == i || !touch(i, j)) continue;
      if (j > i) later = true;
      if (j < i) can = last[j - begin];
    }
    last[i - begin] = can && later;
  }
  // The others front to back, except that of two which touch, the earlier stays first (GL_LESS
  // keeps the first of two tied fragments): each time the nearest whose earlier touching items
  // are all drawn.
  size_t at = begin;
  std::vector<bool> placed(end - begin, false);
  for (;;) {
    size_t pick = end;
    for (size_t i = begin; i < end; ++i) {
      if (placed[i - begin] || last[i - begin]) continue;
      if (pick != end && keys[i].far_depth >= keys[pick].far_depth) continue;
      bool ready = true;
      for (size_t j = begin; j < i && ready; ++j) {
        ready = placed[j - begin] || last[j - begin] || !touch(i, j);
      }
      if (ready) pick = i;
    }
    if (pick == end) break;  // the earliest unplaced one is always ready: none are left
    placed[pick - begin] = true;
    order[at++] = {static_cast<int32_t>(pick), false};
  }
  for (size_t i = end; i-- > begin;) {
    if (last[i - begin]) order[at++] = {static_cast<int32_t>(i), true};
  }
}

}  // namespace

void draw_order(std::span<const DrawKey> keys, std::vector<DrawStep>& order) {
  order.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = {static_cast<int32_t>(i), false};
  size_t run = 0;
  for (size_t i = 0; i <= keys.size(); ++i) {
    if (i < keys.size() && keys[i].movable) continue;
    if (i - run > 1) order_run(keys, run, i, run == 0, order);
    run = i + 1;
  }
}

float box_far_depth(const float m[16], const float min[3], const float max[3]) {
  float far = -3.4e38f;
  for (int corner = 0; corner < 8; ++corner) {
    const float x = corner & 1 ? max[0] : min[0];
    const float y = corner & 2 ? max[1] : min[1];
    const float z = corner & 4 ? max[2] : min[2];
    far = std::max(far, m[3] * x + m[7] * y + m[11] * z + m[15]);
  }
  return far;
}

void box_transform(const float m[16], const float min[3], const float max[3], float out_min[3],
                   float out_max[3]) {
  // Each output axis is the translation plus, per input axis, the nearer and farther product.
  for (int r = 0; r < 3; ++r) {
    out_min[r] = out_max[r] = m[12 + r];
    for (int c = 0; c < 3; ++c) {
      const float a = m[4 * c + r] * min[c];
      const float b = m[4 * c + r] * max[c];
      out_min[r] += std::min(a, b);
      out_max[r] += std::max(a, b);
    }
  }
}

}  // namespace zarvo::render
