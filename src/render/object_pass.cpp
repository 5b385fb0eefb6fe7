#include "render/object_pass.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/envelope.h"
#include "content/layer_flags.h"
#include "content/mesh.h"
#include "content/scene.h"
#include "content/texture.h"
#include "core/gl_ext.h"
#include "programs/program_slots.h"
#include "render/draw_order.h"
#include "render/gl_state.h"
#include "render/post_passes.h"
#include "render/scene_frame.h"
#include "render/shadow_map.h"

namespace zarvo::render {

using content::LoadedObject;
using content::Scene;
using content::SceneItem;
using content::SurfaceBinding;
using content::SurfaceMesh;
using namespace programs;  // the GPU slots

namespace {

const void* offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

bool skinned(const SceneItem& item) {
  return item.object != nullptr && item.object->weight_map_count != 0 && item.bone_count != 0;
}

// The vertex program that receives the bone palette in each pass.
GLuint pass_vertex_program(const SurfaceBinding& binding, int pass) {
  switch (pass) {
    case 0:
      return binding.mesh->depth_vertex_program;
    case 1:
      return binding.mesh->shadow_vertex_program;
    default:
      return binding.vertex_program;
  }
}

// Places the item and, for a skinned item, uploads one matrix per bone into the bone rows of
// every vertex program of the pass, rows 4w to 4w+3 for weight map w. `pass` is 0 or 1 for
// the depth passes and 2 for the main pass.
void item_transform(const SceneItem& item, int pass) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(180, 0, 1, 0);
  apply_parent_chain(item.parent, item.parent_kind);
  glMultMatrixf(item.world_matrix);
  if (!skinned(item)) return;
  for (int b = 0; b < item.bone_count; ++b) {
    const content::SceneBone& bone = item.bones[static_cast<size_t>(b)];
    // A bone whose weight map the object lacks moves no vertex.
    if (bone.weight_map < 0) continue;
    glLoadIdentity();
    glRotatef(180, 0, 1, 0);
    apply_parent_chain(bone.parent, bone.parent_kind);
    glMultMatrixf(bone.animated_matrix);
    glMultMatrixf(bone.inverse_rest_matrix);
    apply_inverse_rest_chain(bone.parent, bone.parent_kind);
    float rows[16];
    glGetFloatv(GL_TRANSPOSE_MODELVIEW_MATRIX_ARB, rows);
    gl_state(GLS_VERTEX_PROGRAM);
    for (const SurfaceBinding& binding : item.surfaces) {
      gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, pass_vertex_program(binding, pass));
      for (int r = 0; r < kRowsPerBone; ++r) {
        const int row = kVertexLocalBones + kRowsPerBone * bone.weight_map + r;
        gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(row),
                                          &rows[4 * r]);
      }
    }
    gl_state(GLS_CLEAN);
  }
  glLoadIdentity();
}

// The fragment program enable of the run's material dialect.
uint32_t fragment_program_state(const core::DemoContext& ctx) {
  return ctx.caps->found(core::CAP_NV_FRAGMENT_PROGRAM) ? GLS_FRAGMENT_PROGRAM_NV
                                                        : GLS_FRAGMENT_PROGRAM;
}

void kind2_step(core::DemoContext& ctx, Scene& scene, int32_t time_ms) {
  // The effects' geometry is set up by the driver on this thread: handing it the objects drawn so
  // far first lets its drawing threads fill them meanwhile.
  glFlush();
  run_effects(ctx, scene, content::EFFECT_IN_OBJECT_PASS, time_ms);
  if (ctx.post_passes & core::POST_GLOW) glow_pass(ctx, scene);
}

