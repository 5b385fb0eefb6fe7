// The fractal volume effects.
#include "effects/fractal/fractal.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "content/envelope.h"
#include "content/scene.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "effects/fractal/slice_bounds.h"
#include "programs/program_text.h"
#include "render/gl_state.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

// Draws a quaternion-style volume as a stack of flat slices turned to face the view, each cut out
// of one 3D texture by a threshold program and added to the frame. Set-up uploads a slot's quad,
// makes or reuses the volume of its routine, and builds the two programs; the frame step needs all
// of these to exist. The volume's texture name travels from set-up to frame in param[0], and the
// same name finds the coarse blocks that bound each slice. Textures, blocks and programs sit in
// one shared record, so slots with the same routine share a volume until the release function
// clears it.
constexpr float kDegreesPerRadian = 57.295776f;

// The routines in table order, their recipes, and the process-wide texture of each.
constexpr int kRoutineCount = 4;
// The order is a contract: the same index selects the recipe, the shared texture and the blocks,
// and the volume functions below pass it as a literal 0 to 3. Moving an entry means moving all of
// them.
VolumeRoutine* const kRoutines[kRoutineCount] = {volume_fractal, volume_small_1, volume_small_2,
                                                 volume_brain};
constexpr VolumeRecipe kRecipes[kRoutineCount] = {
    {300, {-0.2, 0.8, 0, 0}},
    {10, {-0.125, -0.256, 0.847, 0.0895}},
    {25, {-0.45, -0.447, 0.181, 0.306}},
    {35, {-0.162, 0.163, 0.56, -0.599}},
};

// A name of 0 means not made yet, which is what set-up tests before building.
struct FractalShared {
  GLuint volumes[kRoutineCount] = {};
  VolumeBlocks blocks[kRoutineCount];  // of each volume, made with it
  GLuint vertex_program = 0;
  GLuint fragment_program = 0;
};
FractalShared g_shared;

// The texture coordinate is the texture matrix times the object-space position; the clip position
// comes from the fixed pipeline.
constexpr const char* kVertexText[] = {
    "OPTION ARB_position_invariant;\n",
    "PARAM texture[4] = {state.matrix.texture[0]};\n",
    "TEMP eyeVertex;\n",
    "DP4 eyeVertex.x, texture[0], vertex.position;\nDP4 eyeVertex.y, texture[1], "
    "vertex.position;\nDP4 eyeVertex.z, texture[2], vertex.position;\nDP4 eyeVertex.w, "
    "texture[3], vertex.position;\n",
    "SWZ result.texcoord[0],eyeVertex,x,y,z,1;",
};

// A fragment survives only where the filtered volume reaches the diffuse colour in every channel
// (and the specular green reaches the diffuse alpha); what lies above the threshold, times the
// specular red, is added to the frame.
constexpr const char* kFragmentText[] = {
    "TEMP texel,temp;\n",
    "TEX texel, fragment.texcoord[0],texture[0],3D;\n",
    "MOV texel.a,state.material.specular.g;\n",
    "SUB texel,texel,state.material.diffuse;\nKIL texel;\n",
    "MUL texel,texel,state.material.specular.r;\n",
    "MOV result.color,texel;\n",
};

// The array's length is deduced, so the pieces are appended in table order with no terminator; the
// array type keeps a bare pointer from being passed by mistake.
template <size_t N>
void build_program(GLuint* name, GLenum target, const char* const (&parts)[N]) {
  programs::program_begin(name, target);
  for (const char* part : parts) programs::program_append(part);
  programs::program_finish(*name, target);
}

// Compares function addresses, so a null or foreign routine falls through to the throw rather than
// yielding an index.
int routine_index(VolumeRoutine* routine) {
  for (int r = 0; r < kRoutineCount; ++r) {
    if (kRoutines[r] == routine) return r;
  }
  throw core::DemoError("", "fractal slot without a volume routine");
}

