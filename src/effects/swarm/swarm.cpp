// The boid swarms: species set-up at load time, flock advance and drawing per frame.
#include "effects/swarm/swarm.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <span>
#include <vector>

#include "content/scene.h"
#include "core/demo_random.h"
#include "core/error.h"
#include "core/gl_ext.h"
#include "effects/deform/deformed_model.h"
#include "programs/program_slots.h"
#include "render/gl_state.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

struct BoidSwarm {
  FlockState flock;
  content::SceneItem model;  // the private copy of the fish, with its deforming programs
  // How far a vertex can lie from the spine's curve: the largest |y| + |z| of the model (its
  // offset is y N + z B, |N| <= 1 and |B| = 1).
  float reach = 0;
  // The flock's steps to this frame's time on a thread of their own, started by the scene's
  // first swarm of the frame; last, so that it is waited for before the flock goes.
  std::future<void> advancing;
};

bool is_swarm(const content::EffectInstance& slot) {
  return slot.effect_state != nullptr && slot.effect_state_type == &detail::kStateTag<BoidSwarm>;
}

// The swarms of a scene advance side by side: the first of a frame starts the steps of the
// later ones that draw in the same pass and need no restart, each on a thread of its own, and
// every swarm waits for its own steps before it draws. A flock's steps read and write nothing but
// its own state (the random generator only places a flock at its reset, which stays on this
// thread), so each flock ends where one thread alone would take it.
void start_scene_flocks(core::DemoContext& ctx, const content::EffectInstance& first,
                        int32_t time_ms) {
  content::Scene* scene = ctx.current_scene;
  if (scene == nullptr) return;
  const float t = static_cast<float>(time_ms) * 0.001f;
  // Only the slots after this one: the pass calls them in order, later in this frame.
  int i = 0;
  while (i < scene->effect_count && &scene->effects[i] != &first) ++i;
  for (++i; i < scene->effect_count; ++i) {
    content::EffectInstance& other = scene->effects[i];
    if (!is_swarm(other) || other.kind != first.kind || other.restart) continue;
    BoidSwarm& swarm = effect_state<BoidSwarm>(other);
    if (swarm.advancing.valid()) continue;
    const float step = other.param[16].as_float();
    FlockState* flock = &swarm.flock;
    swarm.advancing =
        std::async(std::launch::async, [flock, t, step] { flock_advance(*flock, t, step); });
  }
}

// The largest |y| + |z| of the model's vertices, read back once from its buffers.
float model_reach(const content::SceneItem& model) {
  float reach = 0;
  std::vector<float> floats;
  for (const content::SurfaceBinding& binding : model.surfaces) {
    const content::SurfaceMesh& mesh = *binding.mesh;
    const auto bytes = static_cast<size_t>(mesh.vertex_count) * size_t(mesh.vertex_stride);
    if (bytes == 0 || mesh.vertex_stride % 4 != 0) continue;
    floats.resize(bytes / 4);
    gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.vertex_buffer);
    gl::glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(bytes),
                              floats.data());
    const size_t step = size_t(mesh.vertex_stride) / 4;
    for (size_t v = 0; v + 2 < floats.size(); v += step) {
      reach = std::max(reach, std::fabs(floats[v + 1]) + std::fabs(floats[v + 2]));
    }
  }
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  return reach;
}

// One row of the species table. Every species sees within 1.57 rad of its heading, obstacles
// too.
struct Species {
  int32_t grid_resolution;
  uint32_t boids;
  float view_radius, separation_distance, speed_factor, leash_distance, length_base, phase_range;
  float align, cohesion, separation, target, avoid;
  std::span<const FlockObstacle> obstacles;
};

constexpr float kViewAngle = 1.57f;

constexpr FlockObstacle kObstacles1[] = {{{2.8f, 5.77f, 22.5f}, 1, 1.5f},
                                         {{2.8f, 2.77f, 22.5f}, 1, 1.5f},
                                         {{2.8f, -0.77f, 22.5f}, 2, 1.9f}};