void set_fragment_parameters(bool nv, const Scene& scene, const SurfaceBinding& binding) {
  const SurfaceMesh& mesh = *binding.mesh;
  if (!nv) {
    gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, binding.fragment_program);
    const float glow[4] = {mesh.glow, 0, 0, 1};
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, kMaterialLocalGlow, glow);
    return;
  }
  gl::glBindProgramNV(GL_FRAGMENT_PROGRAM_NV, binding.fragment_program);
  auto named = [&binding](const char* name, float x, float y, float z, float w) {
    gl::glProgramNamedParameter4fNV(binding.fragment_program,
                                    static_cast<GLsizei>(std::char_traits<char>::length(name)),
                                    reinterpret_cast<const GLubyte*>(name), x, y, z, w);
  };
  named("glow", mesh.glow, 0, 0, 1);
  named("shininess", static_cast<float>(mesh.shininess), 0, 0, 0);
  for (int k = 0; k < scene.light_count; ++k) {
    const float* light = scene.lights[k].scaled_color;
    const char diffuse_name[2] = {static_cast<char>('a' + k), 0};
    const char specular_name[2] = {static_cast<char>('A' + k), 0};
    float d[4], s[4];
    for (int c = 0; c < 4; ++c) {
      d[c] = mesh.color[c] * light[c] * mesh.diffuse;
      s[c] = mesh.color[c] * light[c] * mesh.specularity;
    }
    named(diffuse_name, d[0], d[1], d[2], d[3]);
    named(specular_name, s[0], s[1], s[2], s[3]);
  }
  if (scene.render.fog_type != 0) {
    const float* f = scene.render.fog_color;
    named("fog_color", f[0], f[1], f[2], 1);
  }
}

// Draws one surface with its materials. `positions`, when not 0, is a buffer of deformed
// positions and normals (24 bytes a vertex) that replaces the mesh's own; such a surface has
// no shadow map and ARB fragment programs.
// `lequal` draws it with GL_LEQUAL (see draw_order.h).
void draw_surface(core::DemoContext& ctx, const Scene& scene, const LoadedObject& object,
                  const SurfaceBinding& binding, int32_t time_ms, GLuint positions, bool lequal) {
  const uint32_t depth = lequal ? GLS_DEPTH_LEQUAL : GLS_CLEAN;
  SurfaceMesh& mesh = *binding.mesh;
  const bool deformed = positions != 0;
  // The shadow binding and the display list switch texturing and blending on by themselves, past
  // the shadowed state, which must therefore know every bit before them (so that the program
  // enables below issue nothing else); the reset at the end puts both back.
  gl_state(depth);
  if (scene.render.shadow_enabled && !deformed) {
    gl::glActiveTextureARB(
        static_cast<GLenum>(GL_TEXTURE0_ARB + material_shadow_unit(mesh.layer_count)));
    glEnable(GL_TEXTURE_2D);
    shadow_bind(ctx);
  }
  if (mesh.display_list_count > 1) {
    mesh.current_list =
        animated_list(time_ms, scene.render.texture_cycle_ms, mesh.display_list_count);
  }
  if (!mesh.display_lists.empty()) {
    glCallList(mesh.display_lists[static_cast<size_t>(mesh.current_list)]);
  }
  const uint32_t fragment_state = deformed ? GLS_FRAGMENT_PROGRAM : fragment_program_state(ctx);
  gl_state(depth | GLS_VERTEX_PROGRAM | fragment_state);
  set_fragment_parameters(fragment_state == GLS_FRAGMENT_PROGRAM_NV, scene, binding);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, binding.vertex_program);

  const auto stride = static_cast<GLsizei>(mesh.vertex_stride);
  const GLsizei position_stride = deformed ? 24 : stride;
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, deformed ? positions : mesh.vertex_buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, position_stride, offset(0));
  glNormalPointer(GL_FLOAT, position_stride, offset(12));
  if (deformed) gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer);
  size_t at = 24;
  const bool weights = object.weight_map_count != 0;
  if (weights) {
    gl::glEnableVertexAttribArrayARB(kAttribBones);
    gl::glVertexAttribPointerARB(kAttribBones, 4, GL_FLOAT, GL_FALSE, stride, offset(at));
    at += 16;
  }
  const bool bump = mesh.bump_layer != 0;
  if (bump) {
    gl::glEnableVertexAttribArrayARB(kAttribTangent);
    gl::glVertexAttribPointerARB(kAttribTangent, 3, GL_FLOAT, GL_FALSE, stride, offset(at));
    gl::glEnableVertexAttribArrayARB(kAttribBinormal);
    gl::glVertexAttribPointerARB(kAttribBinormal, 3, GL_FLOAT, GL_FALSE, stride, offset(at + 12));
    at += 24;
  }
  for (int j = 0; j < mesh.layer_count; ++j, at += 8) {
    if ((mesh.layer_flags[j] & content::LAYER_UV) == 0) continue;
    gl::glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + j));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, offset(at));
  }
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.index_buffer);
  glDrawElements(GL_TRIANGLES, mesh.triangle_count * 3, GL_UNSIGNED_SHORT, offset(0));

  // Effects of kind 2 draw from client memory between surfaces: leave no buffer bound.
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
  if (weights) gl::glDisableVertexAttribArrayARB(kAttribBones);
  if (bump) {
    gl::glDisableVertexAttribArrayARB(kAttribTangent);
    gl::glDisableVertexAttribArrayARB(kAttribBinormal);
  }
  texture_units_reset(ctx);
  gl_state_forget(GLS_BLEND_MASK);
  gl_state(depth);
}