// The routine of table position `r`, run on `slot`.
void volume_routine(int r, content::EffectInstance& slot) {
  // A reference, so the assignment further down records the new texture in the shared table.
  GLuint& name = g_shared.volumes[r];
  // A volume already made is reused without looking at param[1]: the edge of the slot that came
  // first holds for later ones. Both ways out leave the texture bound and 3D texturing enabled, as
  // fractal_setup relies on.
  if (name != 0) {
    slot.param[0].set_int(static_cast<int32_t>(name));
    glEnable(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, name);
    return;
  }
  const int n = slot.param[1].as_int();
  // Checked before the allocation, whose size grows with the cube of the edge: an edge of 100
  // takes 1,000,000 bytes.
  if (n < 1 || n > kJuliaMaxEdge) {
    throw core::DemoError(slot.file_name, "fractal volume edge " + std::to_string(n) +
                                              " is not 1 to " + std::to_string(kJuliaMaxEdge));
  }
  const size_t edge = static_cast<size_t>(n);
  std::vector<uint8_t> voxels(edge * edge * edge);
  julia_volume(voxels, kRecipes[r].iterations, kRecipes[r].constant, n);
  glEnable(GL_TEXTURE_3D);
  name = core::gl_names::texture();
  slot.param[0].set_int(static_cast<int32_t>(name));
  glBindTexture(GL_TEXTURE_3D, name);
  // Rows are n bytes with no padding. At the usual alignment of 4, an edge of 30 would be read as
  // rows of 32 bytes, skewing the volume and running past the end of the vector.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::glTexImage3DEXT(GL_TEXTURE_3D, 0, GL_LUMINANCE8, n, n, n, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                      voxels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Must come before the voxels are dropped; the blocks are later used to skip the empty parts of
  // slices.
  g_shared.blocks[r] = volume_blocks(voxels, n);
  // The bytes go now: only the texture keeps the volume (and its coarse grid of blocks).
  std::vector<uint8_t>().swap(voxels);
}

// With a buffer object bound, GL takes the pointer argument as a byte offset into it.
const void* offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

void fractal_setup(content::Scene& scene, content::EffectInstance& slot) {
  const core::DemoContext& ctx = *scene.settings;
  const SliceQuad quad = slice_quad();
  slot.vertex_buffer = core::gl_names::buffer();
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, slot.vertex_buffer);
  gl::glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof quad.vertices, quad.vertices, GL_STATIC_DRAW_ARB);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  slot.index_buffer = core::gl_names::buffer();
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, slot.index_buffer);
  gl::glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof quad.indices, quad.indices,
                      GL_STATIC_DRAW_ARB);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);

  VolumeRoutine* routine = effect_variant_of<VolumeRoutine>(slot);
  if (routine == nullptr) throw core::DemoError(slot.file_name, "fractal slot without a volume");
  // Leaves the volume bound, so the texture parameters below apply to it, whether new or reused.
  routine(slot);
  if (ctx.texture_settings.anisotropy != 0) {
    glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    static_cast<float>(ctx.texture_settings.anisotropy));
  }
  // The corners of a turned slice can leave the texture cube. Clamping to the border gives them
  // the border colour, 0 by default, instead of smearing the outermost voxels outwards.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Just level 0 is uploaded, so a mipmapping filter, GL's default for minification, would leave
  // the texture incomplete.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_3D, 0);
  glDisable(GL_TEXTURE_3D);

  if (g_shared.vertex_program == 0) {
    build_program(&g_shared.vertex_program, GL_VERTEX_PROGRAM_ARB, kVertexText);
  }
  if (g_shared.fragment_program == 0) {
    build_program(&g_shared.fragment_program, GL_FRAGMENT_PROGRAM_ARB, kFragmentText);
  }
}

// Channels 0 to 2 hold the position, 3 to 5 heading, pitch and bank in radians, and 6 to 8 the
// scale; t is in seconds.
float channel(const content::EffectInstance& slot, int c, float t) {
  return content::envelope_evaluate(slot.channels[c], t);
}

// The blocks of the volume named `texture`; null for a name no routine made.
const VolumeBlocks* blocks_of(GLuint texture) {
  for (int r = 0; r < kRoutineCount; ++r) {
    if (texture != 0 && g_shared.volumes[r] == texture && g_shared.blocks[r].n > 0) {
      return &g_shared.blocks[r];
    }
  }
  return nullptr;
}

