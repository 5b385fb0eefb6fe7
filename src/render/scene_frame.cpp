#include "render/scene_frame.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/envelope.h"
#include "core/gl_ext.h"
#include "core/matrix4.h"
#include "programs/program_slots.h"
#include "render/clip_overlay.h"
#include "render/gl_state.h"
#include "render/object_pass.h"
#include "render/post_passes.h"
#include "render/shadow_map.h"

namespace zarvo::render {

using content::Envelope;
using content::Scene;
using content::SceneBone;
using content::SceneCamera;
using content::SceneItem;
using content::SceneLight;

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

// The smallest height-fog divisor: at it a fog density of -0.2 already hides a surface one unit
// away (2^-200).
constexpr float kFogDivisorFloor = 0.001f;

// Bounds kept between frames; recomputed on a resize, a camera change or a new zoom.
struct FrustumCache {
  bool valid = false;
  const SceneCamera* camera = nullptr;
  float zoom = 0;
  int width = 0, height = 0;
  Frustum bounds{};
};

FrustumCache g_main_frustum;
FrustumCache g_dof_frustum;

// The depth-of-field passes run, and set the camera of the main pass too.
bool depth_of_field_on(const core::DemoContext& ctx) {
  return ctx.current_camera->depth_of_field && (ctx.post_passes & core::POST_DEPTH_OF_FIELD);
}

float channel(const Envelope& e, int32_t time_ms) {
  return content::envelope_evaluate(e, static_cast<float>(time_ms) * 0.001f);
}

// translation x R_y(heading) x R_x(pitch) x R_z(bank), all angles in degrees, built on the GL
// matrix stack: bank about the Z axis after heading and pitch, pitch about the X axis after
// heading, heading about Y.
void rotate_heading_pitch_bank(float heading, float pitch, float bank) {
  core::Matrix4 h, p, hp;
  core::matrix_rotation(h, 0, 1, 0, heading);
  core::matrix_rotation(p, 1, 0, 0, pitch);
  core::matrix_multiply(hp, h, p);
  const float x_axis[3] = {1, 0, 0}, z_axis[3] = {0, 0, 1};
  float a[3], b[3];
  core::matrix_transform_point(hp, z_axis, a);
  core::matrix_transform_point(h, x_axis, b);
  glRotatef(bank, a[0], a[1], a[2]);
  glRotatef(pitch, b[0], b[1], b[2]);
  glRotatef(heading, 0, 1, 0);
}

// Loads the identity and builds the transform of nine motion channels at `time_ms`.
void build_motion(const Envelope motion[9], int32_t time_ms, const float* pivot) {
  glLoadIdentity();
  float v[9];
  for (int i = 0; i < 9; ++i) v[i] = channel(motion[i], time_ms);
  glTranslatef(v[0], v[1], v[2]);
  rotate_heading_pitch_bank(v[3] * kDegreesPerRadian, v[4] * kDegreesPerRadian,
                            v[5] * kDegreesPerRadian);
  if (pivot != nullptr) glTranslatef(-pivot[0], -pivot[1], -pivot[2]);
  glScalef(v[6], v[7], v[8]);
}

const Frustum& cached_frustum(FrustumCache& cache, core::DemoContext& ctx,
                              const SceneCamera* camera, float zoom) {
  if (!cache.valid || ctx.projection_dirty || cache.camera != camera || cache.zoom != zoom ||
      cache.width != ctx.width || cache.height != ctx.height) {
    cache.bounds = camera_frustum(zoom, ctx.width, ctx.height);
    cache.camera = camera;
    cache.zoom = zoom;
    cache.width = ctx.width;
    cache.height = ctx.height;
    cache.valid = true;
    ctx.projection_dirty = 0;
  }
  return cache.bounds;
}

// Projection and view of the current camera; mode 0 also aims the depth of field.
void camera_setup(core::DemoContext& ctx, int32_t time_ms, FrustumCache& cache, bool dof) {
  SceneCamera* camera = ctx.current_camera;
  Scene* scene = ctx.current_scene;
  const float zoom =
      camera->zoom_envelope.key_count != 0 ? channel(camera->zoom_envelope, time_ms) : camera->zoom;
  const Frustum& f = cached_frustum(cache, ctx, camera, zoom);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(f.left, f.right, f.bottom, f.top, 0.1, 1000);

  const float h = channel(camera->motion[3], time_ms) * -kDegreesPerRadian;
  const float p = channel(camera->motion[4], time_ms) * kDegreesPerRadian;
  const float b = channel(camera->motion[5], time_ms) * kDegreesPerRadian;
  core::Matrix4 view, step;
  core::matrix_translation(view, channel(camera->motion[0], time_ms),
                           channel(camera->motion[1], time_ms),
                           channel(camera->motion[2], time_ms));
  // Each rotation turns about an axis of the view as it stands so far: up, then right, then back.
  const int rows[3] = {1, 0, 2};
  const float angles[3] = {h, p, b};
  for (int i = 0; i < 3; ++i) {
    const float* axis = &view.m[rows[i] * 4];
    const float x = axis[0], y = axis[1], z = axis[2];
    glRotatef(angles[i], x, y, z);
    core::matrix_rotation(step, x, y, z, angles[i]);
    core::matrix_multiply(view, view, step);
  }
  std::memcpy(camera->view_matrix, view.m, sizeof view.m);
  const float px = view.m[3], py = view.m[7], pz = view.m[11];
  camera->eye_position[0] = px;
  camera->eye_position[1] = py;
  camera->eye_position[2] = pz;
  camera->eye_position[3] = 1;

  const content::SceneRenderSettings& r = scene->render;
  const float s = r.caustics_scale;
  using namespace programs;  // the GPU slots
  gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvCamera, px, py, pz, 0);
  gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvEyeCamera, -px, py, -pz, 0);
  gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvCaustics, s, s, 0, 1);
  const std::array<float, 4> fog = height_fog(r);
  gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvFog, fog[0], fog[1], fog[2],
                                 fog[3]);
  gl::glProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, kFragmentEnvCamera, px, py, pz, 0);
  gl::glProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, kFragmentEnvEyeCamera, -px, py, -pz, 0);
  if (dof) {
    if (r.dof_from_camera) {
      gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvFocusPoint, -px, py, -pz, 0);
    } else {
      gl::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, kVertexEnvFocusPoint, r.dof_point[0],
                                     r.dof_point[1], r.dof_point[2], r.dof_point[3]);
    }
  }
  glTranslatef(px, -py, pz);
}