// Surfaces that blend or glow stay out of the depth images.
bool in_depth_image(const SurfaceMesh& mesh) {
  for (int j = 0; j < mesh.layer_count; ++j) {
    if (mesh.layer_flags[j] &
        (content::LAYER_ALPHA | content::LAYER_ADDITIVE | content::LAYER_GLOW)) {
      return false;
    }
  }
  return true;
}

bool g_sort_opaque = true;

// Where the main pass places the item this frame: its far depth, its box in eye space and
// whether it is flat. `depth_steps`: the number of values of the depth buffer.
DrawKey item_key(const SceneItem& item, const float projection[16], float depth_steps) {
  DrawKey key;
  key.movable = true;
  const LoadedObject& object = *item.object;
  const float* min = object.bounds_min;
  const float* max = object.bounds_max;
  if (min[0] > max[0]) return key;  // draws nothing: anywhere will do
  key.flat =
      object.surfaces.size() == 1 && (min[0] == max[0] || min[1] == max[1] || min[2] == max[2]);
  // The item transform of the pass, read back as eye from object space.
  glLoadIdentity();
  glRotatef(180, 0, 1, 0);
  apply_parent_chain(item.parent, item.parent_kind);
  glMultMatrixf(item.world_matrix);
  float eye[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, eye);
  float clip[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[4 * k + r] * eye[4 * c + k];
      clip[4 * c + r] = sum;
    }
  }
  key.far_depth = box_far_depth(clip, min, max);
  box_transform(eye, min, max, key.box_min, key.box_max);
  // Under the 0.1 near plane the depth buffer tells apart depths about d^2 / (0.1 x steps) apart
  // at distance d; four times that (and a little for rounding in the transform) around the box
  // keeps items that could round to one depth value touching.
  const float d = std::max(key.far_depth, 1.0f);
  const float margin = 4 * d * d / (0.1f * depth_steps) + 1e-4f * d;
  for (int a = 0; a < 3; ++a) {
    key.box_min[a] -= margin;
    key.box_max[a] += margin;
  }
  return key;
}

float evaluate(const content::Envelope& e, int32_t time_ms) {
  return content::envelope_evaluate(e, static_cast<float>(time_ms) * 0.001f);
}

}  // namespace

int32_t animated_list(int32_t time_ms, int32_t cycle_ms, int32_t list_count) {
  if (cycle_ms <= 0 || list_count <= 1) return 0;
  const auto t = static_cast<uint32_t>(time_ms);
  const auto cycle = static_cast<uint32_t>(cycle_ms);
  return static_cast<int32_t>(((t % cycle) * static_cast<uint32_t>(list_count)) / cycle);
}

void draw_deformed_surface(core::DemoContext& ctx, const content::Scene& scene,
                           const content::LoadedObject& object,
                           const content::SurfaceBinding& binding, int32_t time_ms,
                           GLuint positions) {
  draw_surface(ctx, scene, object, binding, time_ms, positions, false);
}

void texture_units_reset(const core::DemoContext& ctx) {
  content::texture_units_reset(ctx.texture_units);
  // Every target of every unit is off now, whatever the shadow held.
  gl_state_assume(GLS_TEXTURE_MASK, GLS_CLEAN);
}