// The window rectangle (x, y, width, height) that holds the part `rect` of a slice quad drawn
// with projection `projection` and the modelview translation (-p_x, p_y, -p_z + z) x scale s x
// facing rotation Q, widened by two pixels and cut to the viewport. False when a corner lies
// behind the eye, where the rectangle says nothing.
bool window_box(const SliceRect& rect, const float projection[16], const float facing[16],
                const float p[3], const float s[3], float z, const GLint viewport[4],
                GLint box[4]) {
  // Inverted extremes, so the first corner replaces both.
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of the corner picks x and bit 1 picks y: corner 2 is (x0, y1). The depth is that of
    // the quad's vertices.
    const float v[3] = {corner & 1 ? rect.x1 : rect.x0, corner & 2 ? rect.y1 : rect.y0, -0.5f};
    // Repeats on the CPU the modelview built in the slice loop of fractal_frame, signs included. A
    // change to one must be made in both, or the scissor cuts visible parts away.
    float eye[4] = {-p[0], p[1], -p[2] + z, 1};
    for (int r = 0; r < 3; ++r) {
      eye[r] += s[r] * (facing[r] * v[0] + facing[4 + r] * v[1] + facing[8 + r] * v[2]);
    }
    float clip[4];
    for (int r = 0; r < 4; ++r) {
      clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                projection[12 + r] * eye[3];
    }
    // Written as a negation so that a NaN is refused as well as a w at or below zero.
    if (!(clip[3] > 1e-6f)) return false;
    for (int a = 0; a < 2; ++a) {
      // Maps -1 to 1 onto the viewport: at origin 0 and width 800, a quotient of 0.5 gives (0.5 +
      // 1) x 0.5 x 800 = 600.
      const float w = float(viewport[a]) + (clip[a] / clip[3] + 1) * 0.5f * float(viewport[2 + a]);
      lo[a] = std::min(lo[a], w);
      hi[a] = std::max(hi[a], w);
    }
  }
  for (int a = 0; a < 2; ++a) {
    // Extremes of 100.4 and 200.2 give first 98 and end 203, a width of 105, when the viewport
    // does not cut them.
    const float first = std::max(std::floor(lo[a]) - 2, float(viewport[a]));
    const float end = std::min(std::ceil(hi[a]) + 2, float(viewport[a] + viewport[2 + a]));
    box[a] = GLint(first);
    // A rectangle wholly outside the viewport gives a negative difference. It becomes 0, which the
    // caller takes as nothing to draw; glScissor rejects negative sizes.
    box[2 + a] = std::max(GLint(end) - box[a], 0);
  }
  return true;
}

