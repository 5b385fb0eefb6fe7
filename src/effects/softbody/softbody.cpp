// The soft-body effects.
#include "effects/softbody/softbody.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/mesh.h"
#include "content/mesh_builder.h"
#include "content/scene.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "effects/softbody/softbody_run.h"
#include "procedural/softbody.h"
#include "programs/material_fragment_program.h"
#include "programs/material_vertex_program.h"
#include "programs/program_text.h"
#include "programs/surface_programs.h"
#include "render/gl_state.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr int kVertexFloats = 6;  // position, normal: what is uploaded every frame

struct SoftBodyState {
  std::vector<float> vertices;  // per particle: position, normal
  procedural::SoftBody body;
  content::SceneItem item;  // private: named by the slot's file, never in the scene's items
  GLuint vertex_buffer = 0;
  SoftBodyClock clock;
  SoftBodyParams params;
};

// `count` elements of type T from the start of buffer `name` bound to `target`.
template <class T>
std::vector<T> buffer_read(GLenum target, GLuint name, size_t count) {
  std::vector<T> out(count);
  gl::glBindBufferARB(target, name);
  gl::glGetBufferSubDataARB(target, 0, GLsizeiptrARB(count * sizeof(T)), out.data());
  gl::glBindBufferARB(target, 0);
  return out;
}

// The programs of the surface as the material generators make them for a rigid item of the
// scene without shadows, kept out of the program cache (the release schedule deletes cached
// programs with the scene objects that use them), and in the ARB fragment dialect, which the
// draw binds them as.
void build_programs(const content::Scene& scene, content::SceneItem& item) {
  for (content::SurfaceBinding& binding : item.surfaces) {
    programs::MaterialSetup setup = programs::material_setup_for(scene, item, *binding.mesh);
    setup.skinned = false;
    setup.shadow_enabled = false;
    setup.shadow_mode = 0;
    const std::string vertex = programs::material_vertex_text(setup);
    programs::program_begin(&binding.vertex_program, GL_VERTEX_PROGRAM_ARB);
    programs::program_append(vertex.c_str());
    programs::program_finish(binding.vertex_program, GL_VERTEX_PROGRAM_ARB);
    const std::string fragment =
        programs::material_fragment_text(setup, programs::FragmentDialect::ARB);
    programs::program_begin(&binding.fragment_program, GL_FRAGMENT_PROGRAM_ARB);
    programs::program_append(fragment.c_str());
    programs::program_finish(binding.fragment_program, GL_FRAGMENT_PROGRAM_ARB);
  }
}

void softbody_setup(content::Scene& scene, content::EffectInstance& slot) {
  core::DemoContext& ctx = *scene.settings;
  SoftBodyState& state = effect_state_create<SoftBodyState>(slot);
  state.params = softbody_params(slot);
  static_assert(sizeof state.item.name >= sizeof slot.file_name);
  std::memcpy(state.item.name, slot.file_name, sizeof slot.file_name);
  content::MeshBuildContext build{ctx.objects, ctx.textures, ctx.texture_settings,
                                  ctx.depth_programs, ctx.texture_units};
  content::object_build(build, state.item);
  if (state.item.surfaces.empty()) {
    throw core::DemoError(slot.file_name, "a soft body needs an object with a surface");
  }

  // The first surface is the body: its vertices are the particles, its triangles the faces.
  const content::SurfaceMesh& mesh = *state.item.surfaces[0].mesh;
  const size_t count = size_t(mesh.vertex_count);
  const size_t floats = size_t(mesh.vertex_stride) / sizeof(float);
  const std::vector<float> vertices =
      buffer_read<float>(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer, count * floats);
  std::vector<float> points(3 * count);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(&points[3 * i], &vertices[i * floats], 3 * sizeof(float));
  }
  const std::vector<uint16_t> indices = buffer_read<uint16_t>(
      GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.index_buffer, 3 * size_t(mesh.triangle_count));

  state.vertices.assign(count * kVertexFloats, 0);
  state.vertex_buffer = slot.vertex_buffer = core::gl_names::buffer();
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, state.vertex_buffer);
  gl::glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(state.vertices.size() * sizeof(float)),
                      nullptr, GL_STATIC_DRAW_ARB);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

  const SoftBodyParams& p = state.params;
  procedural::softbody_build(state.body, p.centre, p.gravity, p.scale, p.mass, p.stiffness,
                             p.damping, p.build_pressure, points, indices, slot.file_name);
  if (p.pin_first && !state.body.particles.empty()) state.body.particles[0].inverse_mass = 0;
  build_programs(scene, state.item);
}

float channel(const content::Envelope& e, float t) {
  return content::envelope_evaluate(e, t);
}

void upload(SoftBodyState& state) {
  procedural::softbody_vertex_normals(state.body);
  float* out = state.vertices.data();
  for (const procedural::SoftParticle& particle : state.body.particles) {
    std::memcpy(out, particle.position, 3 * sizeof(float));
    std::memcpy(out + 3, particle.normal, 3 * sizeof(float));
    out += kVertexFloats;
  }
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, state.vertex_buffer);
  gl::glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0,
                         GLsizeiptrARB(state.vertices.size() * sizeof(float)),
                         state.vertices.data());
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

// Where the body is drawn: at the item's position, turned with the item unless the box turns
// instead (then the particles already hold the turn), and scaled by the item.
void place(const content::EffectInstance& slot, const SoftBodyParams& params, float t) {
  float v[9];
  for (int i = 0; i < 9; ++i) v[i] = channel(slot.channels[i], t);
  glLoadIdentity();
  glRotatef(180, 0, 1, 0);
  glTranslatef(v[0], v[1], v[2]);
  if (!params.rotating_box) {
    const core::Matrix4 r = softbody_rotation(v[3] * kDegreesPerRadian, v[4] * kDegreesPerRadian,
                                              v[5] * kDegreesPerRadian);
    float columns[16];  // GL keeps matrices column by column
    for (int i = 0; i < 16; ++i) columns[i] = r.m[4 * (i % 4) + i / 4];
    glMultMatrixf(columns);
  }
  glScalef(v[6], v[7], v[8]);
}

void softbody_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  SoftBodyState& state = effect_state<SoftBodyState>(slot);
  const float t = static_cast<float>(time_ms) * 0.001f;
  if (slot.restart) {
    softbody_restart(state.body, state.clock, state.params);
    slot.restart = 0;
  }
  softbody_advance(state.body, state.clock, state.params, slot.channels, time_ms);
  upload(state);
  render::texture_units_reset(ctx);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  place(slot, state.params, t);
  for (const content::SurfaceBinding& binding : state.item.surfaces) {
    render::draw_deformed_surface(ctx, *ctx.current_scene, *state.item.object, binding, time_ms,
                                  state.vertex_buffer);
  }
  render::texture_units_reset(ctx);
  glPopMatrix();
}

}  // namespace

const EffectFamily kSoftBodyFamily = {content::EFFECT_IN_OBJECT_PASS, softbody_setup,
                                      softbody_frame};

}  // namespace zarvo::effects