// The rotation of a distant or spot light: heading, then pitch, about the axes as they turn.
core::Matrix4 light_rotation(const SceneLight& light, int32_t time_ms) {
  core::Matrix4 m, step;
  core::matrix_identity(m);
  const float heading = channel(light.motion[3], time_ms) * -kDegreesPerRadian;
  core::matrix_rotation(step, m.m[4], m.m[5], m.m[6], heading);
  core::matrix_multiply(m, m, step);
  const float pitch = channel(light.motion[4], time_ms) * -kDegreesPerRadian;
  core::matrix_rotation(step, m.m[0], m.m[1], m.m[2], pitch);
  core::matrix_multiply(m, m, step);
  return m;
}

void set_lights(Scene& scene, int32_t time_ms) {
  for (int i = 0; i < scene.light_count; ++i) {
    SceneLight& light = scene.lights[i];
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + i);
    const bool positioned = light.type == 1 || light.type == 2;
    if (positioned) {
      light.light_position[0] = channel(light.motion[0], time_ms);
      light.light_position[1] = channel(light.motion[1], time_ms);
      light.light_position[2] = channel(light.motion[2], time_ms);
      light.light_position[3] = 1;
      glLightfv(id, GL_POSITION, light.light_position);
    }
    if (light.type == 0) {
      const core::Matrix4 m = light_rotation(light, time_ms);
      light.light_position[0] = -m.m[8];
      light.light_position[1] = -m.m[9];
      light.light_position[2] = -m.m[10];
      light.light_position[3] = 0;
      glLightfv(id, GL_POSITION, light.light_position);
    } else if (light.type == 2) {
      const core::Matrix4 m = light_rotation(light, time_ms);
      light.spot_direction[0] = m.m[8];
      light.spot_direction[1] = m.m[9];
      light.spot_direction[2] = m.m[10];
      light.spot_direction[3] = 1;
      glLightfv(id, GL_SPOT_DIRECTION, light.spot_direction);
    }
    if (light.intensity_envelope.key_count != 0) {
      light.intensity = channel(light.intensity_envelope, time_ms);
    }
    for (int c = 0; c < 3; ++c) light.scaled_color[c] = light.color[c] * light.intensity;
    light.scaled_color[3] = 1;
    glLightfv(id, GL_DIFFUSE, light.scaled_color);
    glLightfv(id, GL_SPECULAR, light.scaled_color);
  }
}

}  // namespace