constexpr FlockObstacle kObstacles2[] = {{{-1.41f, 2.28f, 7.14f}, 1, 1.5f}};
constexpr FlockObstacle kObstacles3[] = {{{-0.4f, 3.7f, -2.8f}, 1.5f, 2.25f},
                                         {{-0.4f, 6.7f, -2.8f}, 1.5f, 2.25f},
                                         {{-0.4f, 0.7f, -2.8f}, 3.5f, 2.25f}};
constexpr FlockObstacle kObstacles4[] = {{{-10.41f, 4.4f, 4.36f}, 1.5f, 2.25f}};

// d, boids, R, separation, speed factor, leash, length, phase; weights align, cohesion,
// separation, target, avoid; obstacles.
constexpr Species kHerring = {10,   170,   3,    3,    1.1f, 1.2f, 1.9f,
                              3.2f, 0.01f, 0.2f, 0.1f, 0.1f, 0.8f, kObstacles1};
constexpr Species kHerringSmall = {10,   60,    0.2f, 0.5f, 1.1f, 0.8f, 0.4f,
                                   3.2f, 0.01f, 0.2f, 0.1f, 0.1f, 0.8f, kObstacles1};
constexpr Species kHerringLarge = {10,   80,    30,   20,   1.2f, 30.2f, 14,
                                   4.2f, 0.01f, 0.2f, 0.1f, 0.1f, 0.8f,  {}};
constexpr Species kYellow = {15, 135,   1.5f, 1.8f, 1.05f, 4.2f, 1,
                             4,  0.01f, 0.4f, 0.1f, 0.08f, 0.8f, kObstacles2};
constexpr Species kYellowFew = {10, 35,    1.9f, 1.2f, 1.05f, 4.2f, 1,
                                4,  0.01f, 0.2f, 0.1f, 0.08f, 0.8f, {}};
constexpr Species kBlue = {10, 20, 30, 20, 1.2f, 10.2f, 7, 2.2f, 0.01f, 0.2f, 0.1f, 0.1f, 0.8f, {}};
constexpr Species kBlueSmall = {10,   15,    3,    2,    1.2f, 1.2f, 0.8f,
                                1.7f, 0.01f, 0.2f, 0.1f, 0.1f, 0.8f, {}};
constexpr Species kMechanical = {15,   55,    4,    2,    0.95f, 3,    2,
                                 2.2f, 0.01f, 0.2f, 0.1f, 0.1f,  0.8f, {}};
constexpr Species kGreen = {10, 35, 4, 2, 1.05f, 5, 1, 6.2f, 0.01f, 0.2f, 0.1f, 0.1f, 0.8f, {}};
constexpr Species kHerringShoal = {10,   600,  1.2f, 8,    1.2f,  7.2f, 1.6f,
                                   3.2f, 0.1f, 0.2f, 0.2f, 0.02f, 0.8f, {}};
constexpr Species kSmall = {15, 100,   1.5f, 6.8f, 0.9f,  4.2f, 2,
                            3,  0.01f, 0.4f, 0.1f, 0.08f, 0.8f, kObstacles3};
constexpr Species kMedium = {15,   70,    1.5f, 6.8f, 0.9f,  4.2f, 2,
                             2.5f, 0.01f, 0.4f, 0.1f, 0.08f, 0.8f, kObstacles4};

void species_build(const Species& sp, content::EffectInstance& slot, FlockState& f) {
  f = FlockState{};
  f.grid_resolution = sp.grid_resolution;
  f.boid_count = sp.boids;
  f.view_radius = sp.view_radius;
  f.view_angle = kViewAngle;
  f.separation_distance = sp.separation_distance;
  f.speed_factor = sp.speed_factor;
  f.leash_distance = sp.leash_distance;
  f.length_base = sp.length_base;
  f.phase_range = sp.phase_range;
  f.obstacle_view_angle = kViewAngle;
  f.align_weight = sp.align;
  f.cohesion_weight = sp.cohesion;
  f.separation_weight = sp.separation;
  f.target_weight = sp.target;
  f.avoid_weight = sp.avoid;
  f.obstacles.assign(sp.obstacles.begin(), sp.obstacles.end());
  flock_reset(f, slot.param[17].as_float(), slot.param[16].as_float(), slot.channels);
}