void fractal_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  slot.restart = 0;  // the frame is a pure function of the scene time
  const float t = static_cast<float>(time_ms) * 0.001f;
  float p[3], s[3];
  for (int c = 0; c < 3; ++c) {
    p[c] = channel(slot, c, t);
    s[c] = channel(slot, 6 + c, t);
  }
  const float heading = channel(slot, 3, t) * kDegreesPerRadian;
  const float pitch = channel(slot, 4, t) * kDegreesPerRadian;
  const float bank = channel(slot, 5, t) * kDegreesPerRadian;

  // The same facing matrix goes to GL and to window_box, so drawing and bounds agree.
  float projection[16], facing[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  facing_rotation(projection, facing);

  float diffuse[4], specular[4];
  for (int c = 0; c < 4; ++c) {
    diffuse[c] = slot.param[40 + c].as_float();
    specular[c] = slot.param[44 + c].as_float();
  }
  // The material serves as program parameters, not lighting: diffuse is the threshold and specular
  // red the gain. A texel of 0.6 with threshold 0.4 and gain 2 adds (0.6 - 0.4) x 2 = 0.4.
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);

  render::gl_state(render::GLS_BLEND_ONE | render::GLS_FRONT_CCW | render::GLS_VERTEX_PROGRAM |
                   render::GLS_FRAGMENT_PROGRAM | render::gls_texture(0, render::GLS_TEX_3D));

  // The modelview stack is borrowed to multiply the volume matrix. Applied to a point, it scales
  // first, then turns, then moves the centre to the middle of the texture cube. At 0.65 an
  // unturned slice spans 0.175 to 0.825. The push also protects the caller's matrix from the loads
  // in the loop.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.5f, 0.5f, 0.5f);
  glRotatef(heading, 0, 1, 0);
  glRotatef(pitch, 1, 0, 0);
  glRotatef(bank, 0, 0, 1);
  glScalef(0.65f, 0.65f, 0.65f);
  float volume[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, volume);

  glBindTexture(GL_TEXTURE_3D, static_cast<GLuint>(slot.param[0].as_int()));
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, g_shared.fragment_program);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, g_shared.vertex_program);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, slot.vertex_buffer);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, slot.index_buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, offset(0));

  // Where the filtered volume is 0 the threshold program discards the fragment whenever a
  // colour threshold is above 0 (as every row's is): each slice is drawn only inside the window
  // rectangle of its part that reaches an occupied block, and not at all when it has none.
  const int m = slot.param[38].as_int();
  const VolumeBlocks* blocks = blocks_of(static_cast<GLuint>(slot.param[0].as_int()));
  // The loop needs the scissor box for itself, so when the test is already on, the caller's box is
  // left alone and slices are drawn whole.
  const bool bounded = blocks != nullptr && (diffuse[0] > 0 || diffuse[1] > 0 || diffuse[2] > 0) &&
                       glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE;
  // Static to keep its storage between frames. It is shared by all slots and refilled by each
  // bounded frame before use.
  static std::vector<SliceRect> rects;
  GLint viewport[4] = {}, scissor[4] = {};
  if (bounded) {
    slice_rects(*blocks, volume, m, rects);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glEnable(GL_SCISSOR_TEST);
  }
  for (int i = 0; i < m; ++i) {
    // The one depth moves the slice both through the volume and through the scene, so neighbouring
    // slices show neighbouring cuts.
    const float z = slice_depth(i, m);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(volume);
    // The quad lies at z = -0.5, so adding z + 0.5 puts the sampled plane at exactly z before the
    // volume matrix applies.
    glTranslatef(0, 0, z + 0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-p[0], p[1], -p[2]);
    glTranslatef(0, 0, z);
    // The scale comes after the facing turn when applied to a vertex, so it stretches along the
    // scene's axes, not the slice's own.
    glScalef(s[0], s[1], s[2]);
    glMultMatrixf(facing);
    if (bounded) {
      const SliceRect& rect = rects[size_t(i)];
      // Skipping here is harmless to the matrices: the next slice reloads both, and the mode is
      // already modelview for the pop after the loop.
      if (rect.empty()) continue;
      GLint box[4];
      // With a corner behind the eye there is no usable bound, so the slice falls back to the
      // whole viewport.
      if (!window_box(rect, projection, facing, p, s, z, viewport, box)) {
        for (int k = 0; k < 4; ++k) box[k] = viewport[k];
      }
      if (box[2] == 0 || box[3] == 0) continue;
      glScissor(box[0], box[1], box[2], box[3]);
    }
    glDrawElements(GL_QUADS, kSliceIndices, GL_UNSIGNED_SHORT, offset(0));
  }
  // The bounded path runs only if the test was off, so turning it off and putting the box back
  // restores the caller's state.
  if (bounded) {
    glDisable(GL_SCISSOR_TEST);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  }

  glDisableClientState(GL_VERTEX_ARRAY);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  glBindTexture(GL_TEXTURE_3D, 0);
  glPopMatrix();
  glDisable(GL_ALPHA_TEST);
  render::texture_units_reset(ctx);
  render::gl_state(render::GLS_CLEAN);
}

}  // namespace

void volume_fractal(content::EffectInstance& slot) {
  volume_routine(0, slot);
}
void volume_small_1(content::EffectInstance& slot) {
  volume_routine(1, slot);
}
void volume_small_2(content::EffectInstance& slot) {
  volume_routine(2, slot);
}
void volume_brain(content::EffectInstance& slot) {
  volume_routine(3, slot);
}

