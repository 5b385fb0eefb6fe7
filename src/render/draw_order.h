// The order in which the object pass draws a scene's items: opaque items front to back, so that
// the depth test rejects what they hide before it is shaded, where that changes no pixel; every
// other item where it stands. Per frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "content/scene.h"

namespace zarvo::render {

// What the ordering knows of one drawn item, in item order.
struct DrawKey {
  // The item may trade places with its opaque neighbours: it does not blend, and it is drawn
  // with depth test and depth writes on, so that where two such items cover a pixel at different
  // depths, the nearer one shows whichever comes first.
  bool movable = false;
  // No two of its own fragments can meet at one pixel and depth (one surface, all of it in one
  // plane, back faces culled), so it may take GL_LEQUAL to win its ties with items it overtakes.
  bool flat = false;
  float far_depth = 0;  // view-space distance of the far end of its bounds from the eye
  // The box around it this frame in eye space, widened by the depth buffer's resolution there:
  // two items whose boxes do not meet never put fragments of one depth on one pixel.
  float box_min[3] = {};
  float box_max[3] = {};
};

// One step of the order: the item (an index into the keys) and its depth function.
struct DrawStep {
  int32_t index = 0;
  bool lequal = false;  // GL_LEQUAL instead of the clean state's GL_LESS
};

// Whether the object pass may move `item` among its opaque neighbours: a mesh item whose object
// has no blending layer and no bones (which carry its vertices out of the object's bounds).
bool item_movable(const content::SceneItem& item);

// Whether two keys' boxes meet, so that their fragments could tie in the depth test.
bool keys_touch(const DrawKey& a, const DrawKey& b);

// The draw order of `keys`, the first drawn first. An item that may not move keeps its place,
// and no item crosses it, so everything drawn before or after a blending item stays so. Within
// each run of movable items between them, GL_LESS keeps the first drawn of two tied fragments, so
// of two items that touch the earlier stays first; otherwise the nearest `far_depth` goes first
// (equal depths in item order). In the run that starts the frame (nothing drawn before it), a
// flat item whose earlier touching items all go last too goes last, after the rest, in reverse
// item order and with GL_LEQUAL, which wins its ties against everything drawn before it as its
// place in the list did: the floor under everything else.
void draw_order(std::span<const DrawKey> keys, std::vector<DrawStep>& order);

// The far depth of the box `min`..`max` placed by `clip_from_object` (a column-major GL matrix,
// projection times model-view): the largest clip-space w of its corners, which is the eye-space
// distance along the view axis under a perspective projection.
float box_far_depth(const float clip_from_object[16], const float min[3], const float max[3]);

// The box around `min`..`max` placed by `eye_from_object` (a column-major affine GL matrix).
void box_transform(const float eye_from_object[16], const float min[3], const float max[3],
                   float out_min[3], float out_max[3]);

}  // namespace zarvo::render
