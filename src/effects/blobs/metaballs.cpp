// The metaball effect.
#include "effects/blobs/metaballs.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "content/scene.h"
#include "core/gl_ext.h"
#include "effects/blobs/blob_common.h"
#include "effects/blobs/marching_cubes.h"
#include "effects/blobs/metaball_grid.h"
#include "programs/blob_programs.h"
#include "render/gl_state.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

// Triangles drawn per batch: the polygonisation fills this buffer, and each full buffer is one
// draw call, so the memory stays fixed however large the surface grows.
constexpr int kBatchTriangles = 4096;

struct MetaballsState {
  MetaballGrid grid;
  std::array<MeshVertex, 3 * kBatchTriangles> batch;
};

int ball_count(const content::EffectInstance& slot) {
  return std::clamp(slot.param[38].as_int(), 0, kMetaBallCount);
}

void field_at(MetaballsState& state, const content::EffectInstance& slot, int32_t time_ms) {
  const std::array<MetaBall, kMetaBallCount> balls = metaballs_at(static_cast<float>(time_ms));
  metaball_field(state.grid, std::span<const MetaBall>(balls.data(), size_t(ball_count(slot))));
}

void metaballs_setup(content::Scene& scene, content::EffectInstance& slot) {
  MetaballsState& state = effect_state_create<MetaballsState>(slot);
  const SceneLightTypes lights = scene_light_types(scene);
  const std::span<const int32_t> types(lights.types, size_t(lights.count));
  const bool fog = scene.render.fog_type != 0;
  blob_program(&slot.vertex_program, GL_VERTEX_PROGRAM_ARB,
               programs::metaball_vertex_text(types, fog));
  blob_program(&slot.fragment_program, GL_FRAGMENT_PROGRAM_ARB,
               programs::metaball_fragment_text(lights.count, fog));
  field_at(state, slot, 0);
}

void draw_batch(void*, const MeshVertex*, int triangles) {
  glDrawArrays(GL_TRIANGLES, 0, 3 * triangles);
}

void metaballs_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  MetaballsState& state = effect_state<MetaballsState>(slot);
  slot.restart = 0;  // the balls follow the time alone
  field_at(state, slot, time_ms);

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();  // the pass's matrix comes back afterwards, as every effect leaves it
  blob_place(slot, time_ms);
  float diffuse[4];
  for (int i = 0; i < 4; ++i) diffuse[i] = slot.param[40 + i].as_float();
  const float specular[4] = {0.7f, 0.8f, 0.8f, 1.0f};
  blob_material(diffuse, specular, 16);
  render::gl_state(render::GLS_VERTEX_PROGRAM | render::GLS_FRAGMENT_PROGRAM);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, slot.vertex_program);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, slot.fragment_program);

  // Client arrays over the batch buffer, drawn each time it fills (no buffer object is bound in
  // the clean state).
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), state.batch[0].position);
  glNormalPointer(GL_FLOAT, sizeof(MeshVertex), state.batch[0].normal);
  TriangleBatch batch;
  batch.vertices = state.batch.data();
  batch.capacity = kBatchTriangles;
  batch.flush = draw_batch;
  marching_cubes(state.grid, 0.5f, batch);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);

  render::texture_units_reset(ctx);
  render::gl_state(render::GLS_CLEAN);
  glPopMatrix();
}

}  // namespace

const EffectFamily kMetaballsFamily = {content::EFFECT_IN_OBJECT_PASS, metaballs_setup,
                                       metaballs_frame};

}  // namespace zarvo::effects
