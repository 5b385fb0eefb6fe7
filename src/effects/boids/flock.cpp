// The flock simulation: reset at load time and at restarts, steps per frame.
#include "effects/boids/flock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/demo_random.h"
#include "core/error.h"

namespace zarvo::effects {

namespace {

// u = r / 32767 in single precision, r from the demo random generator.
constexpr float kRandomScale = 3.0518509e-05f;

float draw() {
  return static_cast<float>(core::demo_rand()) * kRandomScale;
}

// Remainder in 0 .. m - 1; the same as % for the keys a sound flock makes, which are never
// negative, and still an index for the keys of one that degenerate arithmetic blew apart.
int32_t positive_mod(int32_t v, int32_t m) {
  const int32_t r = v % m;
  return r < 0 ? r + m : r;
}

float length3(const float v[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Cell coordinate along one axis: truncation toward zero of the offset over the cell size. A
// value no int holds (NaN, or a boid thrown far away) is held far outside the grid, where it
// meets no other cell, instead of being converted with undefined behaviour.
constexpr float kCellCoordLimit = 100000.0f;
int32_t cell_coord(float p, float lo, float hi, int32_t d) {
  const float c = (p - lo) / ((hi - lo) / static_cast<float>(d));
  if (!(c > -kCellCoordLimit)) return -static_cast<int32_t>(kCellCoordLimit);
  if (c > kCellCoordLimit) return static_cast<int32_t>(kCellCoordLimit);
  return static_cast<int32_t>(c);
}

int32_t cell_key(const FlockState& s, const float p[3]) {
  const int32_t d = s.grid_resolution;
  const int32_t cx = cell_coord(p[0], s.bounds_min[0], s.bounds_max[0], d);
  const int32_t cy = cell_coord(p[1], s.bounds_min[1], s.bounds_max[1], d);
  const int32_t cz = cell_coord(p[2], s.bounds_min[2], s.bounds_max[2], d);
  return (cx * d + cy) * d + cz;
}

// The bucket that holds `key`'s chain, or the empty one where it would start; -1 when every
// bucket holds another key. The stride is taken from the key; the bucket count is prime, so the
// probe reaches every bucket.
int32_t probe(const CellHash& h, int32_t key) {
  const int32_t n = h.bucket_count;
  const int32_t stride = positive_mod(key, kCellProbeStride) + 1;
  int32_t i = key;
  for (int32_t tries = 0; tries < n; ++tries) {
    i = positive_mod(i, n);
    const int32_t head = h.heads[static_cast<size_t>(i)];
    if (head == kNoEntry || h.entries[static_cast<size_t>(head)].key == key) return i;
    i += stride;
  }
  return -1;
}

void evaluate_target(const FlockState& s, float t, float out[3]) {
  for (int a = 0; a < 3; ++a) out[a] = content::envelope_evaluate(s.target[a], t);
}

// The box tracking of reset and step: the first call seeds both corners, later ones widen one.
struct BoxTracker {
  float lo[3], hi[3];
  explicit BoxTracker(const float seed[3]) {
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = seed[a];
  }
  void add(const float p[3]) {
    for (int a = 0; a < 3; ++a) {
      if (p[a] > hi[a]) {
        hi[a] = p[a];
      } else if (p[a] < lo[a]) {
        lo[a] = p[a];
      }
    }
  }
  // The grid box: 2R beyond the tracked corners.
  void store(FlockState& s) const {
    const float margin = s.view_radius * 2;
    for (int a = 0; a < 3; ++a) {
      s.bounds_min[a] = lo[a] - margin;
      s.bounds_max[a] = hi[a] + margin;
    }
  }
};

// The key offsets of the cells within R, from the current box: per axis n = the number of cell
// sizes whose sum first exceeds R, offsets -(n-1) .. n, kept when the offset point lies within R.
void build_stencil(FlockState& s) {
  const int32_t d = s.grid_resolution;
  const float r = s.view_radius;
  float size[3];
  int32_t n[3];
  for (int a = 0; a < 3; ++a) {
    size[a] = (s.bounds_max[a] - s.bounds_min[a]) / static_cast<float>(d);
    float sum = 0;
    n[a] = 0;
    // The box is at least 4R wide, so n stays below d / 4 + 2; the cap only holds a box that
    // degenerate arithmetic made empty or NaN.
    while (sum <= r && n[a] <= d) {
      sum += size[a];
      ++n[a];
    }
  }
  s.cell_offset_count = 0;
  const auto room = static_cast<int32_t>(s.cell_offsets.size());
  for (int32_t ox = -(n[0] - 1); ox <= n[0]; ++ox) {
    for (int32_t oy = -(n[1] - 1); oy <= n[1]; ++oy) {
      for (int32_t oz = -(n[2] - 1); oz <= n[2]; ++oz) {
        const float x = static_cast<float>(ox) * size[0];
        const float y = static_cast<float>(oy) * size[1];
        const float z = static_cast<float>(oz) * size[2];
        if (!(r * r - x * x - y * y - z * z > 0)) continue;
        if (s.cell_offset_count == room) return;
        s.cell_offsets[static_cast<size_t>(s.cell_offset_count++)] = ox * d * d + oy * d + oz;
      }
    }
  }
}

// boid_sees with the cosine of the half-angle taken once by the caller: the test of every pair of
// every step.
bool sees(const Boid& boid, const float point[3], float radius, float cos_half_angle) {
  float d[3];
  for (int a = 0; a < 3; ++a) d[a] = point[a] - boid.position[a];
  const float q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (q > radius * radius) return false;
  const float dot = d[0] * boid.velocity[0] + d[1] * boid.velocity[1] + d[2] * boid.velocity[2];
  const float c = dot / (length3(boid.velocity) * std::sqrt(q));
  // NaN (no direction to compare) fails the comparison and counts as seen.
  return !(c < cos_half_angle);
}

// Calls visit(other) for every other boid in the stencil cells around `key` that `self` sees, in
// stencil order and chain order. Visibility is tested with self's velocity at the time of the
// test, so a pass that changes it sees with the changed velocity.
template <class Visit>
void for_each_neighbour(const FlockState& s, int32_t self, int32_t key, Visit&& visit) {
  const Boid& boid = s.boids[static_cast<size_t>(self)];
  const float cos_view = std::cos(s.view_angle);
  for (int32_t o = 0; o < s.cell_offset_count; ++o) {
    int32_t e = cell_hash_find(s.cells, key + s.cell_offsets[static_cast<size_t>(o)]);
    while (e != kNoEntry) {
      const CellEntry& entry = s.cells.entries[static_cast<size_t>(e)];
      if (entry.boid != self) {
        const Boid& other = s.boids[static_cast<size_t>(entry.boid)];
        if (sees(boid, other.position, s.view_radius, cos_view)) visit(other);
      }
      e = entry.next;
    }
  }
}

void boid_forces(FlockState& s, int32_t index, int32_t key, float t_old, float t_new) {
  Boid& b = s.boids[static_cast<size_t>(index)];
  float* v = b.velocity;

  // Target points and the speed limit.
  float target_old[3], target_new[3], moved[3];
  evaluate_target(s, t_old + b.phase, target_old);
  evaluate_target(s, t_new + b.phase, target_new);
  for (int a = 0; a < 3; ++a) moved[a] = target_new[a] - target_old[a];
  s.max_speed = length3(moved) * s.speed_factor;

  // First pass: mean velocity (the boid's own counted in) and mean distance of what it sees.
  float velocity_sum[3] = {v[0], v[1], v[2]};
  float distance_sum = 0;
  int32_t n = 0;
  for_each_neighbour(s, index, key, [&](const Boid& other) {
    float g[3];
    for (int a = 0; a < 3; ++a) {
      velocity_sum[a] += other.velocity[a];
      g[a] = b.position[a] - other.position[a];
    }
    distance_sum += length3(g);
    ++n;
  });
  const auto count = static_cast<float>(n + 1);

  // Alignment: v += (mean velocity - v) x align.
  for (int a = 0; a < 3; ++a) v[a] += (velocity_sum[a] / count - v[a]) * s.align_weight;

  // Target pull: along D = T_new - position, (|D| - leash) x weight, beyond the leash only.
  float to_target[3];
  for (int a = 0; a < 3; ++a) to_target[a] = target_new[a] - b.position[a];
  const float reach = length3(to_target);
  if (reach > s.leash_distance) {
    for (int a = 0; a < 3; ++a) {
      const float d = to_target[a];
      v[a] -= (s.leash_distance * d / reach - d) * s.target_weight;
    }
  }

  // Second pass: evening of distances around the mean m, v += (c / (n+1)) g (L - m) / L, and the
  // separation push within the separation distance. A neighbour at the boid's own position has
  // no direction to push along and adds nothing.
  const float mean = distance_sum / count;
  const float cohesion = s.cohesion_weight / count;
  const float separation = s.separation_weight / count;
  for_each_neighbour(s, index, key, [&](const Boid& other) {
    float g[3];
    for (int a = 0; a < 3; ++a) g[a] = other.position[a] - b.position[a];
    const float l = length3(g);
    if (l == 0) return;
    for (int a = 0; a < 3; ++a) v[a] += cohesion * g[a] * (l - mean) / l;
    if (l < s.separation_distance) {
      for (int a = 0; a < 3; ++a) v[a] -= separation * (s.separation_distance * g[a] / l - g[a]);
    }
  });

  // Obstacles: a quarter turn in the x-y plane of the vector towards the surface point, on the
  // side the velocity already points to, for obstacles seen within their margin.
  for (const FlockObstacle& ob : s.obstacles) {
    float h[3];
    for (int a = 0; a < 3; ++a) h[a] = b.position[a] - ob.centre[a];
    const float l = length3(h);
    if (!(l < ob.margin + ob.radius)) continue;
    float surface[3];
    for (int a = 0; a < 3; ++a) surface[a] = ob.centre[a] + h[a] * ob.radius / l;
    if (!boid_sees(b, surface, ob.margin, s.obstacle_view_angle)) continue;
    const float ex = surface[0] - b.position[0];
    const float ey = surface[1] - b.position[1];
    const float ax = ob.margin * ex / (l - ob.radius) - ex;
    const float ay = ob.margin * ey / (l - ob.radius) - ey;
    const float p = ax * v[1];
    const float q = ay * v[0];
    if (p <= q) {
      v[0] += ay * s.avoid_weight;
      v[1] -= ax * s.avoid_weight;
    } else {
      v[0] -= ay * s.avoid_weight;
      v[1] += ax * s.avoid_weight;
    }
  }

  // Speed limit.
  const float speed = length3(v);
  if (speed > s.max_speed) {
    for (int a = 0; a < 3; ++a) v[a] = v[a] / speed * s.max_speed;
  }
}

void check_parameters(const FlockState& s) {
  if (s.boid_count < 1 || s.boid_count > kMaxFlockBoids) {
    throw core::DemoError("", "a flock of " + std::to_string(s.boid_count) + " boids (1 to " +
                                  std::to_string(kMaxFlockBoids) + ")");
  }
  if (s.grid_resolution < 1 || s.grid_resolution > kMaxGridResolution) {
    throw core::DemoError("", "a flock grid of resolution " + std::to_string(s.grid_resolution) +
                                  " (1 to " + std::to_string(kMaxGridResolution) + ")");
  }
  if (!(s.view_radius > 0)) {
    throw core::DemoError("", "a flock whose view radius is not positive");
  }
}

}  // namespace

int32_t cell_hash_size(int32_t) {
  return kCellHashSize;
}

void cell_hash_init(CellHash& hash, int32_t size, int32_t capacity) {
  hash.bucket_count = size;
  hash.heads.assign(static_cast<size_t>(size), kNoEntry);
  hash.tails.assign(static_cast<size_t>(size), kNoEntry);
  hash.entries.assign(static_cast<size_t>(capacity), CellEntry{});
  hash.entry_count = 0;
}

bool cell_hash_insert(CellHash& hash, int32_t key, int32_t boid) {
  if (hash.entry_count == static_cast<int32_t>(hash.entries.size())) return false;
  const int32_t bucket = probe(hash, key);
  if (bucket < 0) return false;
  const int32_t e = hash.entry_count++;
  hash.entries[static_cast<size_t>(e)] = CellEntry{boid, key, kNoEntry};
  int32_t& head = hash.heads[static_cast<size_t>(bucket)];
  int32_t& tail = hash.tails[static_cast<size_t>(bucket)];
  if (head == kNoEntry) {
    head = e;
  } else {
    hash.entries[static_cast<size_t>(tail)].next = e;
  }
  tail = e;
  return true;
}

int32_t cell_hash_find(const CellHash& hash, int32_t key) {
  const int32_t bucket = probe(hash, key);
  return bucket < 0 ? kNoEntry : hash.heads[static_cast<size_t>(bucket)];
}

void cell_hash_clear(CellHash& hash) {
  std::fill(hash.heads.begin(), hash.heads.end(), kNoEntry);
  hash.entry_count = 0;
}

bool boid_sees(const Boid& boid, const float point[3], float radius, float half_angle) {
  return sees(boid, point, radius, std::cos(half_angle));
}

void flock_reset(FlockState& s, float begin_time, float step, const content::Envelope* target) {
  check_parameters(s);
  const int32_t d = s.grid_resolution;
  cell_hash_init(s.cells, cell_hash_size(static_cast<int32_t>(s.boid_count) * 3),
                 static_cast<int32_t>(s.boid_count));
  for (int a = 0; a < 3; ++a) {
    s.bounds_min[a] = -20;
    s.bounds_max[a] = 20;
  }
  s.cell_offset_count = 0;
  s.cell_offsets.assign(static_cast<size_t>(d * d * d), 0);
  s.boids.assign(s.boid_count, Boid{});
  s.target = target;

  float a_point[3], b_point[3];
  evaluate_target(s, begin_time, a_point);
  evaluate_target(s, step, b_point);
  s.time = begin_time;
  float between[3];
  for (int a = 0; a < 3; ++a) between[a] = a_point[a] - b_point[a];
  s.max_speed = length3(between) * s.speed_factor;

  const float r = s.view_radius;
  for (size_t i = 0; i < s.boids.size(); ++i) {
    Boid& b = s.boids[i];
    for (int a = 0; a < 3; ++a) b.position[a] = a_point[a] + draw() * r * 6 - r * 3;
    for (int a = 0; a < 3; ++a) b.velocity[a] = draw() * 0.1f + (b_point[a] - a_point[a]) - 0.05f;
    b.length = (draw() * 0.2f + 1) * s.length_base - s.length_base * 0.1f;
    b.phase = draw() * s.phase_range;
    // A boid that happens to stand still trails along -x: any direction does, none is given.
    const float speed = length3(b.velocity);
    float dir[3] = {1, 0, 0};
    if (speed > 0) {
      for (int a = 0; a < 3; ++a) dir[a] = b.velocity[a] / speed;
    }
    const float back[4] = {0, 0.33f, 0.66f, 1};
    for (int k = 0; k < 4; ++k) {
      for (int a = 0; a < 3; ++a) b.spine[k][a] = b.position[a] - dir[a] * b.length * back[k];
    }
  }
  BoxTracker box(s.boids[0].position);
  for (const Boid& b : s.boids) box.add(b.position);
  box.store(s);
}

void flock_step(FlockState& s, float new_time) {
  const float t_old = s.time;
  build_stencil(s);

  cell_hash_clear(s.cells);
  for (size_t i = 0; i < s.boids.size(); ++i) {
    cell_hash_insert(s.cells, cell_key(s, s.boids[i].position), static_cast<int32_t>(i));
  }

  for (size_t i = 0; i < s.boids.size(); ++i) {
    // No boid moves before the forces are done, so its cell is the one it was hashed under.
    boid_forces(s, static_cast<int32_t>(i), cell_key(s, s.boids[i].position), t_old, new_time);
  }

  // Moving: position += velocity; each trailing spine point moves towards its (new) predecessor
  // by f = speed / (0.33 length).
  s.time = new_time;
  BoxTracker box(s.boids[0].position);
  for (Boid& b : s.boids) {
    const float k = length3(b.velocity);
    for (int a = 0; a < 3; ++a) {
      b.position[a] += b.velocity[a];
      b.spine[0][a] = b.position[a];
    }
    const float f = k / (b.length * 0.33f);
    for (int p = 1; p < 4; ++p) {
      for (int a = 0; a < 3; ++a) b.spine[p][a] += (b.spine[p - 1][a] - b.spine[p][a]) * f;
    }
    box.add(b.position);
  }
  box.store(s);
}

void flock_advance(FlockState& s, float frame_time, float step) {
  const float steps = (frame_time - s.time) / step;
  // Truncation toward zero; a frame far away in time (or a step of 0) takes no more steps than
  // an int counts.
  if (!(steps >= 1)) return;
  const auto n = static_cast<int64_t>(std::min(steps, 2.0e9f));
  for (int64_t i = 0; i < n; ++i) flock_step(s, s.time + step);
}

}  // namespace zarvo::effects
