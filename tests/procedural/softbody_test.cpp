// The soft-body simulation: building, the force terms, the predictor, the plane test, and what
// must hold over a long run (inside the box, finite, volume bounded, no energy from nowhere).
#include "procedural/softbody.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/error.h"
#include "tools/sample/segment_softbody.h"

// Counts every allocation of this test binary, so a test can prove that stepping makes none.
namespace {
// Atomic because any thread may allocate, and initialised as a constant, so it is ready for
// allocations made before main.
std::atomic<long> g_allocations{0};
}  // namespace

// Replaces the global operator for the whole binary, so the allocations of std::vector are counted
// as well. malloc(0) may return null, while operator new must not, hence at least one byte. Direct
// calls of malloc are not counted.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so it must go back through free.
void operator delete(void* p) noexcept {
  std::free(p);
}
// Compilers may call this sized form instead, so it has to match as well.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace zarvo::procedural {
namespace {

namespace lw = tools::lightwave;

// A flat mesh in the form softbody_build takes: three floats per point and three indices per
// triangle.
struct Mesh {
  std::vector<float> points;
  std::vector<uint16_t> indices;
};

// Flattens the corners and narrows them to 16 bits, which needs point numbers below 65536. The
// largest count checked below is the ball's 642.
Mesh mesh_of(const lw::LwoObjectDesc& o) {
  Mesh m;
  for (const auto& p : o.points) m.points.insert(m.points.end(), p.begin(), p.end());
  for (const auto& t : o.triangles) {
    for (uint32_t c : t.corners) m.indices.push_back(uint16_t(c));
  }
  return m;
}

// A regular-ish tetrahedron around the origin, wound so that (a - b) x (a - c) points out.
Mesh tetrahedron() {
  // Four alternate corners of a cube, each sqrt 3 from the origin. For the first face (0, 2, 1)
  // the product is (2, 0, 2) x (2, 2, 0) = (-4, 4, 4), which points away from point 3 at (1, -1,
  // -1).
  return {{1, 1, 1, -1, -1, 1, -1, 1, -1, 1, -1, -1}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}};
}

constexpr float kZero[3] = {0, 0, 0};
constexpr float kEarth[3] = {0, -9.81f, 0};

// The defaults switch off gravity, damping and pressure, so a test turns on only the terms it
// examines. The file name is the one the rejection test expects in the error.
void build(SoftBody& body, const Mesh& m, const float centre[3] = kZero,
           const float gravity[3] = kZero, float scale = 1, float mass = 1, float stiffness = 100,
           float damping = 0, float pressure = 0) {
  softbody_build(body, centre, gravity, scale, mass, stiffness, damping, pressure, m.points,
                 m.indices, "test.lwo");
}

// The forces must come first, because the step starts from those stored in the particles.
void step(SoftBody& body, float dt) {
  softbody_forces(body);
  softbody_step(body, SOFT_STEP_HEUN, dt);
}