RenderPasses& render_passes() {
  static RenderPasses passes;
  return passes;
}

std::array<float, 4> height_fog(const content::SceneRenderSettings& render) {
  // The divisor h - offset ranges over {0 - offset} and [threshold - offset, oo): it stays at or
  // above the floor once the offset is the floor below the lower of 0 and the threshold.
  const float threshold = render.fog_height_threshold;
  const float lowest = std::min(threshold, 0.0f);
  float offset = render.fog_height_offset;
  if (!(offset <= lowest - kFogDivisorFloor)) offset = lowest - kFogDivisorFloor;
  return {render.fog_density, threshold, offset, 0};
}

Frustum camera_frustum(float zoom, int width, int height) {
  const double aspect = static_cast<double>(width) / static_cast<double>(height);
  const double a = std::atan(1.0 / zoom);
  Frustum f;
  f.left = 0.1 * std::tan(a * aspect);
  f.right = -f.left;
  f.bottom = -0.1 * std::tan(a);
  f.top = 0.1 * std::tan(a);
  return f;
}

void run_effects(core::DemoContext& ctx, Scene& scene, int32_t kind, int32_t time_ms) {
  for (int i = 0; i < scene.effect_count; ++i) {
    content::EffectInstance& slot = scene.effects[i];
    if (slot.kind == kind && slot.frame != nullptr) slot.frame(ctx, slot, time_ms);
  }
}

void scene_animate(core::DemoContext& ctx, int32_t time_ms) {
  glMatrixMode(GL_MODELVIEW);
  // Nulls are never drawn, but items hang from them: their matrices are needed as parents.
  for (SceneItem& item : ctx.current_scene->items) {
    build_motion(item.motion, time_ms, item.pivot);
    glGetFloatv(GL_MODELVIEW_MATRIX, item.world_matrix);
  }
  for (SceneItem& item : ctx.current_scene->items) {
    if (item.is_null) continue;
    for (int i = 0; i < item.bone_count; ++i) {
      SceneBone& bone = item.bones[static_cast<size_t>(i)];
      build_motion(bone.motion, time_ms, nullptr);
      glGetFloatv(GL_MODELVIEW_MATRIX, bone.animated_matrix);
      glLoadIdentity();
      glTranslatef(bone.rest_position[0], bone.rest_position[1], bone.rest_position[2]);
      rotate_heading_pitch_bank(bone.rest_direction[0], bone.rest_direction[1],
                                bone.rest_direction[2]);
      core::Matrix4 rest;
      glGetFloatv(GL_MODELVIEW_MATRIX, rest.m);
      core::Matrix4 inverse;
      core::matrix_inverse(inverse, rest);
      std::memcpy(bone.inverse_rest_matrix, inverse.m, sizeof inverse.m);
    }
  }
}

