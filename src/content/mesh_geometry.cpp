// The processor half of mesh building: sorting, smoothing, tangents, welding and the interleaved
// vertex layout. Load time only.
#include "content/mesh_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/error.h"

namespace zarvo::content {

namespace {

// Floats of the largest vertex: position, normal, two weights, tangent, binormal, 8 UV pairs.
constexpr int32_t kMaxVertexFloats = 6 + 4 + 6 + 2 * kMaxLayers;

// Stored and wanted normals closer than this in cosine share a vertex.
constexpr float kWeldTolerance = 0.0001f;
// Texture-space areas below this give no tangent direction.
constexpr float kTangentEpsilon = 0.000001f;

// Flags by "CHAN" code: every channel but "REFL", "SPEC" and "DIFF" reads the layer's UV map.
constexpr uint32_t kChannelFlags[kChannelCount] = {
    LAYER_UV,                       // COLR
    LAYER_REFLECTION,               // REFL
    LAYER_CAUSTICS,                 // SPEC
    LAYER_ALPHA | LAYER_UV,         // TRAN
    LAYER_ADDITIVE | LAYER_UV,      // TRNL
    LAYER_BUMP | LAYER_UV,          // BUMP
    LAYER_HEIGHT,                   // DIFF
    LAYER_GLOW | LAYER_UV,          // LUMI
    LAYER_SPECULAR_MAP | LAYER_UV,  // GLOS
    LAYER_GLOSS_MAP | LAYER_UV,     // RIND
};
// Flags by "OPAC" type: normal, subtractive, difference, multiply, divide, alpha, texture
// displacement, additive. Alpha opacity blends like a "TRAN" layer.
constexpr uint32_t kOpacityFlags[8] = {
    LAYER_OP_MUL, 0, LAYER_OP_DIFFERENCE, LAYER_OP_MUL, 0, LAYER_OP_MUL | LAYER_ALPHA, 0,
    LAYER_OP_ADD,
};

float dot(const float* a, const float* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector stays zero: a sum that cancels has no direction.
void normalize(float* v) {
  const float length = std::sqrt(dot(v, v));
  if (length > 0) {
    for (int k = 0; k < 3; ++k) v[k] /= length;
  }
}

LwoUv uv_of(const LwoObject& object, const LwoPoint& point, int32_t map) {
  for (const LwoUv& uv : object.uvs_of(point)) {
    if (uv.map == map) return uv;
  }
  return {};
}

std::string surface_label(const LwoSurface& surface, int32_t index) {
  return "surface " + std::to_string(index) + " (\"" +
         std::string(surface.name, strnlen(surface.name, kLwoNameSize)) + "\")";
}

// Per surface: the vertices already made for each point, as chains through the vertex indices in
// the order they were made. Only the points a surface touched are reset after it.
struct PointVertices {
  std::vector<int32_t> first, last, count;  // per point
  std::vector<int32_t> next;                // per vertex of the current surface
  // Per vertex of the current surface: the smoothing set (SurfaceWelder::smoothing_set) whose
  // normal made it, or 0 when that normal does not weld with itself (zero or not a number).
  std::vector<uint64_t> smoothing;
  std::vector<int32_t> touched;  // points with vertices in the current surface

  explicit PointVertices(size_t points) : first(points, -1), last(points, -1), count(points, 0) {}

  void reset() {
    for (int32_t p : touched) {
      first[size_t(p)] = last[size_t(p)] = -1;
      count[size_t(p)] = 0;
    }
    touched.clear();
    next.clear();
    smoothing.clear();
  }
};

// Per corner of a triangle on a smoothed surface: which of its point's triangles face within the
// smoothing angle of it (bit i: the point's i-th triangle), so its normal sums those. The sets are
// made point by point, from one dot product per pair of the point's triangles (dot products are
// symmetric to the bit), rather than one per pair and corner. 0 for a point of more triangles
// than bits (no read object has one) or of no smoothed surface: it is then summed as it stands.
struct SmoothingSets {
  std::vector<uint64_t> by_entry;  // per entry of object.point_triangles

  // The set of `triangle`'s corner at `point`. A triangle that names the point twice has two
  // entries with one set.
  uint64_t of(const LwoObject& object, const LwoPoint& point, int32_t triangle) const {
    const int32_t* entries = object.point_triangles.data() + point.triangle_first;
    for (int32_t i = 0; i < point.triangle_count; ++i) {
      if (entries[i] == triangle) return by_entry[size_t(point.triangle_first + i)];
    }
    return 0;
  }

  explicit SmoothingSets(const LwoObject& object) {
    const int32_t surface_count = object.surface_count;
    bool any = false;
    for (int32_t s = 0; s < surface_count; ++s) any = any || object.surfaces[s].smoothing_angle > 0;
    if (!any) return;
    by_entry.assign(object.point_triangles.size(), 0);
    static_assert(kMaxPointTriangles <= 64);
    float normals[64][3], limits[64];
    for (const LwoPoint& point : object.points) {
      const int32_t n = point.triangle_count;
      if (n > 64) continue;
      bool smoothed = false;
      for (int32_t i = 0; i < n; ++i) {
        const LwoTriangle& t =
            object.triangles[size_t(object.point_triangles[size_t(point.triangle_first + i)])];
        std::memcpy(normals[i], t.normal, sizeof normals[i]);
        const bool smooths =
            t.surface < surface_count && object.surfaces[t.surface].smoothing_angle > 0;
        // Corners of unsmoothed surfaces never use their set; the limit only keeps it small.
        limits[i] = smooths ? object.surfaces[t.surface].smoothing_cos
                            : std::numeric_limits<float>::infinity();
        smoothed = smoothed || smooths;
      }
      if (!smoothed) continue;
      uint64_t* set = by_entry.data() + point.triangle_first;
      for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i; j < n; ++j) {
          const float d = dot(normals[j], normals[i]);
          if (!(d <= limits[i])) set[i] |= uint64_t(1) << j;
          if (!(d <= limits[j])) set[j] |= uint64_t(1) << i;
        }
      }
    }
  }
};

// Welds the corners of one surface's triangles into `out.vertices` and `out.indices`.
struct SurfaceWelder {
  const LwoObject& object;
  const std::string& name;
  PointVertices& chains;
  const LwoSurface& surface;
  int32_t index;  // of the surface, for messages
  SurfaceGeometry& out;
  const SmoothingSets& sets;