float dot(const float a[3], const float b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Kinetic, spring, gravity and pressure energy. The pressure force is the gradient of
// (0.3333 / 0.333) x pressure x ln(volume measure), by the weights the forces use.
double energy(SoftBody& body) {
  double e = 0;
  for (const SoftParticle& p : body.particles) {
    // Gravity's potential is -m g . x: mass 4 at height 3 under -9.81 counts as 4 x 9.81 x 3 =
    // 117.72. The zero level is the origin, so the total can be negative.
    e += 0.5 * p.mass * dot(p.velocity, p.velocity) - p.mass * dot(body.gravity, p.position);
  }
  for (const SoftSpring& s : body.springs) {
    const float* a = body.particles[size_t(s.a)].position;
    const float* b = body.particles[size_t(s.b)].position;
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    // Only the difference from the rest length stores energy, so squeezing counts like stretching.
    const double stretch = std::sqrt(dot(d, d)) - s.rest_length;
    e += 0.5 * s.stiffness * stretch * stretch;
  }
  // This overwrites the stored forces, which is why the body is not const. A later step() computes
  // them again before it uses them, so measuring between steps does not change a run.
  softbody_forces(body);  // the volume measure of this state
  // The sign is negative because pressure gives up energy as the volume grows. The measure is
  // negative for a mesh wound inward, and the logarithm needs its size.
  e -= 0.3333 / 0.333 * body.pressure * std::log(std::fabs(double(body.volume_term)));
  return e;
}

TEST(SoftBodyBuild, ParticlesSpringsAndFacesFromTheTriangles) {
  struct Case {
    const char* name;
    Mesh mesh;
    int particles, springs, faces;
  };
  // An edge shared by two triangles makes one spring, whichever way each runs along it: two
  // triangles have 6 corners but 5 springs. On the closed ball each edge is shared, so 1280 x 3 /
  // 2 = 1920.
  const Case cases[] = {
      {"one triangle", {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}, 3, 3, 1},
      {"two triangles on one edge",
       {{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3}},
       4,
       5,
       2},
      {"the shared edge in the same direction",
       {{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 2, 3}},
       4,
       5,
       2},
      {"tetrahedron", tetrahedron(), 4, 6, 4},
      {"the sample ball", mesh_of(tools::sample::softbody_ball()), 642, 1920, 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoftBody body;
    const float centre[3] = {1, 2, 3};
    build(body, c.mesh, centre, kZero, 2, 4);
    EXPECT_EQ(body.particle_count, c.particles);
    EXPECT_EQ(body.spring_count, c.springs);
    EXPECT_EQ(body.face_count, c.faces);
    // The vector is sized for the case without shared edges, so spring_count, not size(), tells
    // how many springs were made.
    EXPECT_EQ(body.springs.size(), c.mesh.indices.size());  // room for one per corner
    for (int i = 0; i < body.spring_count; ++i) {
      for (int j = 0; j < i; ++j) {
        const SoftSpring &a = body.springs[size_t(i)], &b = body.springs[size_t(j)];
        // Compares the ends in both orders, since a spring from 1 to 2 is the same as one from 2
        // to 1.
        EXPECT_FALSE((a.a == b.a && a.b == b.b) || (a.a == b.b && a.b == b.a));
      }
    }
    const SoftParticle& p = body.particles[1];
    // A point is scaled first and then moved to the centre: x = 1 in the mesh ends up at 1 + 2 x 1
    // = 3.
    EXPECT_FLOAT_EQ(p.position[0], 1 + 2 * c.mesh.points[3]);
    EXPECT_FLOAT_EQ(p.position[1], 2 + 2 * c.mesh.points[4]);
    EXPECT_FLOAT_EQ(p.rest_position[2], 3 + 2 * c.mesh.points[5]);
    EXPECT_EQ(p.mass, 4);
    EXPECT_EQ(p.inverse_mass, 0.25f);
    const SoftSpring& s = body.springs[0];
    const float* a = body.particles[size_t(s.a)].position;
    const float* b = body.particles[size_t(s.b)].position;
    // The rest length is measured between the scaled positions, so a unit edge gets 2 here.
    EXPECT_FLOAT_EQ(s.rest_length, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
  }
}

TEST(SoftBodyBuild, RejectsMeshesThatAreNotWholeTrianglesOfItsPoints) {
  const Mesh cases[] = {
      {{0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2}},        // a point without z
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0}},  // a triangle without two corners
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3}},     // index past the last point
  };
  for (const Mesh& m : cases) {
    SoftBody body;
    try {
      build(body, m);
      // Reached only if the build did not throw. An exception of another type is not caught here
      // and fails the test too.
      ADD_FAILURE() << "built";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), "test.lwo");
    }
  }
}

TEST(SoftBodyPlanes, BuildAndResetSets) {
  SoftBody body;
  build(body, tetrahedron());
  EXPECT_EQ(body.planes[3][3], 2);
  EXPECT_EQ(body.planes[4][1], 1);
  EXPECT_EQ(body.planes[4][3], -2.5f);
  softbody_reset(body, kEarth, 7);
  // Each plane is (nx, ny, nz, d), and a point is inside when n . p + d >= 0. So (0, 1, 0, 2.5) is
  // a floor at y = -2.5 and (-1, 0, 0, 20.5) a wall at x = 20.5. The reset replaces what the build
  // had set.
  const float reset[6][4] = {{1, 0, 0, 20},     {0, 1, 0, 2.5f},   {0, 0, 1, 20},
                             {-1, 0, 0, 20.5f}, {0, -1, 0, 20.5f}, {0, 0, -1, 20}};
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(body.planes[i][k], reset[i][k]) << i << " " << k;
  }
  EXPECT_EQ(body.pressure, 7);
  EXPECT_EQ(body.gravity[1], -9.81f);
  const float plane[4] = {0, 0, 1, 3};
  softbody_set_plane(body, 5, plane);
  softbody_set_plane(body, 6, plane);  // no such plane: nothing
  EXPECT_EQ(body.planes[5][2], 1);
  EXPECT_EQ(body.planes[5][3], 3);
}

