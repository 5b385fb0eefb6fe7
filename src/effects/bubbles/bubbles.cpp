// The bubble streams: buffers and shared resources at load time, upload and drawing per frame.
#include "effects/bubbles/bubbles.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "content/envelope.h"
#include "content/mipmap.h"
#include "content/scene.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"
#include "render/gl_state.h"
#include "render/scene_frame.h"

namespace zarvo::effects {

using content::EffectInstance;

namespace {

// 180 / pi, because the rotation envelopes hold radians and glRotatef takes degrees: an envelope
// value of 1.5707964 gives 90.
constexpr float kDegreesPerRadian = 57.295776f;

// Vertex program: the quad corner is the bubble's centre plus the camera's right and up axes
// (locals 0 to 3: R, -R, U, -U, picked by the corner) times the radius
//   size x (1 + 0.3 sin theta),  theta = pulse (local 6) + phase, brought below pi,
// the sine by its Taylor series (local 4). Sets: 0 the corner, 1 the centre, 2 the corner
// position with |radius|.
constexpr const char* kVertexText[] = {
    "PARAM projection[4] = {state.matrix.projection};\nPARAM model[4] = "
    "{state.matrix.modelview};\n",
    "TEMP eyeVertex,size,trigonometric_temp;ADDRESS a0;PARAM extra={0.1,0.3,3.1415926,-6.2831852};"
    "PARAM vectors[4]={program.local[0..3]};\n",
    "DP4 eyeVertex.x, model[0], vertex.position;\nDP4 eyeVertex.y, model[1], vertex.position;\n"
    "DP4 eyeVertex.z, model[2], vertex.position;\nDP4 eyeVertex.w, model[3], vertex.position;\n",
    "MOV result.texcoord[1],eyeVertex;\n",
    "ADD trigonometric_temp.z,program.local[6].x,vertex.texcoord[0].w;\n",
    "SGE trigonometric_temp.x,trigonometric_temp.z,extra.z;\n",
    "MAD trigonometric_temp.z,trigonometric_temp.x,extra.w,trigonometric_temp.z;\n",
    "MUL size,trigonometric_temp.z,trigonometric_temp.z;\n",
    "MUL size.yzw,size,size;\n",
    "MUL size.zw,size,size.x;\n",
    "MUL size.w,size,size.x;\n",
    "MUL size,size,trigonometric_temp.z;\n",
    "DP4 trigonometric_temp.x,size,program.local[4];\n",
    "ADD trigonometric_temp.x,trigonometric_temp.x,trigonometric_temp.z;\n",
    "MUL trigonometric_temp.x,trigonometric_temp.x,extra.y;\n",
    "ARL a0.x,vertex.texcoord[0].x;\n",
    "MAD size,trigonometric_temp.x,vertex.texcoord[0].z,vertex.texcoord[0].z;\n",
    "MAD eyeVertex,vectors[a0.x],size,eyeVertex;\n",
    "ARL a0.x,vertex.texcoord[0].y;\n",
    "MAD eyeVertex,vectors[a0.x+2],size,eyeVertex;\n",
    "ABS size.w,size.x;\n",
    "MOV size.xyz,eyeVertex;MOV result.texcoord[2],size;\n",
    "DP4 result.position.x, projection[0], eyeVertex;\nDP4 result.position.y, projection[1], "
    "eyeVertex;\nDP4 result.position.z, projection[2], eyeVertex;\nDP4 result.position.w, "
    "projection[3], eyeVertex;\n",
    "MOV result.color.primary,vertex.color;\n",
    "SWZ result.texcoord[0],vertex.texcoord[0],x,y,0,1;\n",
};

// Fragment program: the texture's blue (the sphere's depth) pushes the fragment towards the
// viewer along the camera's forward axis (local 0) by the radius; the normal runs from the
// bubble's centre to that point. The front is lit by light 0 as seen from the eye-space camera
// (env 1), the back (the normal turned round) as seen from the camera (env 0), both added; the
// colour is weighted by the texture's alpha, and the alpha becomes 2 (max + min) of the colour.
constexpr const char* kShadeSpecular =
    "LG2 light.w,texel.x;\nMUL light.w,light.w,state.material.shininess.x;\nEX2 texel,light.w;\n";
// Needs viewVector and light at unit length already. It is spliced in twice and reads whichever
// viewVector is current, so the eye-space camera's highlight and the camera's get their own half
// vector from the same light.
constexpr const char* kHalfWay =
    "ADD halfWay,viewVector,light;\nDP3 halfWay.w, halfWay,halfWay;\nRSQ halfWay.w, halfWay.w;\n"
    "MUL halfWay.xyz, halfWay, halfWay.w;\n";
// Leaves just the reciprocal length in viewVector.w; xyz is still unscaled afterwards. The MUL
// that follows each use applies it, so the two must stay together.
constexpr const char* kViewNormalise =
    "DP3 viewVector.w, viewVector, viewVector;\nRSQ viewVector.w, viewVector.w;\n";
// The order matters because registers are reused: texel holds the texture sample only until
// color.a and nrm_normal are taken from it, then carries lighting terms. A blue byte of 255
// decodes to 1 and pushes the point out by the whole radius, while 128 decodes to about 0 and
// leaves it on the quad. At the end, a colour of (0.5, 0.25, 0) gets alpha 2 x (0.5 + 0) = 1.
constexpr const char* kFragmentText[] = {
    "TEMP texel,position,viewVector,normal,nrm_normal,light_vector,\t\t\tsecondary_color,halfWay,"
    "light,color,color_temp;PARAM offset=-0.2;\n",
    "PARAM two=2.0;PARAM m_one=-1.0;PARAM half=0.5;\n",
    "TEX texel, fragment.texcoord[0],texture[0],2D;\n",
    "MOV color.a,texel.a;\n",
    "MAD nrm_normal, texel,two,m_one;\n",
    "MUL normal,nrm_normal.b,-program.local[0];\n",
    "MAD position.xyz,normal,fragment.texcoord[2].w,fragment.texcoord[2];\n",
    "SUB normal, position,fragment.texcoord[1];\n",
    "DP3 normal.a, normal,normal;RSQ normal.a,normal.a;MUL normal.rgb,normal,normal.a;\n",
    "SUB viewVector,program.env[1],position;\n",
    kViewNormalise,
    "MUL viewVector.xyz, viewVector.w,viewVector;\n",
    "SWZ light_vector,state.light[0].position,-x,y,-z,0;\n",
    "SUB light_vector,light_vector, position;\n",
    "DP3 light.a, light_vector,light_vector;\nRSQ light.a, light.a;\n"
    "MUL light.rgb, light_vector, light.a;\n",
    "DP3_SAT texel, normal, light;\nMUL color.rgb, texel,state.lightprod[0].diffuse;\n",
    kHalfWay,
    "DP3_SAT texel,halfWay,normal;\n",
    kShadeSpecular,
    "MUL secondary_color, texel,state.lightprod[0].specular;\n",
    "ADD color.rgb, color,secondary_color;\n",
    "SUB viewVector,program.env[0],position;\n",
    kViewNormalise,
    "MUL viewVector.xyz, viewVector.w,viewVector;\n",
    "MOV normal, -normal;\n",
    "DP3_SAT texel, normal, light;\nMUL color_temp.rgb, texel,state.lightprod[0].diffuse;\n",
    kHalfWay,
    "DP3_SAT texel,halfWay,normal;\n",
    "DP3_SAT texel,halfWay,normal;\n",
    kShadeSpecular,
    "MUL secondary_color, texel,state.lightprod[0].specular;\n",
    "ADD color_temp, color_temp,secondary_color;\n",
    "ADD color.rgb, color,color_temp;\n",
    "MUL color.rgb,color, color.a;\n",
    "MAX texel.r,color.r,color.g;MAX texel.r,texel.r,color.b;\n",
    "MIN texel.g,color.r,color.g;MIN texel.g,texel.g,color.b;\n",
    "ADD texel.b,texel.r,texel.g;MUL texel.b,texel.b,two;\n",
    "MOV color.a,texel.b;\n",
    "MOV result.color, color;",
};

// GL names used in common by the bubble slots. Zero means not made yet, and the first bubble_setup
// that finds a zero makes the object.
struct Shared {
  GLuint texture = 0;
  // Also stands for the fragment program when bubble_setup tests for zero, so the two must be made
  // and forgotten together.
  GLuint vertex_program = 0;
  GLuint fragment_program = 0;
};
Shared g_shared;

// Taking the array by reference lets N be deduced, so a text can gain or lose pieces without a
// count to update. The pieces are appended in array order, which is the order of the instructions.
template <size_t N>
GLuint build_program(GLenum target, const char* const (&texts)[N]) {
  GLuint name = 0;
  programs::program_begin(&name, target);
  for (const char* text : texts) programs::program_append(text);
  programs::program_finish(name, target);
  return name;
}

void make_texture(const content::TextureSettings& settings) {
  const std::vector<uint8_t> rgba = bubble_texture_bytes();
  g_shared.texture = core::gl_names::texture();
  glBindTexture(GL_TEXTURE_2D, g_shared.texture);
  // The quad's coordinates reach 0 and 1 exactly, so with repeat wrapping linear filtering would
  // blend in texels from the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Zero means no anisotropic filtering and leaves the GL default; the extension rejects values
  // below 1.
  if (settings.anisotropy != 0) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    static_cast<float>(settings.anisotropy));
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  content::texture_image_with_mipmaps(GL_RGBA, GL_RGBA, kBubbleTextureSize, kBubbleTextureSize, 4,
                                      rgba.data());
  // After the levels, so that the driver does not build them once more.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// GL copies the data, so the caller may drop its array afterwards, as bubble_setup does with its
// indices. The target is left unbound, because array pointers set while a buffer is bound are
// taken as offsets into it.
GLuint make_buffer(GLenum target, size_t bytes, const void* data, GLenum usage) {
  const GLuint name = core::gl_names::buffer();
  gl::glBindBufferARB(target, name);
  gl::glBufferDataARB(target, static_cast<GLsizeiptrARB>(bytes), data, usage);
  gl::glBindBufferARB(target, 0);
  return name;
}

// bubble_stream_init must come first: it rejects a bad bubble count and gives the vectors the
// sizes that the buffers below are made from.
void bubble_setup(content::Scene& scene, EffectInstance& slot) {
  const core::DemoContext& ctx = *scene.settings;
  BubbleState& state = bubble_stream_init(slot);
  const size_t n = state.bubbles.size();
  // Holds zeros until the first frame. It is dynamic because bubble_frame rewrites it whole each
  // time, at 48 bytes a bubble (4 vertices x 3 floats).
  slot.vertex_buffer = make_buffer(GL_ARRAY_BUFFER_ARB, state.positions.size() * sizeof(float),
                                   state.positions.data(), GL_DYNAMIC_DRAW_ARB);
  // bubble_frame passes the corner records to GL as four floats with a stride of 16, so a new
  // field or padding would shift what the vertex program reads.
  static_assert(sizeof(BubbleCorner) == 16);
  state.corner_buffer =
      make_buffer(GL_ARRAY_BUFFER_ARB, state.corners.size() * sizeof(BubbleCorner),
                  state.corners.data(), GL_STATIC_DRAW_ARB);
  // Sixteen bits are enough: kMaxBubbles x 4 = 1800 vertices at most. Raising the limit past 16384
  // bubbles would make the indices wrap.
  std::vector<uint16_t> indices(n * kBubbleVertices);
  // Vertices are stored quad by quad, so the indices simply count up: bubble 2 uses 8 to 11.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i);
  slot.index_buffer = make_buffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indices.size() * sizeof(uint16_t),
                                  indices.data(), GL_STATIC_DRAW_ARB);
  if (g_shared.texture == 0) make_texture(ctx.texture_settings);
  if (g_shared.vertex_program == 0) {
    g_shared.vertex_program = build_program(GL_VERTEX_PROGRAM_ARB, kVertexText);
    g_shared.fragment_program = build_program(GL_FRAGMENT_PROGRAM_ARB, kFragmentText);
  }
  // The frame reads these names from the slot and not from g_shared, so a slot keeps the old ones
  // after bubble_shared_forget until its setup runs again.
  slot.param[BUBBLE_TEXTURE].set_int(static_cast<int32_t>(g_shared.texture));
  slot.vertex_program = g_shared.vertex_program;
  slot.fragment_program = g_shared.fragment_program;
}

// The first three elements of a row of the row-major projection, normalised.
void axis(const float* rows, int row, float out[4]) {
  const float* r = &rows[4 * row];
  const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  // A row of zero length gives a zero axis instead of a division by zero.
  const float inverse = length > 0 ? 1 / length : 0;
  // Dividing by the length takes out the projection's scale: a row of (0, 1.5, 0) becomes (0, 1,
  // 0), so the field of view does not change the radius in scene units.
  for (int k = 0; k < 3; ++k) out[k] = r[k] * inverse;
  // The vertex program adds multiples of the axes to all four components of the eye position, so a
  // zero here keeps its w as it was.
  out[3] = 0;
}

// Relies on the state, buffers and program names that bubble_setup left in the slot. The motion
// runs first, then the upload, then the draw, so the picture shows the positions of this same
// time_ms.
void bubble_frame(core::DemoContext&, EffectInstance& slot, int32_t time_ms) {
  BubbleState& state = effect_state<BubbleState>(slot);
  const float pulse = bubble_pulse(time_ms);
  // Runs even while a delayed stream is hidden: it keeps BUBBLE_LAST_TIME current, so the first
  // visible update does not get the whole waiting time as its dt.
  bubble_routine(slot)(slot, time_ms);
  const auto bytes = static_cast<GLsizeiptrARB>(state.positions.size() * sizeof(float));
  // Stays bound past the upload, because glVertexPointer further down takes its data from this
  // buffer.
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, slot.vertex_buffer);
  if (void* mapped = gl::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_WRITE_ARB)) {
    std::memcpy(mapped, state.positions.data(), static_cast<size_t>(bytes));
    gl::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
  } else {
    // Mapping can fail and return null; the same bytes then go through a plain upload, so the
    // frame still draws current positions.
    gl::glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, bytes, state.positions.data());
  }

  // The camera is in the projection matrix: its rows give the right, up and forward axes.
  float rows[16];
  // The transposed query returns the matrix row by row, which is the layout axis() indexes.
  glGetFloatv(GL_TRANSPOSE_PROJECTION_MATRIX_ARB, rows);
  float right[4], up[4], forward[4];
  axis(rows, 0, right);
  axis(rows, 1, up);
  axis(rows, 2, forward);

  using render::gls_texture;
  render::gl_state(render::GLS_DEPTH_WRITE_OFF | render::GLS_BLEND_ONE |
                   render::GLS_VERTEX_PROGRAM | render::GLS_FRAGMENT_PROGRAM |
                   gls_texture(0, render::GLS_TEX_2D));
  float diffuse[4], specular[4];
  for (int c = 0; c < 4; ++c) {
    diffuse[c] = slot.param[BUBBLE_DIFFUSE + c].as_float();
    specular[c] = slot.param[BUBBLE_SPECULAR + c].as_float();
  }
  // The fragment program reads state.lightprod[0], the product of light 0 and the front material,
  // so the slot's colours must arrive through glMaterial.
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  // The exponent of both highlights: a half-vector cosine of 0.99 still gives about 0.53, while
  // 0.9 gives about 0.001.
  glMaterialf(GL_FRONT, GL_SHININESS, 64);

  // The placement replaces the model-view matrix; the passes after this one find theirs again.
  glMatrixMode(GL_MODELVIEW);
  // bubble_placement loads the identity over the current matrix, so it must be saved first; the
  // pop below relies on the matrix mode still being model-view.
  glPushMatrix();
  bubble_placement(slot, time_ms);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(slot.param[BUBBLE_TEXTURE].as_int()));
  glColor3f(0, 1, 1);

  // Local parameters go to the program bound at the time of the call, so each program is bound
  // before its own locals are set.
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, slot.vertex_program);
  // Corner coordinate 0 picks the positive axis and 1 the negative, so corner (0, 0) lies at
  // centre + radius x (right + up) and the quad is two radii wide.
  const float minus_right[4] = {-right[0], -right[1], -right[2], 0};
  const float minus_up[4] = {-up[0], -up[1], -up[2], 0};
  // -1/3!, 1/5!, -1/7! and 1/9!, multiplied by theta to the powers 3, 5, 7 and 9; the program adds
  // theta itself afterwards.
  const float sine[4] = {-0.16666667f, 0.0083333338f, -0.00019841270f, 0.0000027557319f};
  const float cosine[4] = {-0.5f, 0.041666668f, -0.0013888889f, 0.000024801588f};
  // The program reads x alone. With pulse 3 and a vertex phase of 1, theta is 4, brought down to
  // -2.283; its sine is about -0.757, so the radius is 0.773 x size.
  const float phase[4] = {pulse, 0, 0, 0};
  gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kBubbleLocalAxes, right);
  gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kBubbleLocalAxes + 1,
                                    minus_right);
  gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kBubbleLocalAxes + 2, up);
  gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kBubbleLocalAxes + 3,
                                    minus_up);
  gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kBubbleLocalSine, sine);
  gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kBubbleLocalCosine, cosine);
  gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, programs::kBubbleLocalPulse, phase);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, slot.fragment_program);
  gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, programs::kBubbleLocalForward,
                                    forward);

  glEnableClientState(GL_VERTEX_ARRAY);
  // The null pointer is offset 0 in the positions buffer. GL records the bound buffer with this
  // call, so binding the corner buffer next does not disturb it.
  glVertexPointer(3, GL_FLOAT, 12, nullptr);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, state.corner_buffer);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // The four components are x, y, size and phase, in the field order of BubbleCorner; the vertex
  // program reads size as z and phase as w.
  glTexCoordPointer(4, GL_FLOAT, 16, nullptr);
  // The delayed motion makes the same test with the same time_ms, so the zeros from setup are
  // never drawn. State set-up and clean-up run either way.
  if (bubbles_shown(slot, time_ms)) {
    gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, slot.index_buffer);
    // There is one corner record per index, so the size of `corners` is also the index count.
    glDrawElements(GL_QUADS, static_cast<GLsizei>(state.corners.size()), GL_UNSIGNED_SHORT,
                   nullptr);
    gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  }
  // Unbinding keeps later pointers to client memory from being read as offsets into this buffer.
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopMatrix();
  render::gl_state(render::GLS_CLEAN);
}

}  // namespace