void draw_scene_objects(core::DemoContext& ctx, int32_t time_ms) {
  Scene& scene = *ctx.current_scene;
  gl_state(GLS_CLEAN);
  if (scene.render.shadow_enabled) shadow_main_parameters(ctx, time_ms);
  // Kept from frame to frame, so that ordering allocates nothing once the largest scene was seen.
  static std::vector<SceneItem*> drawn;
  static std::vector<DrawKey> keys;
  static std::vector<DrawStep> order;
  drawn.clear();
  keys.clear();
  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  GLint depth_bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  const float depth_steps = std::ldexp(1.0f, std::clamp(depth_bits, 16, 32));
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  for (SceneItem& item : scene.items) {
    if (item.is_null || item.object == nullptr) continue;
    drawn.push_back(&item);
    keys.push_back(g_sort_opaque && item_movable(item) ? item_key(item, projection, depth_steps)
                                                       : DrawKey{});
  }
  glPopMatrix();
  draw_order(keys, order);
  bool kind2_done = false;
  for (const DrawStep& step : order) {
    SceneItem& item = *drawn[static_cast<size_t>(step.index)];
    if (!kind2_done && item.object->transparent) {
      kind2_step(ctx, scene, time_ms);
      kind2_done = true;
    }
    item_transform(item, 2);
    gl_state(step.lequal ? GLS_DEPTH_LEQUAL : GLS_CLEAN);
    for (const SurfaceBinding& binding : item.surfaces) {
      draw_surface(ctx, scene, *item.object, binding, time_ms, 0, step.lequal);
    }
    gl_state(GLS_CLEAN);
  }
  if (!kind2_done) kind2_step(ctx, scene, time_ms);
}

void object_pass_sort_opaque(bool on) {
  g_sort_opaque = on;
}

void draw_depth_objects(core::DemoContext& ctx, int32_t time_ms, int mode) {
  Scene& scene = *ctx.current_scene;
  const content::SceneRenderSettings& r = scene.render;
  texture_units_reset(ctx);
  for (SceneItem& item : scene.items) {
    if (item.is_null || item.object == nullptr) continue;
    item_transform(item, mode);
    for (const SurfaceBinding& binding : item.surfaces) {
      const SurfaceMesh& mesh = *binding.mesh;
      if (!in_depth_image(mesh)) continue;
      GLuint vertex_program = 0;
      gl_state(GLS_VERTEX_PROGRAM | GLS_FRAGMENT_PROGRAM);
      if (mode == 0) {
        const content::SceneCamera& camera = *ctx.current_camera;
        const float focus = camera.focal_distance_envelope
                                ? evaluate(*camera.focal_distance_envelope, time_ms)
                                : camera.focal_distance;
        gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, mesh.depth_fragment_program);
        const float focus4[4] = {focus, focus, focus, focus};
        gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, kDepthLocalFocus, focus4);
        const float s = r.dof_depth_scale;
        gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvDepthScale, s, s, s, s);
        vertex_program = mesh.depth_vertex_program;
      } else {
        gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, mesh.shadow_fragment_program);
        const float s = r.shadow_depth_scale;
        gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvDepthScale, s, s, s, s);
        gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvShadowArea,
                                       evaluate(r.shadow_x, time_ms), evaluate(r.shadow_y, time_ms),
                                       evaluate(r.shadow_z, time_ms),
                                       evaluate(r.shadow_size, time_ms));
        vertex_program = mesh.shadow_vertex_program;
      }
      gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertex_program);
      gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(3, GL_FLOAT, mesh.vertex_stride, offset(0));
      const bool weights = item.object->weight_map_count != 0;
      if (weights) {
        gl::glEnableVertexAttribArrayARB(kAttribBones);
        gl::glVertexAttribPointerARB(kAttribBones, 4, GL_FLOAT, GL_FALSE, mesh.vertex_stride,
                                     offset(24));
      }
      gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.index_buffer);
      glDrawElements(GL_TRIANGLES, mesh.triangle_count * 3, GL_UNSIGNED_SHORT, offset(0));
      gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
      gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
      glDisableClientState(GL_VERTEX_ARRAY);
      if (weights) gl::glDisableVertexAttribArrayARB(kAttribBones);
    }
  }
  // Whatever the shadow camera did to the winding, the front faces are clockwise again.
  gl_state_forget(GLS_FRONT_CCW);
  gl_state(GLS_CLEAN);
}

}  // namespace zarvo::render
