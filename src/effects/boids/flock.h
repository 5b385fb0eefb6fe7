// The flock simulation behind the fish schools: boids that chase their own points on a target
// path, keep apart, align with the neighbours they see and swerve around spherical obstacles, in
// fixed time steps; each boid carries a four-point spine that the drawing bends the fish along.
// Pure logic, no GL. Reset at load time and at restarts; stepped per frame without allocating.
#pragma once

#include <cstdint>
#include <vector>

#include "content/envelope.h"

namespace zarvo::effects {

// One boid: 20 floats. Distances are scene units, times seconds.
struct Boid {
  float position[3] = {};
  float velocity[3] = {};  // displacement per step
  float length = 0;        // body length
  float phase = 0;         // seconds added to the flock time where its target point is taken
  float spine[4][3] = {};  // [0] the head (= position after every step), [1..3] trailing points
};

// A sphere the boids swerve around, within `margin` of its surface.
struct FlockObstacle {
  float centre[3] = {};
  float radius = 0;
  float margin = 0;
};

// The hash of the grid cells of one step: a fixed prime number of buckets, opened by a probe
// whose stride comes from the key, each bucket holding the chain of one key in insertion order.
// Entries come from a pool made at reset, one per boid, so a step allocates nothing.
constexpr int32_t kCellHashSize = 4001;
constexpr int32_t kCellProbeStride = 97;
constexpr int32_t kNoEntry = -1;

struct CellEntry {
  int32_t boid = 0;         // index in FlockState::boids
  int32_t key = 0;          // cell key
  int32_t next = kNoEntry;  // next entry of the same chain
};

struct CellHash {
  int32_t bucket_count = 0;        // always kCellHashSize once made
  std::vector<int32_t> heads;      // first entry of each bucket's chain, kNoEntry when empty
  std::vector<int32_t> tails;      // last entry of each chain, where insertion appends
  std::vector<CellEntry> entries;  // the pool, in insertion order
  int32_t entry_count = 0;         // entries in use this step
};

// The size the hash is made with: a fixed prime, whatever `wanted` (three times the boid count).
int32_t cell_hash_size(int32_t wanted);

// Sets `bucket_count` to `size` with every bucket empty and room for `capacity` entries.
void cell_hash_init(CellHash& hash, int32_t size, int32_t capacity);

// Appends an entry for `boid` at the tail of `key`'s chain. Returns false when the pool is full
// (more entries than the capacity given to cell_hash_init).
bool cell_hash_insert(CellHash& hash, int32_t key, int32_t boid);

// The first entry of `key`'s chain, or kNoEntry; the caller walks `next`.
int32_t cell_hash_find(const CellHash& hash, int32_t key);

// Releases every entry and empties every bucket.
void cell_hash_clear(CellHash& hash);

// Whether `boid` sees `point`: within `radius` (a point exactly at the radius is seen) and within
// `half_angle` radians of its velocity. A direction that cannot be told (zero velocity, the point
// at the boid's own position) counts as seen.
bool boid_sees(const Boid& boid, const float point[3], float radius, float half_angle);

// One flock. The species set-up writes the parameters and `boid_count`; flock_reset makes the
// storage and the starting state; flock_step and flock_advance move it.
struct FlockState {
  std::vector<Boid> boids;                    // boid_count boids once reset
  uint32_t boid_count = 0;                    // 1 to kMaxFlockBoids
  const content::Envelope* target = nullptr;  // three envelopes: x, y, z of the target path
  float time = 0;                             // simulation time of the current state, seconds
  float view_radius = 0;                      // R; also the unit of spread, margin and stencil
  float view_angle = 0;                       // half-angle of the vision cone, radians
  float separation_distance = 0;
  float leash_distance = 0;  // the target pulls only from farther than this
  float speed_factor = 0;    // speed limit = target point's displacement per step x this
  float max_speed = 0;       // the limit, recomputed for each boid in each step
  float length_base = 0;     // each boid's length is [0.9, 1.1] x this
  float phase_range = 0;     // each boid's phase is [0, this]
  float obstacle_view_angle = 0;
  std::vector<FlockObstacle> obstacles;
  std::vector<int32_t> cell_offsets;  // the neighbour stencil: key offsets, d^3 entries of room
  int32_t cell_offset_count = 0;
  float align_weight = 0;
  float cohesion_weight = 0;
  float separation_weight = 0;
  float target_weight = 0;
  float avoid_weight = 0;
  CellHash cells;
  float bounds_max[3] = {};  // the grid box, 2R beyond the boids
  float bounds_min[3] = {};
  int32_t grid_resolution = 0;  // d: the box is d x d x d cells
};

// The hash has one bucket per occupied cell at most, and every boid may sit in a cell of its own.
constexpr uint32_t kMaxFlockBoids = kCellHashSize - 1;
constexpr int32_t kMaxGridResolution = 64;

// (Re)makes the hash, the stencil storage and the boids, and places the flock: every boid
// uniformly within 3R of the target at `begin_time`, moving by the target's displacement between
// `begin_time` and the absolute time `step` (with a little noise), its spine trailing straight
// behind it. Draws from the demo random generator, in boid order. Sets `time` to `begin_time`.
// Throws core::DemoError when the parameters leave the limits above or R is not positive.
void flock_reset(FlockState& state, float begin_time, float step, const content::Envelope* target);

// One step from `time` to `new_time`: neighbour stencil, hashing, forces, moving, new box.
void flock_step(FlockState& state, float new_time);

// Brings the flock up to `frame_time` in whole steps of `step`; a time at or before `time` moves
// nothing, and no step is interpolated.
void flock_advance(FlockState& state, float frame_time, float step);

}  // namespace zarvo::effects
