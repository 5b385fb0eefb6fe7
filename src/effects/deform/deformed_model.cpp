// The private models of the deforming effects: loaded at set-up, drawn per frame.
#include "effects/deform/deformed_model.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "content/layer_flags.h"
#include "content/mesh_builder.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "programs/program_slots.h"
#include "render/gl_state.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"

namespace zarvo::effects {

namespace {

// While a buffer object is bound, GL reads the pointer argument of the array and draw calls as a
// byte offset into that buffer, so the offset travels as a pointer that is never dereferenced
// here.
const void* offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

}  // namespace

void deformed_model_load(content::Scene& scene, const char* file, programs::Deformation deformation,
                         content::SceneItem& model) {
  // Checked before `model` is touched, so this throw leaves the caller's item as it was.
  if (scene.settings == nullptr) {
    throw core::DemoError(file, "a deforming effect in a scene without its engine record");
  }
  core::DemoContext& ctx = *scene.settings;
  model = content::SceneItem{};
  // At most size - 1 characters are copied, so a longer file name is cut and the last byte keeps
  // what the reset above gave it.
  std::strncpy(model.name, file, sizeof model.name - 1);
  content::MeshBuildContext build{ctx.objects, ctx.textures, ctx.texture_settings,
                                  ctx.depth_programs, ctx.texture_units};
  model.object_index = content::object_build(build, model);
  const std::array<float, 4> fog = render::height_fog(scene.render);
  // Runs after the object build because it walks the bindings in `model` and reads each one's
  // mesh. Every surface gets its own setup, while the fog is computed once for all of them.
  for (content::SurfaceBinding& binding : model.surfaces) {
    const programs::DeformSetup setup = programs::deform_setup_for(scene, *binding.mesh, fog);
    binding.vertex_program = programs::deforming_vertex_program(setup, deformation);
    // Every deformation other than spine takes the wave fragment program, so a new kind falls
    // there unless this choice is extended.
    binding.fragment_program = deformation == programs::Deformation::spine
                                   ? programs::spine_fragment_program(setup)
                                   : programs::wave_fragment_program(setup);
  }
}

void deformed_surface_begin(const core::DemoContext& ctx, const content::LoadedObject& object,
                            const content::SurfaceBinding& binding, int32_t time_ms) {
  using namespace programs;  // the GPU slots
  content::SurfaceMesh& mesh = *binding.mesh;
  // The display list switches texturing and blending by itself, past the shadowed state.
  render::gl_state(render::GLS_CLEAN);
  // With several lists the choice is stored in the mesh itself; with one or none, `current_list`
  // keeps its value. Without a current scene the cycle passed on is 0.
  if (mesh.display_list_count > 1) {
    const int32_t cycle =
        ctx.current_scene != nullptr ? ctx.current_scene->render.texture_cycle_ms : 0;
    mesh.current_list = render::animated_list(time_ms, cycle, mesh.display_list_count);
  }
  if (!mesh.display_lists.empty()) {
    glCallList(mesh.display_lists[static_cast<size_t>(mesh.current_list)]);
  }
  // Deforming programs are ARB programs whatever the material dialect.
  render::gl_state(render::GLS_VERTEX_PROGRAM | render::GLS_FRAGMENT_PROGRAM);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, binding.fragment_program);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, binding.vertex_program);

  // Must precede the pointer calls: each one captures the array buffer bound at that moment.
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer);
  const auto stride = static_cast<GLsizei>(mesh.vertex_stride);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, offset(0));
  glNormalPointer(GL_FLOAT, stride, offset(12));
  // Position and normal fill bytes 0 to 23; the optional blocks follow in a fixed order. With
  // weights, a bump layer and two layers: bones at 24, tangent at 40, binormal at 52, coordinates
  // at 64 and 72.
  size_t at = 24;
  if (object.weight_map_count != 0) {
    gl::glEnableVertexAttribArrayARB(kAttribBones);
    gl::glVertexAttribPointerARB(kAttribBones, 4, GL_FLOAT, GL_FALSE, stride, offset(at));
    at += 16;
  }
  if (mesh.bump_layer != 0) {
    gl::glEnableVertexAttribArrayARB(kAttribTangent);
    gl::glVertexAttribPointerARB(kAttribTangent, 3, GL_FLOAT, GL_FALSE, stride, offset(at));
    gl::glEnableVertexAttribArrayARB(kAttribBinormal);
    gl::glVertexAttribPointerARB(kAttribBinormal, 3, GL_FLOAT, GL_FALSE, stride, offset(at + 12));
    at += 24;
  }
  // The step of 8 also runs on `continue`, so a layer without the UV flag still occupies its two
  // floats and later layers keep their offsets.
  for (int j = 0; j < mesh.layer_count; ++j, at += 8) {
    if ((mesh.layer_flags[j] & content::LAYER_UV) == 0) continue;
    gl::glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + j));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, offset(at));
  }
  gl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  // Stays bound after return, since the draw passes offset 0 into this buffer.
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.index_buffer);
}

void deformed_surface_draw(const content::SurfaceMesh& mesh) {
  glDrawElements(GL_TRIANGLES, mesh.triangle_count * 3, GL_UNSIGNED_SHORT, offset(0));
}

// Needs the same object and mesh as the begin call, because the same weight, bump and UV
// conditions decide which arrays are switched off.
void deformed_surface_end(const core::DemoContext& ctx, const content::LoadedObject& object,
                          const content::SurfaceMesh& mesh) {
  using namespace programs;
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  for (int j = 0; j < mesh.layer_count; ++j) {
    if ((mesh.layer_flags[j] & content::LAYER_UV) == 0) continue;
    gl::glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + j));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  gl::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  if (object.weight_map_count != 0) gl::glDisableVertexAttribArrayARB(kAttribBones);
  if (mesh.bump_layer != 0) {
    gl::glDisableVertexAttribArrayARB(kAttribTangent);
    gl::glDisableVertexAttribArrayARB(kAttribBinormal);
  }
  render::texture_units_reset(ctx);
  // The display list may have changed blending behind the shadowed state, so those bits are
  // forgotten before the clean state is requested; otherwise the request could be judged against
  // stale values.
  render::gl_state_forget(render::GLS_BLEND_MASK);
  render::gl_state(render::GLS_CLEAN);
}

}  // namespace zarvo::effects