void boid_swarm_setup(content::Scene& scene, content::EffectInstance& slot) {
  core::demo_srand(0);
  BoidSwarm& swarm = effect_state_create<BoidSwarm>(slot);
  SwarmSpecies* species = effect_variant_of<SwarmSpecies>(slot);
  if (species == nullptr) throw core::DemoError(slot.file_name, "a swarm without its species");
  species(slot, swarm.flock);
  deformed_model_load(scene, slot.file_name, programs::Deformation::spine, swarm.model);
  swarm.reach = model_reach(swarm.model);
}

void set_locals(const Boid& boid) {
  const SpineLocals locals = spine_locals(boid);
  for (size_t i = 0; i < locals.size(); ++i) {
    gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB,
                                      static_cast<GLuint>(programs::kSpineLocalCurve + int(i)),
                                      locals[i].data());
  }
}

void boid_swarm_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  BoidSwarm& swarm = effect_state<BoidSwarm>(slot);
  const float t = static_cast<float>(time_ms) * 0.001f;
  const float step = slot.param[16].as_float();
  if (slot.restart) {
    slot.restart = 0;
    core::demo_srand(0);
    flock_reset(swarm.flock, slot.param[17].as_float(), step, slot.channels);
  }
  render::texture_units_reset(ctx);

  // The scene's world frame; the camera is in the projection.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRotatef(180, 0, 1, 0);
  glEnable(GL_LIGHTING);
  float diffuse[4], specular[4];
  for (int c = 0; c < 4; ++c) {
    diffuse[c] = slot.param[40 + c].as_float();
    specular[c] = slot.param[44 + c].as_float();
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 16);

  if (swarm.advancing.valid()) {
    swarm.advancing.get();
  } else {
    start_scene_flocks(ctx, slot, time_ms);
  }
  // Steps the flock itself when no other swarm started it (and takes none when one did).
  flock_advance(swarm.flock, t, step);

  // Boid by boid, surface by surface. A model of one surface keeps its programs, arrays and
  // textures bound for the whole school: between two of its boids only the locals change. A
  // fish wholly outside the view would leave every pixel as it is: it is not drawn.
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  const ViewVolume view = view_volume_of(projection, modelview);
  const content::SceneItem& model = swarm.model;
  const content::LoadedObject& object = *model.object;
  const bool one_surface = model.surfaces.size() == 1;
  if (one_surface) deformed_surface_begin(ctx, object, model.surfaces[0], time_ms);
  for (const Boid& boid : swarm.flock.boids) {
    if (!spine_may_show(view, boid, swarm.reach)) continue;
    for (const content::SurfaceBinding& binding : model.surfaces) {
      if (!one_surface) deformed_surface_begin(ctx, object, binding, time_ms);
      set_locals(boid);
      deformed_surface_draw(*binding.mesh);
      if (!one_surface) deformed_surface_end(ctx, object, *binding.mesh);
    }
  }
  if (one_surface) deformed_surface_end(ctx, object, *model.surfaces[0].mesh);

  render::texture_units_reset(ctx);
  glDisable(GL_LIGHTING);
  glPopMatrix();
}

}  // namespace

const EffectFamily kBoidSwarmFamily = {content::EFFECT_IN_OBJECT_PASS, boid_swarm_setup,
                                       boid_swarm_frame};

