// The screen-space passes of a frame: the glow spread from the glow mask in alpha, the depth of
// field (its depth image and blur) and the final colour matrix. Each copies the picture
// rectangle of the window into the screen texture and draws one screen-filling quad with a post
// program. Per frame; render_scene_frame and the object pass call them at their places.
#pragma once

#include <cstdint>

#include "content/scene.h"
#include "core/demo_context.h"
#include "render/screen_pass.h"

namespace zarvo::render {

// The lower-left region of the picture that the glow blurs after shrinking it by `downsample`
// (0 counts as 1): (width / downsample + 64) x (height / downsample + 64), the margin holding
// the cleared border the horizontal taps reach into, never more than the picture.
struct GlowRegion {
  int32_t width = 0, height = 0;
};
GlowRegion glow_region(int32_t width, int32_t height, int32_t downsample);

// The pixels of a picture `width` x `height` on which the glow's light can fall: those whose
// bilinear lookup of the blurred mask, enlarged `downsample` times from its lower-left corner,
// touches a texel whose alpha is not 0. `alpha` holds the mask's lower-left `mask_width` x
// `mask_height` texels, rows `stride` bytes apart, bottom row first; texels past it are 0.
// Lower-left corner and size in picture pixels, with a pixel to spare on every side; empty
// (width 0) when the mask is 0 everywhere. Elsewhere the light adds nothing, and the darkening
// mode leaves black.
struct GlowArea {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
GlowArea glow_area(const uint8_t* alpha, int32_t mask_width, int32_t mask_height, int32_t stride,
                   int32_t downsample, int32_t width, int32_t height);

// Glow mode 1 adds glow colour x blurred mask to the frame; mode 2 also scales the frame by the
// blurred mask, so that what does not glow darkens. Mode 0 does nothing. Run by the object pass
// after the effects of kind 2.
void glow_pass(core::DemoContext& ctx, content::Scene& scene);

// Before the depth-of-field depth image: where the driver has framebuffer objects and the window
// is not multisampled, the image is drawn straight into the depth-of-field texture, which is the
// picture's size, and dof_capture gives the window back instead of copying. Otherwise nothing:
// the image is drawn in the window.
void dof_image_begin(core::DemoContext& ctx);

// Before the main pass: when the frame's last pass reads the whole picture (the depth-of-field
// blur when `dof`, else the colour matrix when the scene has colour operations), the picture
// sits at the window's corner, the window is not multisampled and the driver has framebuffer
// objects, the frame is drawn into the frame texture (the picture's size) instead of the window,
// with the same pixel coordinates; that last pass reads it there without a copy and draws into
// the window. Otherwise nothing.
void frame_image_begin(core::DemoContext& ctx, bool dof);
// At the end of the frame: when the frame is still in the frame texture (its last pass did not
// run), it is copied into the window.
void frame_image_end(core::DemoContext& ctx);

// Copies the depth-of-field depth image, just drawn into the picture rectangle, into the
// depth-of-field texture (or, after dof_image_begin drew it there, binds the window again). The
// main pass then draws over it.
void dof_capture(core::DemoContext& ctx);

// Blurs the frame by each pixel's distance from the focus, read from the captured depth image.
// A scene with colour operations gets its colour matrix in the same pass when the combined
// program exists; then the result is true, the projection stays orthographic as the colour
// matrix pass leaves it, and color_matrix_pass must not run for the frame.
bool dof_blur_pass(core::DemoContext& ctx, content::Scene& scene, int32_t time_ms);

// Applies the scene's colour matrix (color_matrix_build at `time_ms`) to every pixel of the
// picture; nothing for an empty list. The last pass of a frame: the projection stays
// orthographic.
void color_matrix_pass(core::DemoContext& ctx, content::Scene& scene, int32_t time_ms);

}  // namespace zarvo::render