TEST(SoftBodyReset, PutsEveryParticleBackAtRest) {
  SoftBody body;
  build(body, tetrahedron(), kZero, kEarth, 1, 1, 100, 1, 10);
  // Thirty steps with all forces at work move the body away from rest, so the reset has something
  // to undo.
  for (int i = 0; i < 30; ++i) step(body, 0.01f);
  softbody_reset(body, kEarth, 10);
  for (const SoftParticle& p : body.particles) {
    for (int k = 0; k < 3; ++k) {
      // Exact comparison is meant: the rest position has to come back bit for bit, without
      // rounding.
      EXPECT_EQ(p.position[k], p.rest_position[k]);
      EXPECT_EQ(p.velocity[k], 0);
      EXPECT_EQ(p.force[k], 0);
    }
  }
}

TEST(SoftBodyForces, PredictorFromRestFallsByGravityTimesDtSquared) {
  SoftBody body;
  const float centre[3] = {0, 5, 0};
  // At rest the springs have no stretch and no relative velocity, and the pressure is zero, so
  // gravity is the only force left.
  build(body, mesh_of(tools::sample::softbody_drop()), centre, kEarth, 1, 4, 5000, 10, 0);
  softbody_reset(body, kEarth, 0);
  softbody_forces(body);
  const float dt = 0.0045f;
  softbody_step(body, SOFT_STEP_EULER, dt);
  for (const SoftParticle& p : body.particles) {
    // The predictor updates the velocity first and moves by the new one, hence g dt^2 in the first
    // step: 9.81 x 0.0045^2 is about 0.0002. The mass of 4 cancels out. Moving by the old velocity
    // would give no fall at all.
    EXPECT_NEAR(p.position[1] - p.rest_position[1], -9.81f * dt * dt, 1e-6);  // ulps at y = 5
    EXPECT_EQ(p.position[0], p.rest_position[0]);
    EXPECT_FLOAT_EQ(p.step_velocity[1], -9.81f * dt);
    EXPECT_FLOAT_EQ(p.step_position[1], -9.81f * dt * dt);
  }
}

TEST(SoftBodyForces, SpringPullsBackAndDampsTheRelativeVelocity) {
  SoftBody body;
  build(body, {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}}, kZero, kZero, 1, 1, 100, 2, 0);
  body.particles[1].position[0] = 1.5f;  // spring 0-1 stretched by 0.5
  body.particles[1].velocity[0] = 3;     // and opening at 3
  softbody_forces(body);
  // Spring 0-1 alone pulls along x: f = 0.5 x 100 + (-1.5 x -3) x 2 / 1.5 = 56.
  // Spring 1-2 (rest sqrt 2, now sqrt 3.25) pulls 1 towards 2 as well.
  const float l12 = std::sqrt(3.25f), f12 = (l12 - std::sqrt(2.0f)) * 100 + 1.5f * 3 * 2 / l12;
  // Spring 0-2 is at rest and vertical, so only spring 0-1 shows in x here. For particle 1, f12 is
  // about 43.85, which gives about -56 - 36.48 = -92.48 in x and 24.32 in y.
  EXPECT_NEAR(body.particles[0].force[0], 56, 1e-3);
  EXPECT_NEAR(body.particles[1].force[0], -56 - f12 * 1.5f / l12, 1e-3);
  EXPECT_NEAR(body.particles[1].force[1], f12 / l12, 1e-3);
}

TEST(SoftBodyForces, DegenerateSpringsAndFacesPushNothing) {
  // Points 0 and 1 coincide: the spring between them has no length, the face no area.
  SoftBody body;
  // A division by the zero length would give values that are not numbers, and these would spread
  // through the sums to the other points.
  build(body, {{0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1}, {0, 1, 2, 0, 2, 3}}, kZero, kZero, 1, 1, 100,
        1, 0);
  softbody_forces(body);
  for (const SoftParticle& p : body.particles) {
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(p.force[k]));
  }
  EXPECT_EQ(body.faces[0].double_area, 0);
  // The body stands at rest without pressure, so no other spring or face adds a force that could
  // hide one from the degenerate pair.
  EXPECT_EQ(body.particles[0].force[0], 0);
}

