// Soft-body simulation: a closed triangle mesh as a mass-spring system with one particle per
// vertex, one spring per distinct edge, gravity and an inner pressure inverse to the enclosed
// volume, held inside six planes and advanced with Heun's method and a continuous plane test.
// Built once at load time; stepped per frame. Everything is allocated by the build: a step makes
// no allocation. Plain code, no GL.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarvo::procedural {

struct SoftParticle {
  float mass = 0;
  float inverse_mass = 0;  // 0 pins the particle
  float rest_position[3] = {};
  float position[3] = {};
  float velocity[3] = {};
  float force[3] = {};
  float normal[3] = {};         // sum of the face normals around the particle (the drawing's)
  float step_position[3] = {};  // displacement of the last predictor step
  float step_velocity[3] = {};  // velocity change of the last predictor step
};

struct SoftSpring {
  int32_t a = 0, b = 0;  // particle indices
  float stiffness = 0;
  float damping = 0;
  float rest_length = 0;
};

struct SoftFace {
  int32_t a = 0, b = 0, c = 0;  // particle indices, in triangle order
  float normal[3] = {};         // unit (a - b) x (a - c)
  float double_area = 0;        // |(a - b) x (a - c)|
  float pressure_force[3] = {};
};

constexpr int kSoftPlanes = 6;

struct SoftBody {
  float gravity[3] = {};  // acceleration of every particle
  float volume_term = 0;  // the volume measure of the last force evaluation
  float inverse_volume = 0;
  float pressure = 0;
  std::vector<SoftParticle> saved;  // the particles before the predictor step
  std::vector<SoftParticle> particles;
  int32_t particle_count = 0;
  std::vector<SoftSpring> springs;  // room for one per triangle corner
  int32_t spring_count = 0;
  std::vector<SoftFace> faces;
  int32_t face_count = 0;
  // (nx, ny, nz, d): a point p is inside when n . p + d >= 0.
  float planes[kSoftPlanes][4] = {};
};

// The integration methods of softbody_step.
enum SoftStepMethod : int32_t { SOFT_STEP_EULER = 0, SOFT_STEP_HEUN = 1 };

// Builds the body from `points` (x, y, z per point) and `indices` (three per triangle): particle
// i at centre + scale x point i with `mass`, faces in triangle order, one spring per distinct
// edge with its current length at rest, and the build plane set. Throws core::DemoError naming
// `source` when the points are not whole triples, the indices not whole triangles, or an index
// names no point.
void softbody_build(SoftBody& body, const float centre[3], const float gravity[3], float scale,
                    float mass, float stiffness, float damping, float pressure,
                    std::span<const float> points, std::span<const uint16_t> indices,
                    const std::string& source = {});

// Every particle back at rest with no velocity or force; the reset plane set, which holds the
// body in -20 <= x <= 20.5, -2.5 <= y <= 20.5, -20 <= z <= 20.
void softbody_reset(SoftBody& body, const float gravity[3], float pressure);

// Every particle's force for the current state: gravity, springs, then the pressure on every
// face; also each face's normal and area and the body's volume measure.
void softbody_forces(SoftBody& body);

// SOFT_STEP_HEUN advances by `dt` seconds from the forces the caller computed: an Euler
// predictor, the forces there, the average of both forces, and the plane test. SOFT_STEP_EULER
// performs only the predictor. Any other method does nothing.
void softbody_step(SoftBody& body, int32_t method, float dt);

void softbody_set_pressure(SoftBody& body, float value);
// Copies (nx, ny, nz, d) into plane `index` (0 to 5; others are ignored).
void softbody_set_plane(SoftBody& body, int32_t index, const float plane[4]);

// For planes that moved: every particle that a plane has passed over is put back onto it, and
// its speed outward through that plane is taken away, so the plane carries it along. The step's
// own plane test leaves a particle that is already outside alone.
void softbody_push_inside(SoftBody& body);

// Each particle's `normal`: the sum of the unit normals of the faces that use it, not
// normalised (the last force evaluation's faces).
void softbody_vertex_normals(SoftBody& body);

}  // namespace zarvo::procedural
