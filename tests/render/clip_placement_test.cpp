// Where a clip shows at a demo time, without GL: its window with both ends included, its
// rectangle in picture units, and the envelopes that move, scale and fade it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/envelope.h"
#include "render/clip_overlay.h"

namespace zarvo::render {
namespace {

// A linear envelope from `from` at 0 s to `to` at 1 s, constant after.
content::Envelope ramp(float from, float to) {
  content::Envelope e;
  // The prev and next links below are plain pointers into this heap array. The envelope holds the
  // array through a shared pointer, so the links stay valid when the envelope is returned by
  // value.
  e.keys = std::shared_ptr<content::EnvelopeKey[]>(new content::EnvelopeKey[2]);
  e.keys[0].value = from;
  e.keys[1].value = to;
  e.keys[1].time = 1;
  e.keys[0].next = &e.keys[1];
  e.keys[1].prev = &e.keys[0];
  e.keys[0].shape = e.keys[1].shape = content::SHAPE_LINEAR;
  e.key_count = 2;
  e.pre_behavior = e.post_behavior = content::BEHAVIOR_CONSTANT;
  return e;
}

// The rectangle is left, bottom, width and height, so its right and top edges are 0.25 + 0.5 =
// 0.75 and its centre is 0.5. The window lasts one second, which lets a ramp run its whole length
// within it.
core::Clip quarter_clip() {
  core::Clip c;
  c.start_ms = 5000;
  c.end_ms = 6000;
  const float rect[4] = {0.25f, 0.25f, 0.5f, 0.5f};
  std::copy(rect, rect + 4, c.rect);
  return c;
}

TEST(ClipPlacement, TheWindowHoldsBothEnds) {
  const core::Clip c = quarter_clip();
  struct Case {
    int64_t t;
    bool shown;
    float seconds;
  };
  // The window's ends are tried together with the millisecond on either side of it, a negative
  // time and one beyond 32 bits. Where the clip is hidden the seconds value is only a filler.
  const Case cases[] = {
      {0, false, 0},   {4999, false, 0}, {5000, true, 0},   {5500, true, 0.5f},
      {6000, true, 1}, {6001, false, 0}, {-5000, false, 0}, {int64_t(1) << 33, false, 0}};
  for (const Case& k : cases) {
    const std::optional<ClipPlacement> at = clip_placement(c, k.t);
    EXPECT_EQ(at.has_value(), k.shown) << k.t;
    // An empty optional must not be dereferenced, so the seconds are compared only where a
    // placement came back.
    if (at) {
      EXPECT_FLOAT_EQ(at->seconds, k.seconds) << k.t;
    }
  }
}

TEST(ClipPlacement, RectangleEnvelopesAndScale) {
  // Equal ends make a constant envelope. The clip keeps only pointers to these, so they have to
  // outlive every clip built in the loop.
  const content::Envelope half = ramp(0.5f, 0.5f), zero = ramp(0, 0), grow = ramp(0, 2),
                          right = ramp(0, 0.2f), fade = ramp(1, 0);
  struct Case {
    const char* name;
    const content::Envelope *x, *y, *alpha, *scale;
    int64_t t;
    ClipPlacement expected;  // left, right, bottom, top, centre y, alpha
  };
  // Offsets add to both edges and to the centre: at 6000 ms the clip is 1 s in, so x moves by 0.2
  // (0.25 to 0.45) and y by 0.5 (top 0.75 to 1.25, not clamped to the picture). Scale works on the
  // half width: 0.25 x 0.5 = 0.125 either side of 0.5.
  const Case cases[] = {
      // No envelopes: the middle quarter, fully opaque.
      {"quarter", nullptr, nullptr, nullptr, nullptr, 5000, {0.25f, 0.75f, 0.25f, 0.75f, 0.5f, 1}},
      {"scale 0 collapses to the centre",
       nullptr,
       nullptr,
       nullptr,
       &zero,
       5300,
       {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1}},
      {"half size about the centre",
       nullptr,
       nullptr,
       nullptr,
       &half,
       5300,
       {0.375f, 0.625f, 0.375f, 0.625f, 0.5f, 1}},
      {"growing, at 0.25 s",
       nullptr,
       nullptr,
       nullptr,
       &grow,
       5250,
       {0.375f, 0.625f, 0.375f, 0.625f, 0.5f, 1}},
      {"moved right and up",
       &right,
       &half,
       nullptr,
       nullptr,
       6000,
       {0.45f, 0.95f, 0.75f, 1.25f, 1.0f, 1}},
      {"fading", nullptr, nullptr, &fade, nullptr, 5750, {0.25f, 0.75f, 0.25f, 0.75f, 0.5f, 0.25f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh clip for each case keeps the envelopes of one case out of the next.
    core::Clip c = quarter_clip();
    c.offset_x_envelope = k.x;
    c.offset_y_envelope = k.y;
    c.alpha_envelope = k.alpha;
    c.scale_envelope = k.scale;
    const std::optional<ClipPlacement> at = clip_placement(c, k.t);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->left, k.expected.left, 1e-6f);
    EXPECT_NEAR(at->right, k.expected.right, 1e-6f);
    EXPECT_NEAR(at->bottom, k.expected.bottom, 1e-6f);
    EXPECT_NEAR(at->top, k.expected.top, 1e-6f);
    EXPECT_NEAR(at->centre_y, k.expected.centre_y, 1e-6f);
    EXPECT_NEAR(at->alpha, k.expected.alpha, 1e-6f);
  }
}

}  // namespace
}  // namespace zarvo::render