// Reversing the winding negates both the face normals and the volume measure. The force depends on
// their quotient, so the signs cancel and it keeps pointing out.
TEST(SoftBodyForces, PressurePointsOutwardWhicheverWayTheMeshIsWound) {
  for (const bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "wound inward" : "wound outward");
    Mesh m = mesh_of(tools::sample::softbody_ball());
    if (flip) {
      // Swapping two corners of each triangle reverses its direction and leaves its shape alone.
      for (size_t i = 0; i < m.indices.size(); i += 3)
        std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
    SoftBody body;
    build(body, m, kZero, kZero, 2, 1, 100, 0, 1000);
    softbody_forces(body);
    // The sign of the measure tells the winding. Its expected size below is 2 x 33.51 = 67.02 for
    // radius 2.
    EXPECT_EQ(body.volume_term > 0, !flip);
    // 0.333 x the sum of 3 x centroid x double area x nx is about twice the volume: a little
    // less than twice the sphere's 4/3 pi 8, as the mesh lies within it.
    EXPECT_NEAR(std::fabs(body.volume_term), 2 * 4.0 / 3 * M_PI * 8, 1.5);
    for (const SoftParticle& p : body.particles) {
      // The body is centred on the origin, so a particle's position is also its outward direction.
      ASSERT_GT(dot(p.force, p.position), 0);
    }
  }
}

TEST(SoftBodyStep, MethodsOtherThanHeunAndEuler) {
  SoftBody body;
  build(body, tetrahedron(), kZero, kEarth);
  softbody_reset(body, kEarth, 0);
  softbody_forces(body);
  // 2 is neither of the two named methods, and such a step leaves the particles where they are.
  softbody_step(body, 2, 0.01f);
  for (const SoftParticle& p : body.particles) EXPECT_EQ(p.position[1], p.rest_position[1]);
  // The predictor alone ignores the planes: a particle goes through the floor.
  body.particles[0].position[1] = -2.45f;
  // In 0.01 this alone leads from -2.45 to -2.55, past the floor at -2.5.
  body.particles[0].velocity[1] = -10;
  softbody_step(body, SOFT_STEP_EULER, 0.01f);
  EXPECT_LT(body.particles[0].position[1], -2.5f);
}

TEST(SoftBodyStep, PinnedParticleKeepsItsMotionUntilItReachesAPlane) {
  SoftBody body;
  build(body, tetrahedron(), kZero, kEarth, 1, 1, 500, 1, 100);
  softbody_reset(body, kEarth, 100);
  // Zero inverse mass means that no force changes the velocity. It does not stop the particle: at
  // speed 2 it drifts 10 x 0.01 x 2 = 0.2.
  body.particles[0].inverse_mass = 0;
  body.particles[0].velocity[0] = 2;
  const float start = body.particles[0].position[0];
  for (int i = 0; i < 10; ++i) step(body, 0.01f);
  EXPECT_FLOAT_EQ(body.particles[0].velocity[0], 2);
  EXPECT_EQ(body.particles[0].velocity[1], 0);
  EXPECT_NEAR(body.particles[0].position[0], start + 0.2f, 1e-5);
  // Heading into the wall at x = 20.5: it bounces off even though pinned.
  body.particles[0].position[0] = 20.45f;
  // The particle would reach 20.55. It meets the wall halfway through the step and spends the
  // other half returning, so it ends at 20.45 again with its speed reversed.
  body.particles[0].velocity[0] = 10;
  step(body, 0.01f);
  EXPECT_FLOAT_EQ(body.particles[0].velocity[0], -10);
  EXPECT_NEAR(body.particles[0].position[0], 20.45f, 1e-4);
}