  void run() {
    const bool smooth = surface.smoothing_angle > 0;
    const bool bump = out.bump_layer != 0;
    out.indices.reserve(out.triangles.size() * 3);
    // Room for every corner a vertex of its own (the most there can be), so that adding one
    // never moves the rest.
    const size_t most = std::min(out.triangles.size() * 3, size_t(kMaxSurfaceVertices));
    out.vertices.reserve(most * size_t(out.layout.floats));
    chains.next.reserve(most);
    chains.smoothing.reserve(most);
    for (int32_t t : out.triangles) {
      const LwoTriangle& triangle = object.triangles[size_t(t)];
      for (int corner = 0; corner < 3; ++corner) {
        const int32_t p = triangle.corners[corner];
        out.indices.push_back(
            uint16_t(smooth ? smoothed_vertex(triangle, p, t, bump) : flat_vertex(triangle, p)));
      }
    }
    chains.reset();
  }

  int32_t flat_vertex(const LwoTriangle& triangle, int32_t p) {
    float normal[3], tangent[3];
    std::memcpy(normal, triangle.normal, sizeof normal);
    std::memcpy(tangent, triangle.tangent, sizeof tangent);
    const int32_t v = find_vertex(p, normal);
    return v >= 0 ? v : add_vertex(p, normal, tangent, 0);
  }

  // A smoothed corner's normal depends only on which of the point's triangles take part, so a
  // corner whose set made a vertex of the point before gets that vertex without the sums: the
  // same normal would weld to it first, as nothing made before it matched that normal.
  int32_t smoothed_vertex(const LwoTriangle& triangle, int32_t p, int32_t t, bool bump) {
    const LwoPoint& point = object.points[size_t(p)];
    const uint64_t set = sets.of(object, point, t);
    if (set != 0) {
      for (int32_t v = chains.first[size_t(p)]; v >= 0; v = chains.next[size_t(v)]) {
        if (chains.smoothing[size_t(v)] == set) return v;
      }
    }
    float normal[3], tangent[3];
    smoothed_frame(triangle, point, set, bump, normal, tangent);
    const int32_t v = find_vertex(p, normal);
    if (v >= 0) return v;
    const bool welds_with_itself = std::fabs(dot(normal, normal) - 1) < kWeldTolerance;
    return add_vertex(p, normal, tangent, welds_with_itself ? set : 0);
  }