void species_herring(content::EffectInstance& s, FlockState& f) {
  species_build(kHerring, s, f);
}
void species_herring_small(content::EffectInstance& s, FlockState& f) {
  species_build(kHerringSmall, s, f);
}
void species_herring_large(content::EffectInstance& s, FlockState& f) {
  species_build(kHerringLarge, s, f);
}
void species_yellow(content::EffectInstance& s, FlockState& f) {
  species_build(kYellow, s, f);
}
void species_yellow_few(content::EffectInstance& s, FlockState& f) {
  species_build(kYellowFew, s, f);
}
void species_blue(content::EffectInstance& s, FlockState& f) {
  species_build(kBlue, s, f);
}
void species_blue_small(content::EffectInstance& s, FlockState& f) {
  species_build(kBlueSmall, s, f);
}
void species_mechanical(content::EffectInstance& s, FlockState& f) {
  species_build(kMechanical, s, f);
}
void species_green(content::EffectInstance& s, FlockState& f) {
  species_build(kGreen, s, f);
}
void species_herring_shoal(content::EffectInstance& s, FlockState& f) {
  species_build(kHerringShoal, s, f);
}
void species_small(content::EffectInstance& s, FlockState& f) {
  species_build(kSmall, s, f);
}
void species_medium(content::EffectInstance& s, FlockState& f) {
  species_build(kMedium, s, f);
}

std::array<float, 3> spine_side(const float d[3]) {
  if (!(std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]))) return {0, 0, 1};
  if (std::fabs(d[0] + 1) < 0.0001f) return {0, 0, -1};
  if (std::fabs(d[0] - 1) < 0.0001f) return {0, 0, 1};
  // The rotation by acos(d_x) about (0, -d_z, d_y) applied to (0, 0, 1).
  const float k = 1 + d[0];
  return {-d[2], -d[1] * d[2] / k, d[0] + d[1] * d[1] / k};
}

SpineLocals spine_locals(const Boid& b) {
  std::array<float, 3> side[4];  // side[k]: segment k from point k-1 to point k
  for (int k = 1; k < 4; ++k) {
    float d[3];
    for (int a = 0; a < 3; ++a) d[a] = b.spine[k][a] - b.spine[k - 1][a];
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& c : d) c /= length;  // 0 / 0 gives NaN: no direction
    side[k] = spine_side(d);
  }
  const int offset_segment[4] = {1, 2, 2, 3};
  SpineLocals out{};
  for (int p = 0; p < 4; ++p) {
    for (int a = 0; a < 3; ++a) {
      out[size_t(p)][size_t(a)] = b.spine[p][a];
      out[size_t(4 + p)][size_t(a)] = b.spine[p][a] + side[offset_segment[p]][size_t(a)];
    }
  }
  return out;
}

ViewVolume view_volume_of(const float p[16], const float m[16]) {
  float c[16];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + row] * m[col * 4 + k];
      c[col * 4 + row] = sum;
    }
  }
  // Each plane is the last row of the product plus or minus one of the others.
  ViewVolume v;
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = i % 2 == 0 ? 1.0f : -1.0f;
    float len = 0;
    for (int col = 0; col < 4; ++col) {
      v.planes[i][col] = c[col * 4 + 3] + sign * c[col * 4 + row];
      if (col < 3) len += v.planes[i][col] * v.planes[i][col];
    }
    len = std::sqrt(len);
    for (float& x : v.planes[i]) x = len > 0 ? x / len : 0;
  }
  return v;
}

// The curve lies within the hull of its four points, the body within `reach` of the curve.
bool spine_may_show(const ViewVolume& view, const Boid& boid, float reach) {
  float centre[3] = {};
  for (const auto& point : boid.spine) {
    for (int a = 0; a < 3; ++a) centre[a] += point[a] * 0.25f;
  }
  float radius = 0;
  for (const auto& point : boid.spine) {
    const float d[3] = {point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]};
    radius = std::max(radius, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  }
  radius += reach;
  for (const auto& plane : view.planes) {
    const float distance =
        plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3];
    if (distance < -radius) return false;  // NaN spines are drawn, as they come
  }
  return true;
}

const FlockState& swarm_flock(content::EffectInstance& slot) {
  return effect_state<BoidSwarm>(slot).flock;
}

}  // namespace zarvo::effects