// One free particle among pinned, springless ones: its path is the plane test alone.
TEST(SoftBodyStep, ContinuousPlaneTest) {
  struct Case {
    const char* name;
    float position[3], velocity[3];
    float dt;
    float end_position[3], end_velocity[3];
  };
  // Reflection is worked out at the time of contact: from -2.4 at -20 the floor is met after
  // 0.005, and the other 0.005 leads back to -2.4. Only the first plane met counts in a step: in
  // the wall case x turns at 20.5 and returns to 20.3, while y goes on to -2.6, below the floor. A
  // particle already behind a plane is not reflected by it.
  const Case cases[] = {
      {"misses the floor within the step",
       {0, -2.3f, 0},
       {0, -10, 0},
       0.01f,
       {0, -2.4f, 0},
       {0, -10, 0}},
      {"reflected by the floor", {0, -2.4f, 0}, {1, -20, 0}, 0.01f, {0.01f, -2.4f, 0}, {1, 20, 0}},
      {"touching the floor and leaving it",
       {0, -2.5f, 0},
       {0, 5, 0},
       0.01f,
       {0, -2.45f, 0},
       {0, 5, 0}},
      {"behind the floor moving further out",
       {0, -3, 0},
       {0, -10, 0},
       0.01f,
       {0, -3.1f, 0},
       {0, -10, 0}},
      {"behind the floor moving back in", {0, -3, 0}, {0, 10, 0}, 0.01f, {0, -2.9f, 0}, {0, 10, 0}},
      {"wall first, then floor: the wall",
       {20.4f, -2.3f, 0},
       {10, -10, 0},
       0.03f,
       {20.3f, -2.6f, 0},
       {-10, -10, 0}},
      {"floor first, then wall: the floor",
       {20.3f, -2.4f, 0},
       {10, -10, 0},
       0.03f,
       {20.6f, -2.3f, 0},
       {10, 10, 0}},
      {"the far wall at -20", {-19.9f, 0, 0}, {-20, 0, 0}, 0.01f, {-19.9f, 0, 0}, {20, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoftBody body;
    build(body, tetrahedron(), kZero, kZero, 1, 1, 0, 0, 0);
    softbody_reset(body, kZero, 0);
    // Pinned and without velocity, the others stay where they are. With stiffness, gravity and
    // pressure all zero, no force reaches the free one either.
    for (SoftParticle& p : body.particles) p.inverse_mass = 0;
    SoftParticle& p = body.particles[0];
    p.inverse_mass = 1;
    for (int k = 0; k < 3; ++k) {
      p.position[k] = c.position[k];
      p.velocity[k] = c.velocity[k];
    }
    step(body, c.dt);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p.position[k], c.end_position[k], 1e-4) << k;
      EXPECT_NEAR(p.velocity[k], c.end_velocity[k], 1e-4) << k;
    }
  }
}

TEST(SoftBodyStep, PushInsidePutsParticlesBehindAPlaneBackOntoIt) {
  struct Case {
    const char* name;
    float position[3], velocity[3];
    float end_position[3], end_velocity[3];
  };
  // A particle behind a plane is put onto it and loses only the part of its velocity that points
  // out. The part along the plane stays, and so does motion back inside. In the corner case both
  // the x and y speeds go, and z keeps its 1.
  const Case cases[] = {
      {"inside", {0, -2, 0}, {1, -5, 0}, {0, -2, 0}, {1, -5, 0}},
      {"behind the floor moving out", {1, -2.7f, 0}, {1, -5, 0}, {1, -2.5f, 0}, {1, 0, 0}},
      {"behind the floor moving in", {1, -2.7f, 0}, {1, 5, 0}, {1, -2.5f, 0}, {1, 5, 0}},
      {"behind floor and wall", {21, -3, 0}, {2, -5, 1}, {20.5f, -2.5f, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoftBody body;
    build(body, tetrahedron());
    softbody_reset(body, kZero, 0);
    SoftParticle& p = body.particles[0];
    for (int k = 0; k < 3; ++k) {
      p.position[k] = c.position[k];
      p.velocity[k] = c.velocity[k];
    }
    softbody_push_inside(body);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p.position[k], c.end_position[k], 1e-5) << k;
      EXPECT_NEAR(p.velocity[k], c.end_velocity[k], 1e-5) << k;
    }
    // Particle 1 starts inside all the planes, so it must not be touched.
    EXPECT_EQ(body.particles[1].position[0], body.particles[1].rest_position[0]);
  }
}