  // Sums over the point's triangles (of any surface) that face within the smoothing angle of
  // this corner's triangle: those of `set`, or when it is 0 those found by their normals.
  void smoothed_frame(const LwoTriangle& triangle, const LwoPoint& point, uint64_t set, bool bump,
                      float* normal, float* tangent) const {
    // The sums stay in locals: stores through `normal` could alias the triangles read.
    const float own[3] = {triangle.normal[0], triangle.normal[1], triangle.normal[2]};
    const float limit = surface.smoothing_cos;
    // Scalar sums: as arrays they were kept in memory, stored lane by lane and read back in
    // pairs, which stalled every step of the loop.
    float nx = 0, ny = 0, nz = 0, gx = 0, gy = 0, gz = 0;
    uint64_t bit = 1;
    for (int32_t t : object.triangles_of(point)) {
      const LwoTriangle& other = object.triangles[size_t(t)];
      const bool in = set != 0 ? (set & bit) != 0 : !(dot(other.normal, own) <= limit);
      bit <<= 1;
      if (!in) continue;
      nx += other.normal[0];
      ny += other.normal[1];
      nz += other.normal[2];
      if (bump) {
        gx += other.tangent[0];
        gy += other.tangent[1];
        gz += other.tangent[2];
      }
    }
    float n[3] = {nx, ny, nz}, g[3] = {gx, gy, gz};
    normalize(n);
    if (bump) normalize(g);  // a zero sum stays zero
    std::memcpy(normal, n, sizeof n);
    std::memcpy(tangent, g, sizeof g);
  }

  // The first vertex made for point `p` in this surface whose normal matches, or -1.
  int32_t find_vertex(int32_t p, const float* normal) const {
    const size_t floats = size_t(out.layout.floats);
    for (int32_t v = chains.first[size_t(p)]; v >= 0; v = chains.next[size_t(v)]) {
      const float* stored = out.vertices.data() + size_t(v) * floats + 3;
      if (std::fabs(dot(stored, normal) - 1) < kWeldTolerance) return v;
    }
    return -1;
  }

  int32_t add_vertex(int32_t p, const float* normal, const float* tangent, uint64_t smoothing) {
    const int32_t v = int32_t(chains.next.size());
    if (v >= kMaxSurfaceVertices) {
      throw core::DemoError(name, surface_label(surface, index) + " needs more than " +
                                      std::to_string(kMaxSurfaceVertices) + " vertices");
    }
    if (chains.count[size_t(p)] >= kMaxPointVertices) {
      throw core::DemoError(name, "point " + std::to_string(p) + " needs more than " +
                                      std::to_string(kMaxPointVertices) + " vertices in " +
                                      surface_label(surface, index));
    }
    const VertexLayout& l = out.layout;
    const LwoPoint& point = object.points[size_t(p)];
    // Made whole on the stack, then appended in one copy.
    float vertex[kMaxVertexFloats] = {};
    std::memcpy(vertex, point.position, sizeof point.position);
    std::memcpy(vertex + 3, normal, 3 * sizeof(float));
    if (l.weights >= 0) {
      for (int32_t w = 0; w < point.weight_count && w < kMaxPointWeights; ++w) {
        vertex[l.weights + 2 * w] = point.weights[w];
        vertex[l.weights + 2 * w + 1] = float(4 * point.weight_maps[w]);
      }
    }
    if (l.tangent >= 0) {
      std::memcpy(vertex + l.tangent, tangent, 3 * sizeof(float));
      cross(tangent, normal, vertex + l.tangent + 3);
    }
    for (int32_t j = 0; j < out.layer_count; ++j) {
      if ((out.layer_flags[j] & LAYER_UV) == 0) continue;
      const LwoUv uv = uv_of(object, point, surface.layers[j].uv_map);
      vertex[l.uvs + 2 * j] = uv.u;
      vertex[l.uvs + 2 * j + 1] = uv.v;
    }
    out.vertices.insert(out.vertices.end(), vertex, vertex + l.floats);

    chains.next.push_back(-1);
    chains.smoothing.push_back(smoothing);
    if (chains.first[size_t(p)] < 0) {
      chains.first[size_t(p)] = v;
      chains.touched.push_back(p);
    } else {
      chains.next[size_t(chains.last[size_t(p)])] = v;
    }
    chains.last[size_t(p)] = v;
    ++chains.count[size_t(p)];
    return v;
  }
};

}  // namespace