VolumeRecipe volume_recipe(VolumeRoutine* routine) {
  return kRecipes[routine_index(routine)];
}

// A 5 by 5 grid over -0.5 to 0.5 in steps of 0.25, joined into 16 quads of four indices.
SliceQuad slice_quad() {
  SliceQuad q{};
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      float* v = &q.vertices[(row * 5 + column) * 3];
      v[0] = -0.5f + 0.25f * static_cast<float>(column);
      v[1] = -0.5f + 0.25f * static_cast<float>(row);
      v[2] = -0.5f;
    }
  }
  uint16_t* index = q.indices;
  for (int l = 0; l < 4; ++l) {
    for (int k = 0; k < 4; ++k) {
      // Row 1, column 2 gives first = 7 and the quad 7, 8, 13, 12, which runs counter-clockwise in
      // x and y.
      const int first = 5 * l + k;
      for (int corner : {first, first + 1, first + 6, first + 5}) {
        *index++ = static_cast<uint16_t>(corner);
      }
    }
  }
  return q;
}

float slice_depth(int i, int m) {
  // A single slice sits in the middle, and the division by m - 1 = 0 is avoided. Five slices give
  // -0.5, -0.25, 0, 0.25 and 0.5.
  if (m <= 1) return 0;
  return static_cast<float>(i) / static_cast<float>(m - 1) - 0.5f;
}

// The CPU counterpart of the texture matrix and vertex program in fractal_frame; it has to follow
// any change to either.
void slice_texcoord(const float volume[16], float x, float y, int i, int m, float out[3]) {
  // Texture matrix V x translation (0, 0, z + 0.5) applied to (x, y, -0.5, 1).
  const float v[4] = {x, y, -0.5f + (slice_depth(i, m) + 0.5f), 1};
  for (int r = 0; r < 3; ++r) {
    out[r] = volume[r] * v[0] + volume[4 + r] * v[1] + volume[8 + r] * v[2] + volume[12 + r] * v[3];
  }
}

// Normalises the rows of the upper 3 by 3 part and transposes it. For perpendicular rows that is
// the inverse, which cancels the turn held in the projection matrix.
void facing_rotation(const float projection[16], float out[16]) {
  for (int k = 0; k < 16; ++k) out[k] = projection[k];
  for (int r = 0; r < 3; ++r) {
    // Storage is by column, so r, r + 4 and r + 8 are one row. A row (2, 0, 0) has length 2 and
    // becomes (1, 0, 0); a zero row is left as it is.
    const float length =
        std::sqrt(out[r] * out[r] + out[r + 4] * out[r + 4] + out[r + 8] * out[r + 8]);
    if (length == 0) continue;
    out[r] /= length;
    out[r + 4] /= length;
    out[r + 8] /= length;
  }
  // Clears the perspective row and the translation, leaving a pure 3 by 3 part.
  for (int k : {3, 7, 11, 12, 13, 14}) out[k] = 0;
  out[15] = 1;
  std::swap(out[1], out[4]);
  std::swap(out[2], out[8]);
  std::swap(out[6], out[9]);
}

// A name that its owner no longer holds is just forgotten, not released twice. Slots keep the old
// texture name in param[0], so they must be set up again before the next frame.
void fractal_shared_release() {
  auto release = [](core::gl_names::Kind kind, GLuint& name) {
    if (name != 0 && core::gl_names::owns(kind, name)) core::gl_names::release(kind, name);
    name = 0;
  };
  for (GLuint& name : g_shared.volumes) release(core::gl_names::TEXTURE, name);
  for (VolumeBlocks& blocks : g_shared.blocks) blocks = VolumeBlocks{};
  release(core::gl_names::PROGRAM, g_shared.vertex_program);
  release(core::gl_names::PROGRAM, g_shared.fragment_program);
}

const EffectFamily kFractalFamily = {content::EFFECT_IN_OBJECT_PASS, fractal_setup, fractal_frame};

}  // namespace zarvo::effects