TEST(SoftBodyStep, VertexNormalsSumTheFaceNormals) {
  SoftBody body;
  build(body, tetrahedron());
  softbody_forces(body);
  softbody_vertex_normals(body);
  // Each corner of the tetrahedron meets three unit normals; their sum points out along it.
  for (const SoftParticle& p : body.particles) {
    EXPECT_NEAR(std::sqrt(dot(p.normal, p.normal)), 1.0, 1e-5);  // 3 x cos(70.5 deg) = 1
    // Every corner lies sqrt 3 from the origin, so this is the cosine between the normal and the
    // outward direction, and 1 means they are parallel.
    EXPECT_NEAR(dot(p.normal, p.position) / std::sqrt(3.0f), 1.0, 1e-5);
  }
}

TEST(SoftBodyStep, MakesNoAllocation) {
  SoftBody body;
  const float centre[3] = {0, 1, 0};
  build(body, mesh_of(tools::sample::softbody_ball()), centre, kEarth, 2.2f, 4, 35100, 60, 586320);
  softbody_reset(body, kEarth, 586320);
  // Read after the build, which has to allocate its arrays. Only the steps and the normals fall
  // between the two readings.
  const long before = g_allocations;
  for (int i = 0; i < 50; ++i) {
    step(body, 0.0045f);
    softbody_vertex_normals(body);
  }
  EXPECT_EQ(g_allocations - before, 0);
}

// Bodies left alone in the box: the integrator and the bounce may lose energy, never make it.
TEST(SoftBodyLongRun, EnergyOfAnUndrivenBodyDoesNotGrow) {
  struct Case {
    const char* name;
    lw::LwoObjectDesc object;
    float centre[3], gravity[3], scale, mass, stiffness, damping, pressure, dt;
  };
  const Case cases[] = {
      {"ball dropped, no damping",
       tools::sample::softbody_ball(),
       {0, 3, 0},
       {0, -9.81f, 0},
       2.2f,
       4,
       35100,
       0,
       0,
       0.0045f},
      {"ball dropped sideways, damped, pressed",
       tools::sample::softbody_ball(),
       {0, 1, 0},
       {5, -9.81f, 0},
       2.2f,
       4,
       35100,
       60,
       700000,
       0.0045f},
      {"blob floating, squeezed",
       tools::sample::softbody_meta(),
       {0, 5, 0},
       {0, 0, 0},
       1.2f,
       4,
       65100,
       1,
       806320,
       0.0024f},
      {"drop thrown at the wall",
       tools::sample::softbody_drop(),
       {15, 4, 0},
       {0, -9.81f, 0},
       2.2f,
       3,
       30100,
       10,
       16320,
       0.0045f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoftBody body;
    build(body, mesh_of(c.object), c.centre, c.gravity, c.scale, c.mass, c.stiffness, c.damping,
          c.pressure);
    softbody_reset(body, c.gravity, c.pressure);
    // Start away from rest: squashed to 80 % in y and moving, so every term has work to do.
    for (SoftParticle& p : body.particles) {
      // A point 2.2 above the centre comes down to 1.76. This loads the springs and changes the
      // volume, so energy can pass between the terms.
      p.position[1] = c.centre[1] + 0.8f * (p.position[1] - c.centre[1]);
      p.velocity[0] = 4;
    }
    // The total has no natural zero, because of the height and the logarithm, so a percentage of
    // it would mean little. The starting kinetic energy gives the scale for the tolerance: mass 4
    // at speed 4 is 32 per particle, or 20544 for the ball.
    double kinetic = 0;
    for (const SoftParticle& p : body.particles)
      kinetic += 0.5 * p.mass * dot(p.velocity, p.velocity);
    const double start = energy(body);
    double highest = start;
    for (int i = 0; i < 3000; ++i) {
      step(body, c.dt);
      // Sampling each tenth step is enough to catch steady growth and saves the extra force pass
      // on the others.
      if (i % 10 == 0) highest = std::max(highest, energy(body));
    }
    // The peak may exceed the start by a thousandth of the kinetic energy, about 20.5 for the
    // ball, to allow for rounding and short swings. The end must lie strictly below the start.
    EXPECT_LE(highest, start + 1e-3 * kinetic);
    EXPECT_LT(energy(body), start);
  }
}

}  // namespace
}  // namespace zarvo::procedural

