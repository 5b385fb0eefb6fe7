// The post-processing resources: the screen-sized copy of the frame, the depth texture and the
// programs of the glow, depth-of-field and colour-matrix passes. Built while each scene is
// prepared at load time, each at most once per run (the colour-matrix program once per scene).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "core/demo_context.h"
#include "programs/material_fragment_program.h"

namespace zarvo::programs {

// Shared by every scene; the engine record holds one instance. Names are 0 until built.
struct PostResources {
  GLuint screen_texture = 0;  // RGBA8, post_width x post_height of the first scene needing it
  int32_t screen_width = 0;   // its size
  int32_t screen_height = 0;
  GLuint depth_texture = 0;  // RGBA8 512 x 512, clamp to a white border
  // The depth-of-field depth image, the picture's size (frame_width x frame_height): the blur
  // samples it and the frame (frame_texture) with the same coordinates, and the shadow pass
  // renders into depth_texture itself (a framebuffer attachment, where the original's pbuffer
  // kept its own image), so the two may not share it.
  GLuint dof_texture = 0;
  GLuint dof_blur_program = 0;  // ARB fragment
  // The blur with the colour matrix applied to its result (rows in kDofLocalColorRows): one pass
  // and one copy of the frame fewer for a scene with both. Made when such a scene is prepared.
  GLuint dof_color_program = 0;
  GLuint glow_blur_h_program = 0;  // fragment, in the run's dialect
  GLuint glow_blur_v_program = 0;
  // The light of the enlarged blurred mask, blended onto the frame: with the mask blurred at
  // the shrunken size, the cheaper form of the full-size vertical pass, for the ARB dialect (0
  // with the NV one, which keeps the full-size pass).
  GLuint glow_light_program = 0;
  // The framebuffer object that the depth-of-field depth image is drawn into, dof_texture its
  // colour buffer, with a depth renderbuffer of dof_depth_width x dof_depth_height: the image
  // needs no copy out of the window. Made at the first frame with depth of field
  // (render/post_passes.h).
  GLuint dof_framebuffer = 0;
  GLuint dof_depth_buffer = 0;
  int32_t dof_depth_width = 0, dof_depth_height = 0;
  // The frame itself, drawn into frame_texture through its framebuffer object with the same
  // depth buffer, when the last pass of the frame reads the whole picture: that pass then reads
  // the frame without a copy (render/post_passes.h). Where the frame stays in the window, the
  // depth-of-field blur copies it here, beside its depth image.
  GLuint frame_texture = 0;
  GLuint frame_framebuffer = 0;
  // The size of dof_texture and frame_texture: the picture's, so that a lookup past its edge
  // clamps to the edge's texels instead of reading what lies beyond the picture in a larger
  // texture, and the drawing into them covers no more than the picture.
  int32_t frame_width = 0, frame_height = 0;
};

constexpr int32_t kDepthTextureSize = 512;

// One scene's part: what it needs (read) and its own post-processing fields (written). Each
// field is the scene render setting of the same name.
struct ScenePost {
  bool color_ops = false;       // `color_ops` is not empty
  uint8_t glow_mode = 0;        // `glow_mode`
  bool depth_of_field = false;  // some SceneCamera of the scene has `depth_of_field`
  int32_t post_width = 0;       // written
  int32_t post_height = 0;      // written
  GLuint color_program = 0;     // written when the scene has colour operations
};

// Creates `screen_texture` at `width` x `height` unless it exists. Also used by the screen
// effects, whose scenes may need the copy without any post pass of their own.
void screen_texture_require(PostResources& resources, int32_t width, int32_t height);

// The screen blur effect's 12-tap Gaussian along x (or y when `vertical`): the glow blur's offsets
// and weights in all four components (they sum to 1.12), spaced by the parameter `size` (ARB:
// program.local[kBlurLocalSize]; NV: the named parameter "size").
std::string screen_blur_text(FragmentDialect dialect, bool vertical);

// Creates `frame_texture` at frame_width x frame_height unless it exists.
void frame_texture_require(PostResources& resources);

// Gives dof_texture and frame_texture (those that exist) a picture of `width` x `height`, at
// once when it changes (a resized window). Leaves the texture binding of the active unit as it
// was.
void frame_textures_fit(PostResources& resources, int32_t width, int32_t height);

// 512, doubled until it reaches `reference` (capped at 2^30).
int32_t post_size(int32_t reference);

// Makes sure the screen texture (when it exists) holds a picture of `width` x `height`: a render
// larger than the size it was made for (a window grown past the screen size) re-specifies it at
// post_size of the new size, so the passes keep working inside the picture rectangle. Leaves the
// texture binding of the active unit as it was.
void post_textures_fit(PostResources& resources, int32_t width, int32_t height);

// Sizes the scene's post textures from the render size (full screen) or the screen size
// (windowed) of `ctx`, then creates what the scene needs and does not exist yet, in order:
// screen texture (colour operations, glow or depth of field) and the colour-matrix program
// (colour operations), depth texture, depth-of-field image (depth of field), depth-of-field
// blur, the glow programs and, where framebuffer objects exist, the glow images (glow on).
void post_resources_build(PostResources& resources, ScenePost& scene, const core::DemoContext& ctx,
                          FragmentDialect dialect);

}  // namespace zarvo::programs
