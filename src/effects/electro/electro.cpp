// The electro effects: set-up of the buffers and shared resources, and the glow drawing.
#include "effects/electro/electro.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "content/envelope.h"
#include "content/scene.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "effects/electro/electro_geometry.h"
#include "effects/electro/electro_resources.h"
#include "programs/program_slots.h"
#include "render/gl_state.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"

namespace zarvo::effects {

namespace {

using electro::ElectroVertex;

constexpr float kDegreesPerRadian = 57.295776f;

struct ElectroState {
  electro::ElectroRoutine routine = nullptr;  // the slot's variant, resolved once
  bool ribbon = false;
  GLsizei vertex_bytes = 0;  // the routine's whole array
  GLsizei index_count = 0;
  GLuint colour_coord_buffer = 0;  // two floats per vertex: where the colour map is read
  GLuint turbulence = 0;           // the shared resources
  GLuint colour_map = 0;
  GLuint program = 0;
};

// The current camera's position for this frame, or none.
const float* camera_position(const core::DemoContext& ctx) {
  return ctx.current_camera != nullptr ? ctx.current_camera->eye_position : nullptr;
}

GLuint static_buffer(GLenum target, GLsizeiptr bytes, const void* data, GLenum usage) {
  const GLuint name = core::gl_names::buffer();
  gl::glBindBufferARB(target, name);
  gl::glBufferDataARB(target, bytes, data, usage);
  gl::glBindBufferARB(target, 0);
  return name;
}

// What both set-ups share: the routine's array at time 0 into a dynamic vertex buffer, the
// triangle list and colour-map coordinates into static ones, and the shared resources.
template <size_t kIndices, size_t kCoords>
ElectroState& setup(content::Scene& scene, content::EffectInstance& slot, bool ribbon,
                    const std::array<uint16_t, kIndices>& indices,
                    const std::array<float, kCoords>& colour_coords) {
  const core::DemoContext& ctx = *scene.settings;
  ElectroState& state = effect_state_create<ElectroState>(slot);
  state.routine = effect_variant_of<std::remove_pointer_t<electro::ElectroRoutine>>(slot);
  if (state.routine == nullptr) {
    throw core::DemoError(scene.name, "an electro effect slot without a geometry routine");
  }
  state.ribbon = ribbon;
  const int vertices = ribbon ? electro::kRibbonVertices : electro::kGridVertices;
  state.vertex_bytes = static_cast<GLsizei>(vertices * sizeof(ElectroVertex));
  state.index_count = static_cast<GLsizei>(kIndices);
  slot.vertex_buffer =
      static_buffer(GL_ARRAY_BUFFER_ARB, state.vertex_bytes,
                    state.routine(slot, 0, camera_position(ctx)), GL_DYNAMIC_DRAW_ARB);
  // The one turbulence volume of the demo, made with the clip resources before the effects bind.
  state.turbulence = ctx.electro_noise_texture;
  if (state.turbulence == 0) {
    throw core::DemoError(scene.name, "an electro effect set up before the turbulence volume");
  }
  state.colour_map = electro::colour_map(
      ribbon ? electro::ColourMap::ribbon : electro::ColourMap::surface, ctx.texture_settings);
  state.colour_coord_buffer = static_buffer(GL_ARRAY_BUFFER_ARB, sizeof colour_coords,
                                            colour_coords.data(), GL_STATIC_DRAW_ARB);
  slot.index_buffer = static_buffer(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof indices, indices.data(),
                                    GL_STATIC_DRAW_ARB);
  state.program = electro::glow_program(ribbon && slot.param[8].as_int() != 0);
  return state;
}

void electro_setup(content::Scene& scene, content::EffectInstance& slot) {
  std::array<uint16_t, electro::kGridIndices> indices;
  const bool pole_gap =
      effect_variant_of<std::remove_pointer_t<electro::ElectroRoutine>>(slot) == electro::grid_cot;
  electro::grid_indices(indices, pole_gap);
  // s and t run from 0 to 1 over the rows and the columns.
  std::array<float, electro::kGridVertices * 2> coords;
  float b = -3.1415927f;
  for (int row = 0; row < electro::kGridSide; ++row) {
    float d = -1.5707964f;
    for (int col = 0; col < electro::kGridSide; ++col) {
      const size_t i = size_t(row * electro::kGridSide + col) * 2;
      coords[i] = (b + 3.1415927f) * 0.15915494f;
      coords[i + 1] = (d + 1.5707964f) * 0.31830987f;
      d += 0.08055366f;
    }
    b += 0.16110732f;
  }
  setup(scene, slot, false, indices, coords);
}

void ribbon_setup(content::Scene& scene, content::EffectInstance& slot) {
  std::array<uint16_t, electro::kRibbonIndices> indices;
  electro::ribbon_indices(indices);
  // Along the ribbon t runs from 0 to 1; s is 1 at the edges and 0 on the centre line.
  std::array<float, electro::kRibbonVertices * 2> coords;
  for (int k = 0; k < electro::kRibbonSamples; ++k) {
    const float t = static_cast<float>(k) * 0.005291005f;
    const float s[3] = {1, 0, 1};
    for (int v = 0; v < 3; ++v) {
      coords[size_t(k * 3 + v) * 2] = s[v];
      coords[size_t(k * 3 + v) * 2 + 1] = t;
    }
  }
  setup(scene, slot, true, indices, coords);
}

float channel(const content::EffectInstance& slot, int c, float seconds) {
  return content::envelope_evaluate(slot.channels[c], seconds);
}

// The routine's array at `time_ms` into the vertex buffer, then the glow added onto the frame.
void electro_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  const ElectroState& state = effect_state<ElectroState>(slot);
  slot.restart = 0;  // the geometry is a function of the time alone
  const float t = static_cast<float>(time_ms) * 0.001f;
  const ElectroVertex* vertices = state.routine(slot, time_ms, camera_position(ctx));
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, slot.vertex_buffer);
  if (void* mapped = gl::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB)) {
    std::memcpy(mapped, vertices, static_cast<size_t>(state.vertex_bytes));
    gl::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
  }

  render::texture_units_reset(ctx);
  // The null's parent chain, then its own motion; a ribbon's vertices are already on its path.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(180, 0, 1, 0);
  render::apply_parent_chain(slot.parent, slot.parent_kind);
  glRotatef(-180, 0, 1, 0);
  if (!state.ribbon) glTranslatef(-channel(slot, 0, t), channel(slot, 1, t), -channel(slot, 2, t));
  glRotatef(channel(slot, 3, t) * kDegreesPerRadian, 0, 1, 0);
  glRotatef(channel(slot, 4, t) * kDegreesPerRadian, 1, 0, 0);
  glRotatef(channel(slot, 5, t) * kDegreesPerRadian, 0, 0, 1);
  glScalef(channel(slot, 6, t), channel(slot, 7, t), channel(slot, 8, t));

  // Added light: no depth writes, both faces; a reversed slot shows through everything.
  uint32_t wanted = render::GLS_BLEND_ONE | render::GLS_DEPTH_WRITE_OFF | render::GLS_CULL_OFF |
                    render::GLS_FRONT_CCW | render::GLS_FRAGMENT_PROGRAM |
                    render::gls_texture(programs::kElectroUnitTurbulence, render::GLS_TEX_3D) |
                    render::gls_texture(programs::kElectroUnitColour, render::GLS_TEX_2D);
  if (slot.param[7].as_int() != 0) wanted |= render::GLS_DEPTH_TEST_OFF;
  render::gl_state(wanted);
  float colour[4];
  for (int i = 0; i < 4; ++i) colour[i] = slot.param[40 + i].as_float();
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colour);
  glMaterialf(GL_FRONT, GL_SHININESS, 32);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + programs::kElectroUnitColour);
  glBindTexture(GL_TEXTURE_2D, state.colour_map);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + programs::kElectroUnitTurbulence);
  glBindTexture(GL_TEXTURE_3D, state.turbulence);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, state.program);
  for (int i = 0; i < 4; ++i) {
    const float v = slot.param[16 + i].as_float();
    const float local[4] = {v, v, v, v};
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(i), local);
  }
  static_assert(programs::kElectroLocalExponent == 0 && programs::kElectroLocalWidth == 1 &&
                    programs::kElectroLocalTurbulenceOffset == 2 &&
                    programs::kElectroLocalTurbulenceScale == 3,
                "the glow constants param[16..19] feed locals 0 to 3 in order");

  // Still bound from the upload: the vertex buffer feeds positions and sets 0 and 1.
  constexpr GLsizei kStride = sizeof(ElectroVertex);
  auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, kStride, offset(offsetof(ElectroVertex, position)));
  gl::glClientActiveTextureARB(GL_TEXTURE0_ARB + programs::kElectroSetTurbulence);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(3, GL_FLOAT, kStride, offset(offsetof(ElectroVertex, turbulence_coord)));
  gl::glClientActiveTextureARB(GL_TEXTURE0_ARB + programs::kElectroSetGlow);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, kStride, offset(offsetof(ElectroVertex, glow_coord)));
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, state.colour_coord_buffer);
  gl::glClientActiveTextureARB(GL_TEXTURE0_ARB + programs::kElectroSetColour);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 2 * sizeof(float), offset(0));
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, slot.index_buffer);
  glDrawElements(GL_TRIANGLES, state.index_count, GL_UNSIGNED_SHORT, offset(0));

  for (int set :
       {programs::kElectroSetColour, programs::kElectroSetGlow, programs::kElectroSetTurbulence}) {
    gl::glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + set));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + programs::kElectroUnitColour);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl::glActiveTextureARB(GL_TEXTURE0_ARB + programs::kElectroUnitTurbulence);
  glBindTexture(GL_TEXTURE_3D, 0);
  render::gl_state(render::GLS_CLEAN);
  render::texture_units_reset(ctx);
}

}  // namespace

const EffectFamily kElectroSurfaceFamily = {content::EFFECT_IN_OBJECT_PASS, electro_setup,
                                            electro_frame};
const EffectFamily kElectroRibbonFamily = {content::EFFECT_IN_OBJECT_PASS, ribbon_setup,
                                           electro_frame};

}  // namespace zarvo::effects