namespace zarvo::procedural {
namespace {

// The content's parameter sets, run as the effects run them for a minute of demo time: reset,
// then one step every 20 ms at the run pressure. Nothing may leave the box or stop being a number,
// and the enclosed volume stays within a bounded ratio of the rest volume.
TEST(SoftBodyLongRun, StaysInsideTheBoxFiniteAndOfBoundedVolume) {
  struct Case {
    const char* name;
    lw::LwoObjectDesc object;
    bool pinned, cube;
    float largest_ratio;  // the run pressure swells the body; in the cube it fills the cube
    float centre[3], scale, mass, stiffness, damping, pressure, run_pressure, gravity[3], dt;
  };
  const Case cases[] = {
      {"SoftBody",
       tools::sample::softbody_ball(),
       false,
       false,
       4,
       {0, 1, 0},
       2.2f,
       4,
       35100,
       60,
       586320,
       700000,
       {5, -9.81f, 0},
       0.0045f},
      {"SoftSkrzynia in its cube",
       tools::sample::softbody_meta(),
       false,
       true,
       60,
       {-0.5f, 2, 0},
       1.2f,
       4,
       65100,
       1,
       806320,
       3600000,
       {0, -0.81f, 0},
       0.0024f},
      {"SoftBody2",
       tools::sample::softbody_drop(),
       true,
       false,
       1.5f,
       {0, 4, 0},
       2.2f,
       3,
       30100,
       30,
       86320,
       10000,
       {0, -9.81f, -2},
       0.0045f},
      {"SoftBody3",
       tools::sample::softbody_drop(),
       true,
       false,
       1.5f,
       {0, 4, 0},
       2.2f,
       3,
       30100,
       10,
       16320,
       26000,
       {-3, -9.81f, 0},
       0.0045f},
      {"SoftBody4",
       tools::sample::softbody_drop(),
       true,
       false,
       1.5f,
       {0, 4, 0},
       2.2f,
       5,
       30100,
       10,
       16320,
       12000,
       {0, -9.81f, 3},
       0.0045f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoftBody body;
    build(body, mesh_of(c.object), c.centre, c.gravity, c.scale, c.mass, c.stiffness, c.damping,
          c.pressure);
    // With zero inverse mass, forces cannot set the first particle moving, so the rest of the body
    // swings from it.
    if (c.pinned) body.particles[0].inverse_mass = 0;
    softbody_reset(body, c.gravity, c.pressure);
    // Comes after the reset, which would otherwise put the large box back.
    if (c.cube) {
      for (int i = 0; i < 6; ++i) {
        float plane[4] = {0, 0, 0, 4};
        // Planes 0 to 2 face along +x, +y and +z, planes 3 to 5 the opposite way: i = 1 gives y >=
        // -4 and i = 4 gives y <= 4. Together they enclose a cube with sides of 8.
        plane[i % 3] = i < 3 ? 1.0f : -1.0f;
        softbody_set_plane(body, i, plane);
      }
    }
    // The volume measure is set by the force pass, so one is needed before the rest value can be
    // read. No step has run yet, so it belongs to the rest shape.
    softbody_forces(body);
    const float rest_volume = body.volume_term;
    float smallest = 1e30f, largest = 0, outside = 0;
    // Tracked separately because std::min and std::max, called as below, keep their first argument
    // when the second is not a number. The ratios and distances alone would not show such a value.
    bool finite = true;
    for (int i = 0; i < 3000; ++i) {
      step(body, c.dt);
      // Set after the step, so the first step still runs at the build pressure and the run
      // pressure acts from the second on.
      softbody_set_pressure(body, c.run_pressure);
      // The sign of the winding cancels in the ratio. A body turned inside out would give a
      // negative one, which fails the lower bound.
      const float ratio = body.volume_term / rest_volume;
      smallest = std::min(smallest, ratio);
      largest = std::max(largest, ratio);
      for (const SoftParticle& p : body.particles) {
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(p.position[k]);
        for (const auto& plane : body.planes) {
          // The distance behind the plane, negative for points inside: y = -2.6 under the floor at
          // -2.5 gives 0.1. Starting from 0, the maximum only records points outside.
          outside = std::max(outside, -(dot(plane, p.position) + plane[3]));
        }
      }
    }
    EXPECT_TRUE(finite);
    EXPECT_LE(outside, 1e-4f);
    EXPECT_GT(smallest, 0.75f);
    EXPECT_LT(largest, c.largest_ratio);
  }
}

}  // namespace
}  // namespace zarvo::procedural