// Clears the names without deleting the GL objects, so the next bubble_setup makes new ones.
void bubble_shared_forget() {
  g_shared = Shared{};
}

// Overwrites the current model-view matrix and leaves that mode selected, so a caller that needs
// the old matrix must push it first. Quads do not turn with this rotation, since the vertex
// program adds the camera axes after the model-view transform.
void bubble_placement(const EffectInstance& slot, int32_t time_ms) {
  const float t = static_cast<float>(time_ms) * 0.001f;
  float v[6];
  for (int c = 0; c < 6; ++c) v[c] = content::envelope_evaluate(slot.channels[c], t);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (slot.parent != nullptr) {
    // A half turn about y negates x and z, the same change of signs that the translation below
    // makes by hand.
    glRotatef(180, 0, 1, 0);
    render::apply_parent_chain(slot.parent, slot.parent_kind);
  }
  // Channels 0 to 2 are the position: (1, 2, 3) places the stream at (-1, 2, -3).
  glTranslatef(-v[0], v[1], -v[2]);
  // Channels 3 to 5 turn about y, x and z. GL multiplies on the right, so a vertex is turned about
  // z first, then x, then y, and moved last; reordering these calls changes the pose.
  glRotatef(v[3] * kDegreesPerRadian, 0, 1, 0);
  glRotatef(v[4] * kDegreesPerRadian, 1, 0, 0);
  glRotatef(v[5] * kDegreesPerRadian, 0, 0, 1);
}

const EffectFamily kBubbleFamily = {content::EFFECT_IN_OBJECT_PASS, bubble_setup, bubble_frame};

}  // namespace zarvo::effects
