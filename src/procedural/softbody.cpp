// Soft-body simulation. Built at load time, stepped per frame.
#include "procedural/softbody.h"

#include <cmath>
#include <cstring>

#include "core/error.h"

namespace zarvo::procedural {

namespace {

// A plane is four floats, a unit normal n and an offset d; a particle at p is on the inner side
// while n . p + d >= 0. The value n . p + d is also its distance from the plane, which the
// collision code relies on.
constexpr float kBuildPlanes[kSoftPlanes][4] = {
    {1, 0, 0, 20}, {0, 1, 0, 20}, {0, 0, 1, 20}, {-1, 0, 0, 2}, {0, 1, 0, -2.5f}, {0, 0, -1, 20},
};
// With these the particles are kept in the box x -20 to 20.5, y -2.5 to 20.5, z -20 to 20. For
// example {0, 1, 0, 2.5} is the floor: y + 2.5 >= 0, so y >= -2.5.
constexpr float kResetPlanes[kSoftPlanes][4] = {
    {1, 0, 0, 20},     {0, 1, 0, 2.5f},   {0, 0, 1, 20},
    {-1, 0, 0, 20.5f}, {0, -1, 0, 20.5f}, {0, 0, -1, 20},
};

// The volume and pressure weights are these single-precision values, not exactly one third.
constexpr float kVolumeWeight = 0.333f;
constexpr float kCornerShare = 0.3333f;

void set3(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void copy3(float out[3], const float in[3]) {
  std::memcpy(out, in, 3 * sizeof(float));
}

float dot3(const float a[3], const float b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// An edge counts as the same in either direction, since two triangles that share it usually name
// its ends in opposite order. The scan covers the springs added so far, so build time grows with
// the square of their number.
bool spring_exists(const SoftBody& body, int32_t a, int32_t b) {
  for (int32_t i = 0; i < body.spring_count; ++i) {
    const SoftSpring& s = body.springs[size_t(i)];
    if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return true;
  }
  return false;
}

// An edge shared by several triangles gets one spring; a second one would double its stiffness.
// The rest length is the distance at the time of the call, so the particles must already be
// placed. The caller must have sized body.springs, because the slot is taken without growing it.
void add_spring(SoftBody& body, int32_t a, int32_t b, float stiffness, float damping) {
  if (spring_exists(body, a, b)) return;
  const float* pa = body.particles[size_t(a)].position;
  const float* pb = body.particles[size_t(b)].position;
  const float d[3] = {pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]};
  SoftSpring& s = body.springs[size_t(body.spring_count++)];
  s.a = a;
  s.b = b;
  s.stiffness = stiffness;
  s.damping = damping;
  s.rest_length = std::sqrt(dot3(d, d));
}

// The velocity is updated first and the position then moves with the new velocity. From rest with
// dt 0.1, force 10 and inverse mass 1, the velocity becomes 1 and the position moves 0.1. Planes
// are not looked at here.
void euler_step(SoftBody& body, float dt) {
  for (SoftParticle& p : body.particles) {
    for (int k = 0; k < 3; ++k) {
      p.step_velocity[k] = dt * p.force[k] * p.inverse_mass;
      p.velocity[k] += p.step_velocity[k];
      p.step_position[k] = dt * p.velocity[k];
      p.position[k] += p.step_position[k];
    }
  }
}

// The first plane the particle reaches within the step, as the fraction of the step; above 1
// when it reaches none. A particle moving away from a plane, or already behind one and moving
// further out (t < 0), ignores it.
float plane_reached(const SoftBody& body, const SoftParticle& p, float dt, int* plane) {
  // Starting above 1 lets the caller test u > 1 for "no hit". A plane reached at 1.05 is still
  // written to *plane, but the same test discards it.
  float u = 1.1f;
  for (int i = 0; i < kSoftPlanes; ++i) {
    const float* n = body.planes[i];
    const float s = dt * dot3(p.velocity, n);
    if (!(s < 0)) continue;
    // s is the change of distance over the whole step. At distance 0.5 with s = -1 the plane is
    // reached at t = 0.5, half way through.
    const float t = -(dot3(n, p.position) + n[3]) / s;
    if (t >= 0 && t < u) {
      u = t;
      *plane = i;
    }
  }
  return u;
}

}  // namespace

void softbody_build(SoftBody& body, const float centre[3], const float gravity[3], float scale,
                    float mass, float stiffness, float damping, float pressure,
                    std::span<const float> points, std::span<const uint16_t> indices,
                    const std::string& source) {
  // All input is checked before the body is touched, so a throw leaves it as it was. The index
  // check also allows the later particle lookups to go unchecked. The mass must not be zero, as
  // its inverse is stored.
  if (points.size() % 3 != 0) {
    throw core::DemoError(source, "soft body points are not whole (x, y, z) triples");
  }
  if (indices.size() % 3 != 0) {
    throw core::DemoError(source, "soft body indices are not whole triangles");
  }
  const size_t count = points.size() / 3;
  for (const uint16_t i : indices) {
    if (i >= count) {
      throw core::DemoError(source, "soft body index " + std::to_string(i) + " beyond its " +
                                        std::to_string(count) + " points");
    }
  }
  copy3(body.gravity, gravity);
  body.pressure = pressure;
  std::memcpy(body.planes, kBuildPlanes, sizeof body.planes);
  body.volume_term = body.inverse_volume = 0;

  body.particles.assign(count, SoftParticle{});
  body.saved.assign(count, SoftParticle{});
  body.particle_count = int32_t(count);
  for (size_t i = 0; i < count; ++i) {
    SoftParticle& p = body.particles[i];
    for (int k = 0; k < 3; ++k) p.rest_position[k] = centre[k] + scale * points[3 * i + size_t(k)];
    copy3(p.position, p.rest_position);
    p.mass = mass;
    p.inverse_mass = 1 / mass;
  }

  const size_t face_count = indices.size() / 3;
  body.faces.assign(face_count, SoftFace{});
  body.face_count = int32_t(face_count);
  // Room for the worst case of no shared edges; spring_count tells how many are in use. A closed
  // tetrahedron has 12 indices but only 6 springs, so loops must stop at spring_count, not at the
  // size of the vector.
  body.springs.assign(indices.size(), SoftSpring{});
  body.spring_count = 0;
  for (size_t f = 0; f < face_count; ++f) {
    SoftFace& face = body.faces[f];
    face.a = indices[3 * f];
    face.b = indices[3 * f + 1];
    face.c = indices[3 * f + 2];
    add_spring(body, face.a, face.b, stiffness, damping);
    add_spring(body, face.b, face.c, stiffness, damping);
    add_spring(body, face.c, face.a, stiffness, damping);
  }
}

// Springs, faces and masses stay as built. All six planes are replaced, so those set through
// softbody_set_plane are lost and must be set again.
void softbody_reset(SoftBody& body, const float gravity[3], float pressure) {
  copy3(body.gravity, gravity);
  body.pressure = pressure;
  std::memcpy(body.planes, kResetPlanes, sizeof body.planes);
  for (SoftParticle& p : body.particles) {
    copy3(p.position, p.rest_position);
    set3(p.velocity, 0, 0, 0);
    set3(p.force, 0, 0, 0);
  }
}

// Gravity is assigned, not added, which clears the forces of the previous call; springs and
// pressure then add to it. Pressure needs a second pass over the faces because it divides by the
// volume of the whole mesh.
void softbody_forces(SoftBody& body) {
  for (SoftParticle& p : body.particles) {
    for (int k = 0; k < 3; ++k) p.force[k] = p.mass * body.gravity[k];
  }
  SoftParticle* particles = body.particles.data();
  for (int32_t i = 0; i < body.spring_count; ++i) {
    const SoftSpring& s = body.springs[size_t(i)];
    SoftParticle& a = particles[s.a];
    SoftParticle& b = particles[s.b];
    const float d[3] = {a.position[0] - b.position[0], a.position[1] - b.position[1],
                        a.position[2] - b.position[2]};
    const float length = std::sqrt(dot3(d, d));
    if (length == 0) continue;  // a spring of no length has no direction to pull in
    const float dv[3] = {a.velocity[0] - b.velocity[0], a.velocity[1] - b.velocity[1],
                         a.velocity[2] - b.velocity[2]};
    // Positive f pulls the ends together. The damping term uses the rate at which the length
    // grows. With d = (3, 0, 0), rest length 2, stiffness 10 and no motion, f is 10: a gets -10
    // along x and b gets +10.
    const float f = (length - s.rest_length) * s.stiffness + dot3(d, dv) * s.damping / length;
    for (int k = 0; k < 3; ++k) {
      const float F = f * d[k] / length;
      a.force[k] -= F;
      b.force[k] += F;
    }
  }
  float volume = 0;
  for (SoftFace& face : body.faces) {
    const float* a = particles[face.a].position;
    const float* b = particles[face.b].position;
    const float* c = particles[face.c].position;
    const float ab[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const float ac[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const float n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                        ab[0] * ac[1] - ab[1] * ac[0]};
    face.double_area = std::sqrt(dot3(n, n));
    // A face squeezed to no area has no direction; it pushes nothing rather than spreading NaN.
    const float inverse_area = face.double_area > 0 ? 1 / face.double_area : 0;
    for (int k = 0; k < 3; ++k) face.normal[k] = n[k] * inverse_area;
    // Sums x times the x component of the normal over the surface, which gives the enclosed volume
    // by the divergence theorem. With double_area it comes to about twice the volume, and the
    // double area in the pressure force cancels that. Reversed winding flips both normal and
    // volume, so the pressure still pushes outwards.
    volume += (a[0] + b[0] + c[0]) * face.double_area * face.normal[0] * kVolumeWeight;
  }
  body.volume_term = volume;
  // A flat or open mesh encloses nothing: it gets no pressure rather than an infinite one.
  body.inverse_volume = volume != 0 ? 1 / volume : 0;
  for (SoftFace& face : body.faces) {
    for (int k = 0; k < 3; ++k) {
      face.pressure_force[k] =
          face.double_area * face.normal[k] * body.pressure * body.inverse_volume;
    }
    for (const int32_t corner : {face.a, face.b, face.c}) {
      float* force = particles[corner].force;
      for (int k = 0; k < 3; ++k) force[k] += face.pressure_force[k] * kCornerShare;
    }
  }
}

// Both methods start from the forces already stored, so softbody_forces must run before each step.
// An unknown method leaves the body unchanged.
void softbody_step(SoftBody& body, int32_t method, float dt) {
  if (method == SOFT_STEP_EULER) {
    euler_step(body, dt);
    return;
  }
  if (method != SOFT_STEP_HEUN) return;
  const size_t count = body.particles.size();
  for (size_t i = 0; i < count; ++i) {
    const SoftParticle& p = body.particles[i];
    SoftParticle& s = body.saved[i];
    copy3(s.velocity, p.velocity);
    copy3(s.position, p.position);
    copy3(s.force, p.force);
  }
  // A trial step, made only to learn the forces at its end; the loop below restores position and
  // velocity. The forces, face normals and volume remain those of the trial state after the step.
  euler_step(body, dt);
  softbody_forces(body);
  for (size_t i = 0; i < count; ++i) {
    SoftParticle& p = body.particles[i];
    const SoftParticle& s = body.saved[i];
    copy3(p.velocity, s.velocity);
    copy3(p.position, s.position);
    for (int k = 0; k < 3; ++k) {
      // Uses the mean of the forces at the start and at the trial end: 4 and 2 act as 3.
      p.velocity[k] += dt * 0.5f * (s.force[k] + p.force[k]) * p.inverse_mass;
    }
    int plane = -1;
    const float u = plane_reached(body, p, dt, &plane);
    if (u > 1) {
      for (int k = 0; k < 3; ++k) p.position[k] += dt * p.velocity[k];
      continue;
    }
    // Up to the plane with the velocity it arrives with, then reflected about the plane for the
    // rest of the step: the bounce keeps the speed, and the springs' damping takes energy out.
    const float* n = body.planes[plane];
    // With dt 0.1, a normal velocity of -10 and u = 0.5, the particle moves 0.5 to the plane,
    // turns to +10 and moves 0.5 back out. Only the first plane reached is handled;
    // softbody_push_inside can correct a crossing of another.
    for (int k = 0; k < 3; ++k) p.position[k] += u * dt * p.velocity[k];
    const float vn = dot3(p.velocity, n);
    for (int k = 0; k < 3; ++k) p.velocity[k] -= 2 * vn * n[k];
    for (int k = 0; k < 3; ++k) p.position[k] += (1 - u) * dt * p.velocity[k];
  }
}

void softbody_set_pressure(SoftBody& body, float value) {
  body.pressure = value;
}

// An index out of range is ignored. The normal must have unit length and point to the inner side,
// as distances and reflections use it unscaled.
void softbody_set_plane(SoftBody& body, int32_t index, const float plane[4]) {
  if (index < 0 || index >= kSoftPlanes) return;
  std::memcpy(body.planes[index], plane, 4 * sizeof(float));
}

void softbody_push_inside(SoftBody& body) {
  for (SoftParticle& p : body.particles) {
    for (const float* n : body.planes) {
      const float e = dot3(n, p.position) + n[3];
      if (!(e < 0)) continue;
      // e is negative, so this moves the particle along the normal exactly onto the plane: at e =
      // -0.5 above a floor, y rises by 0.5.
      for (int k = 0; k < 3; ++k) p.position[k] -= e * n[k];
      const float vn = dot3(p.velocity, n);
      // Only motion into the plane is removed; sliding along it and moving away are kept.
      if (vn < 0) {
        for (int k = 0; k < 3; ++k) p.velocity[k] -= vn * n[k];
      }
    }
  }
}

// Sums the unit normals left by the last softbody_forces, so each face counts equally whatever its
// area. The sums are not normalised, and a particle in no face keeps a zero normal.
void softbody_vertex_normals(SoftBody& body) {
  for (SoftParticle& p : body.particles) set3(p.normal, 0, 0, 0);
  SoftParticle* particles = body.particles.data();
  for (const SoftFace& face : body.faces) {
    for (const int32_t corner : {face.a, face.b, face.c}) {
      float* normal = particles[corner].normal;
      for (int k = 0; k < 3; ++k) normal[k] += face.normal[k];
    }
  }
}

}  // namespace zarvo::procedural