void scene_view_begin(core::DemoContext& ctx, int32_t time_ms) {
  Scene& scene = *ctx.current_scene;
  glClearColor(scene.backdrop_color[0], scene.backdrop_color[1], scene.backdrop_color[2], 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The scissor is off before anything is drawn, so that the effects that bound their own
  // drawing by one (the fractal volumes' slices) can: they leave a scissor they did not set
  // alone.
  glDisable(GL_SCISSOR_TEST);
  if (scene.render.fog_type != 0) {
    glFogfv(GL_FOG_COLOR, scene.render.fog_color);
    glEnable(GL_FOG);
  }
  if (!depth_of_field_on(ctx)) camera_setup(ctx, time_ms, g_main_frustum, false);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(180, 0, 1, 0);
  set_lights(scene, time_ms);
}

void camera_pass_setup(core::DemoContext& ctx, int32_t time_ms, int mode) {
  if (mode == 0) {
    camera_setup(ctx, time_ms, g_dof_frustum, true);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    shadow_camera_setup(ctx, time_ms);
  }
}

void apply_parent_chain(const void* parent, uint8_t parent_kind) {
  // The root first: the ancestors of this one, then this one. Loading refuses parent loops, so
  // the recursion ends.
  if (parent == nullptr) return;
  if (parent_kind == content::PARENT_ITEM) {
    const auto* item = static_cast<const SceneItem*>(parent);
    apply_parent_chain(item->parent, item->parent_kind);
    glMultMatrixf(item->world_matrix);
  } else if (parent_kind == content::PARENT_BONE) {
    const auto* bone = static_cast<const SceneBone*>(parent);
    apply_parent_chain(bone->parent, bone->parent_kind);
    glMultMatrixf(bone->animated_matrix);
  }
}

void apply_inverse_rest_chain(const void* parent, uint8_t parent_kind) {
  while (parent != nullptr) {
    if (parent_kind == content::PARENT_ITEM) {
      const auto* item = static_cast<const SceneItem*>(parent);
      parent = item->parent;
      parent_kind = item->parent_kind;
    } else if (parent_kind == content::PARENT_BONE) {
      const auto* bone = static_cast<const SceneBone*>(parent);
      glMultMatrixf(bone->inverse_rest_matrix);
      parent = bone->parent;
      parent_kind = bone->parent_kind;
    } else {
      break;
    }
  }
}

void render_scene_frame(core::DemoContext& ctx, int32_t time_ms) {
  Scene& scene = *ctx.current_scene;
  const RenderPasses& passes = render_passes();
  // The shell and the loading bar switch depth testing and culling directly between frames: every
  // frame starts from the clean state, set whole.
  gl_state_forget();
  gl_state(GLS_CLEAN);
  scene_animate(ctx, time_ms);
  if (scene.render.shadow_enabled) shadow_pass(ctx, time_ms);
  glViewport((ctx.client_width - ctx.width) / 2, (ctx.client_height - ctx.height) / 2, ctx.width,
             ctx.height);
  const bool dof = depth_of_field_on(ctx);
  if (dof) {
    dof_image_begin(ctx);
    camera_pass_setup(ctx, time_ms, 0);
    draw_depth_objects(ctx, time_ms, 0);
    dof_capture(ctx);
  }
  run_effects(ctx, scene, content::EFFECT_BEFORE_OBJECTS, time_ms);
  frame_image_begin(ctx, dof);
  scene_view_begin(ctx, time_ms);
  if (passes.objects) passes.objects(ctx, time_ms);
  // The clips follow the demo's own clock, not the scene's: a title stays where the script puts
  // it in the music whichever scene plays under it.
  clip_overlay_pass(ctx, scene.global_time);
  run_effects(ctx, scene, content::EFFECT_AFTER_OVERLAYS, time_ms);
  const bool graded = dof && dof_blur_pass(ctx, scene, time_ms);
  if (!graded && !scene.render.color_ops.empty() && (ctx.post_passes & core::POST_COLOR_MATRIX)) {
    color_matrix_pass(ctx, scene, time_ms);
  }
  frame_image_end(ctx);
  glDisable(GL_FOG);
}

}  // namespace zarvo::render