VertexLayout vertex_layout(bool skinned, bool bump, int32_t layer_count) {
  VertexLayout l;
  l.floats = 6;
  if (skinned) {
    l.weights = l.floats;
    l.floats += 4;
  }
  if (bump) {
    l.tangent = l.floats;
    l.floats += 6;
  }
  l.uvs = l.floats;
  l.floats += 2 * layer_count;
  return l;
}

uint32_t layer_flags_of(const LwoLayer& layer) {
  const uint32_t by_channel =
      layer.channel < kChannelCount ? kChannelFlags[layer.channel] : LAYER_UV;
  const uint32_t by_opacity = layer.opacity_type < 8 ? kOpacityFlags[layer.opacity_type] : 0;
  return by_channel | by_opacity;
}

void triangle_tangents(LwoObject& object, int32_t uv_map) {
  for (LwoTriangle& t : object.triangles) {
    const LwoPoint* p[3];
    LwoUv uv[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = &object.points[size_t(t.corners[k])];
      uv[k] = uv_of(object, *p[k], uv_map);
    }
    const float s1 = uv[0].u - uv[1].u, t1 = uv[0].v - uv[1].v;
    const float s2 = uv[0].u - uv[2].u, t2 = uv[0].v - uv[2].v;
    const float d = s1 * t2 - s2 * t1;
    t.tangent[0] = t.tangent[1] = t.tangent[2] = 0;
    if (std::fabs(d) <= kTangentEpsilon) continue;
    for (int k = 0; k < 3; ++k) {
      const float e1 = p[0]->position[k] - p[1]->position[k];
      const float e2 = p[0]->position[k] - p[2]->position[k];
      t.tangent[k] = (e1 * t2 - e2 * t1) / d;
    }
    normalize(t.tangent);
  }
}

ObjectGeometry object_geometry(LwoObject& object, const std::string& name) {
  ObjectGeometry g;
  g.skinned = object.weight_map_last >= 0;
  const int32_t surface_count = object.surface_count;
  g.surfaces.resize(size_t(surface_count));
  std::vector<int32_t> per_surface(size_t(surface_count), 0);
  for (const LwoTriangle& t : object.triangles) {
    if (t.surface < surface_count) ++per_surface[t.surface];
  }
  for (int32_t s = 0; s < surface_count; ++s)
    g.surfaces[size_t(s)].triangles.reserve(per_surface[size_t(s)]);
  for (size_t t = 0; t < object.triangles.size(); ++t) {
    const uint16_t s = object.triangles[t].surface;
    if (s < surface_count) g.surfaces[s].triangles.push_back(int32_t(t));
  }

  for (int32_t s = 0; s < surface_count; ++s) {
    const LwoSurface& surface = object.surfaces[s];
    SurfaceGeometry& out = g.surfaces[size_t(s)];
    out.layer_count = surface.layer_count < kMaxLayers ? surface.layer_count : kMaxLayers;
    for (int32_t j = 0; j < out.layer_count; ++j) {
      const LwoLayer& layer = surface.layers[j];
      out.layer_flags[j] = layer_flags_of(layer);
      if (out.layer_flags[j] & (LAYER_ALPHA | LAYER_ADDITIVE)) g.transparent = 1;
      if ((out.layer_flags[j] & LAYER_BUMP) == 0) continue;
      out.bump_layer = uint8_t(j + 1);
      if (g.bump_uv_map >= 0 && g.bump_uv_map != layer.uv_map) {
        throw core::DemoError("", "Object " + name + " has two different BumpUV maps");
      }
      g.bump_uv_map = layer.uv_map;
    }
    out.layout = vertex_layout(g.skinned, out.bump_layer != 0, out.layer_count);
  }

  if (g.bump_uv_map >= 0) triangle_tangents(object, g.bump_uv_map);

  const SmoothingSets sets(object);
  PointVertices chains(object.points.size());
  for (int32_t s = 0; s < surface_count; ++s) {
    SurfaceWelder{object, name, chains, object.surfaces[s], s, g.surfaces[size_t(s)], sets}.run();
  }
  return g;
}

}  // namespace zarvo::content
