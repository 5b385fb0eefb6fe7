// The LightWave object (LWO2) reader: a bounded walk over the IFF chunks of one object, in the
// order LightWave writes them. Load time only.
#include "content/lwo_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/error.h"
#include "data/archive.h"

namespace zarvo::content {
namespace {

constexpr int kNoTag = -1;

// A chunk or sub-chunk identifier, its four bytes read big-endian.
using ChunkId = uint32_t;

constexpr ChunkId fourcc(const char (&id)[5]) {
  return ChunkId(uint8_t(id[0])) << 24 | ChunkId(uint8_t(id[1])) << 16 |
         ChunkId(uint8_t(id[2])) << 8 | ChunkId(uint8_t(id[3]));
}

// The four bytes of `id` as they stand in the file.
std::string id_text(ChunkId id) {
  const char bytes[4] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
  return std::string(bytes, 4);
}

// Big-endian reads over one chunk or sub-chunk. Every read is checked against the bytes the
// chunk holds, so no input can move it outside its parent. A cursor names its bytes by a label
// that outlives it, plus the id of a sub-chunk within them; the message text is only made when
// something fails.
class Cursor {
 public:
  Cursor(std::span<const uint8_t> bytes, const std::string& file, const std::string& label,
         ChunkId sub = 0)
      : bytes_(bytes), file_(&file), label_(&label), sub_(sub) {}

  size_t remaining() const { return bytes_.size() - pos_; }
  bool at_end() const { return pos_ == bytes_.size(); }
  std::string chunk() const { return sub_ == 0 ? *label_ : *label_ + " " + id_text(sub_); }

  [[noreturn]] void fail(const std::string& problem) const {
    throw core::DemoError(*file_, chunk() + ": " + problem);
  }

  void need(size_t n) const {
    if (n > remaining()) short_of(n);
  }
  void skip(size_t n) {
    need(n);
    pos_ += n;
  }
  // Skips the pad byte of an odd-sized chunk when its parent holds one.
  void skip_pad(size_t size) {
    if ((size & 1) != 0 && !at_end()) ++pos_;
  }

  uint8_t u8() {
    need(1);
    return bytes_[pos_++];
  }
  uint16_t u16() {
    need(2);
    uint16_t v = uint16_t(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  int16_t i16() { return int16_t(u16()); }
  uint32_t u32() {
    need(4);
    const uint8_t* b = bytes_.data() + pos_;
    pos_ += 4;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
  }
  float f32() { return std::bit_cast<float>(u32()); }
  ChunkId id() { return u32(); }

  // A point, polygon or clip index. The 4-byte form only exists for indices of 65280 and up,
  // which no object within the contract holds.
  uint32_t vx(const char* what) {
    need(1);
    if (bytes_[pos_] == 0xFF) wide_index(what);
    return u16();
  }

  // A terminated string and its pad byte. Longer than `capacity` - 1 characters is refused.
  std::string string(size_t capacity, const char* what) {
    const uint8_t* start = bytes_.data() + pos_;
    const void* end = std::memchr(start, 0, remaining());
    if (end == nullptr) fail(std::string(what) + " string runs past the end of the chunk");
    size_t length = size_t(static_cast<const uint8_t*>(end) - start);
    if (length >= capacity) {
      fail(std::string(what) + " of " + std::to_string(length) + " characters; at most " +
           std::to_string(capacity - 1) + " are supported");
    }
    std::string v(reinterpret_cast<const char*>(start), length);
    pos_ += length + 1;
    skip_pad(length + 1);
    return v;
  }

  // The next `size` bytes as a cursor of their own, labelled `label` (which must outlive it);
  // `take` also moves past them, `peek` does not.
  Cursor peek(size_t size, const std::string& label) const {
    fit(size, label);
    return Cursor(bytes_.subspan(pos_, size), *file_, label);
  }
  Cursor take(size_t size, const std::string& label) {
    Cursor c = peek(size, label);
    pos_ += size;
    return c;
  }
  Cursor peek(size_t, std::string&&) const = delete;
  Cursor take(size_t, std::string&&) = delete;
  // The same for a sub-chunk `id` of this chunk, labelled after it.
  Cursor peek_sub(size_t size, ChunkId id) const {
    if (size > remaining()) fit(size, chunk() + " " + id_text(id));
    return Cursor(bytes_.subspan(pos_, size), *file_, *label_, id);
  }
  Cursor take_sub(size_t size, ChunkId id) {
    Cursor c = peek_sub(size, id);
    pos_ += size;
    return c;
  }

 private:
  // Failures are out of line, so that the reads that check for them stay small enough to inline.
  [[noreturn, gnu::cold, gnu::noinline]] void wide_index(const char* what) const {
    fail(std::string("4-byte ") + what + " index is not supported");
  }
  [[noreturn, gnu::cold, gnu::noinline]] void short_of(size_t n) const {
    fail("needs " + std::to_string(n) + " more bytes, " + std::to_string(remaining()) +
         " left in it");
  }
  void fit(size_t size, const std::string& label) const {
    if (size > remaining()) {
      fail(label + " of " + std::to_string(size) + " bytes runs past its parent (" +
           std::to_string(remaining()) + " bytes left)");
    }
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  const std::string* file_;
  const std::string* label_;
  ChunkId sub_;
};

void copy_name(char* out, const std::string& name) {
  // Capacity was checked when the string was read.
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = 0;
}

constexpr const char* kChannelNames[kChannelCount] = {"COLR", "REFL", "SPEC", "TRAN", "TRNL",
                                                      "BUMP", "DIFF", "LUMI", "GLOS", "RIND"};
constexpr ChunkId kChannelIds[kChannelCount] = {
    fourcc("COLR"), fourcc("REFL"), fourcc("SPEC"), fourcc("TRAN"), fourcc("TRNL"),
    fourcc("BUMP"), fourcc("DIFF"), fourcc("LUMI"), fourcc("GLOS"), fourcc("RIND")};

// What the walk has seen: chunks of a lower rank may not follow chunks of a higher one.
enum Rank {
  kRankTags,
  kRankLayer,
  kRankPoints,
  kRankBox,
  kRankMaps,
  kRankPolygons,
  kRankPolygonTags,
  kRankClips,
  kRankSurfaces
};

struct ObjectReader {
  const std::string& file;
  LwoObject& object;
  std::vector<std::string> tags;
  std::vector<int32_t> tag_surface;    // per tag: the surface it names, or -1
  std::vector<int32_t> triangle_tag;   // per triangle: its tag from "PTAG SURF", or kNoTag
  std::vector<uint32_t> clip_numbers;  // per clip: the index the file gives it
  // Texture coordinates in file order, with their points; placed per point after the walk.
  struct PointUv {
    int32_t point;
    LwoUv uv;
  };
  std::vector<PointUv> point_uvs;
  int rank = -1;
  bool seen[kRankBox + 1] = {};
  bool polygons_read = false;
  bool skipping_polygons = false;  // after a second POLS: its tags are not ours
};

// ---- surface sub-chunks ----------------------------------------------------------------------

struct SurfaceContext {
  ObjectReader& reader;
  LwoSurface& surface;

  LwoLayer& layer(const Cursor& c) {
    if (surface.layer_count == 0) c.fail("sub-chunk outside a BLOK");
    return surface.layers[surface.layer_count - 1];
  }
};

// GLOS: a glossiness of g gives the exponent 2^(2 - trunc(-10 g)). Clamped so that a value far
// outside 0..1 still gives an int.
int32_t shininess_from_glossiness(float g) {
  double e = 2.0 - std::trunc(double(g) * -10.0);
  if (!(e <= 30.0)) e = 30.0;  // also catches NaN
  return int32_t(std::pow(2.0, e));
}

struct SubChunkRule {
  ChunkId id;
  // Block headers: only their own header is read, the sub-chunks they nest follow in the same
  // walk and apply to the layer opened last.
  bool header;
  void (*read)(SurfaceContext& s, Cursor& c);
};

const SubChunkRule kSubChunkRules[] = {
    {fourcc("COLR"), false,
     [](SurfaceContext& s, Cursor& c) {
       for (int i = 0; i < 3; ++i) s.surface.color[i] = c.f32();
       s.surface.color[3] = 1;
     }},
    {fourcc("DIFF"), false, [](SurfaceContext& s, Cursor& c) { s.surface.diffuse = c.f32(); }},
    {fourcc("TRAN"), false, [](SurfaceContext& s, Cursor& c) { s.surface.color[3] = c.f32(); }},
    {fourcc("SPEC"), false, [](SurfaceContext& s, Cursor& c) { s.surface.specularity = c.f32(); }},
    {fourcc("GLOS"), false,
     [](SurfaceContext& s, Cursor& c) {
       s.surface.shininess = shininess_from_glossiness(c.f32());
     }},
    {fourcc("GVAL"), false, [](SurfaceContext& s, Cursor& c) { s.surface.glow = c.f32(); }},
    {fourcc("LINE"), false, [](SurfaceContext& s, Cursor&) { s.surface.line = 1; }},
    {fourcc("SMAN"), false,
     [](SurfaceContext& s, Cursor& c) {
       s.surface.smoothing_angle = c.f32();
       s.surface.smoothing_cos = std::cos(s.surface.smoothing_angle);
     }},
    {fourcc("BLOK"), true,
     [](SurfaceContext& s, Cursor& c) {
       if (s.surface.layer_count >= kMaxLayers) {
         c.fail("more than " + std::to_string(kMaxLayers) + " texture layers");
       }
       s.surface.layers[s.surface.layer_count++] = LwoLayer{};
     }},
    {fourcc("IMAP"), true,
     [](SurfaceContext& s, Cursor& c) {
       s.layer(c);
       c.string(c.remaining() + 1, "ordinal");
     }},
    {fourcc("TMAP"), true, [](SurfaceContext& s, Cursor& c) { s.layer(c); }},
    {fourcc("OPAC"), false,
     [](SurfaceContext& s, Cursor& c) {
       LwoLayer& l = s.layer(c);
       l.opacity_type = uint8_t(c.u16());
       l.opacity = c.f32();
     }},
    {fourcc("CHAN"), false,
     [](SurfaceContext& s, Cursor& c) {
       LwoLayer& l = s.layer(c);
       const ChunkId id = c.id();
       for (int i = 0; i < kChannelCount; ++i) {
         if (id == kChannelIds[i]) l.channel = uint8_t(i);
       }
     }},
    {fourcc("PIXB"), false,
     [](SurfaceContext& s, Cursor& c) { s.layer(c).pixel_blending = uint8_t(c.u16()); }},
    {fourcc("WRAP"), false,
     [](SurfaceContext& s, Cursor& c) {
       LwoLayer& l = s.layer(c);
       l.wrap_width = uint8_t(c.u16());
       l.wrap_height = uint8_t(c.u16());
     }},
    {fourcc("IMAG"), false,
     [](SurfaceContext& s, Cursor& c) {
       LwoLayer& l = s.layer(c);
       // Clips are found by the index their CLIP chunk gives them; LightWave numbers them from 1
       // in file order, other writers from 0.
       uint32_t number = c.vx("clip");
       l.image = -1;
       const std::vector<uint32_t>& numbers = s.reader.clip_numbers;
       for (size_t i = 0; i < numbers.size(); ++i) {
         if (numbers[i] == number) {
           l.image = int32_t(i);
           break;
         }
       }
     }},
    {fourcc("VMAP"), false,
     [](SurfaceContext& s, Cursor& c) {
       LwoLayer& l = s.layer(c);
       std::string name = c.string(kLwoMapNameSize, "UV map name");
       const std::vector<std::string>& names = s.reader.object.uv_map_names;
       for (size_t i = 0; i < names.size(); ++i) {
         if (names[i] == name) {
           l.uv_map = uint8_t(i);
           break;
         }
       }
     }},
};

void read_surface_sub_chunks(SurfaceContext& s, Cursor& body) {
  while (!body.at_end()) {
    const ChunkId id = body.id();
    uint16_t size = body.u16();
    const SubChunkRule* rule = nullptr;
    for (const SubChunkRule& r : kSubChunkRules) {
      if (id == r.id) rule = &r;
    }
    if (rule != nullptr && rule->header) {
      // The whole block must fit; the walk then goes on just past its header.
      Cursor block = body.peek_sub(size, id);
      rule->read(s, block);
      body.skip(size - block.remaining());
      continue;
    }
    Cursor sub = body.take_sub(size, id);
    body.skip_pad(size);
    if (rule != nullptr) rule->read(s, sub);
  }
}

// ---- top-level chunks ----------------------------------------------------------------------

void read_tags(ObjectReader& r, Cursor& c) {
  while (!c.at_end()) r.tags.push_back(c.string(kLwoNameSize, "tag"));
  r.tag_surface.assign(r.tags.size(), -1);
}

void read_points(ObjectReader& r, Cursor& c) {
  if (c.remaining() % 12 != 0) c.fail("size is not a multiple of 12");
  size_t count = c.remaining() / 12;
  if (count > size_t(kMaxLwoPoints)) {
    c.fail(std::to_string(count) + " points; at most " + std::to_string(kMaxLwoPoints) +
           " are supported");
  }
  LwoObject& o = r.object;
  o.points.resize(count);
  o.point_count = int32_t(count);
  for (LwoPoint& p : o.points) {
    for (float& x : p.position) x = c.f32();
  }
}

void read_box(ObjectReader& r, Cursor& c) {
  for (float& x : r.object.bounding_box) x = c.f32();
}

[[noreturn, gnu::cold, gnu::noinline]] void point_out_of_range(const Cursor& c, uint32_t index,
                                                               int32_t points) {
  c.fail("point index " + std::to_string(index) + " out of range (" + std::to_string(points) +
         " points)");
}

inline LwoPoint& point_at(ObjectReader& r, Cursor& c) {
  uint32_t index = c.vx("point");
  if (index >= uint32_t(r.object.point_count)) point_out_of_range(c, index, r.object.point_count);
  return r.object.points[index];
}

void read_vertex_map(ObjectReader& r, Cursor& c) {
  LwoObject& o = r.object;
  const ChunkId type = c.id();
  uint16_t dimension = c.u16();
  bool uv = type == fourcc("TXUV");
  if (!uv && type != fourcc("WGHT")) return;  // other maps are not used
  std::string name = c.string(kLwoMapNameSize, "map name");
  if (dimension != (uv ? 2 : 1)) {
    c.fail(id_text(type) + " map \"" + name + "\" has dimension " + std::to_string(dimension));
  }
  if (uv) {
    if (o.uv_map_names.size() >= size_t(kMaxUvMaps)) {
      c.fail("more than " + std::to_string(kMaxUvMaps) + " UV maps");
    }
    int32_t map = int32_t(o.uv_map_names.size());
    o.uv_map_names.push_back(name);
    r.point_uvs.reserve(r.point_uvs.size() + c.remaining() / 10);  // 2-byte index, u, v
    while (!c.at_end()) {
      const int32_t p = int32_t(&point_at(r, c) - o.points.data());
      const float u = c.f32();
      r.point_uvs.push_back({p, {u, c.f32(), map}});
    }
    return;
  }
  if (o.weight_map_last + 1 >= kMaxWeightMaps) {
    c.fail("more than " + std::to_string(kMaxWeightMaps) + " weight maps");
  }
  int32_t map = ++o.weight_map_last;
  o.has_weights = 1;
  copy_name(o.weight_map_names[map], name);
  while (!c.at_end()) {
    LwoPoint& p = point_at(r, c);
    float weight = c.f32();
    if (p.weight_count >= kMaxPointWeights) {
      c.fail("a point is in more than " + std::to_string(kMaxPointWeights) + " weight maps");
    }
    p.weights[p.weight_count] = weight;
    p.weight_maps[p.weight_count] = map;
    ++p.weight_count;
  }
}

void read_polygons(ObjectReader& r, Cursor& c) {
  LwoObject& o = r.object;
  const ChunkId type = c.id();
  if (type != fourcc("FACE")) {
    c.fail("polygons of type " + id_text(type) + " are not supported; only triangles (FACE) are");
  }
  o.triangles.reserve(c.remaining() / 8);  // a corner count and three 2-byte indices each
  while (!c.at_end()) {
    int32_t index = int32_t(o.triangles.size());
    uint16_t corners = c.u16() & 0x3FF;  // the top 6 bits are flags
    if (corners != 3) {
      c.fail("polygon " + std::to_string(index) + " has " + std::to_string(corners) +
             " corners; only triangles are supported");
    }
    // Made in place: a copy of the whole record per triangle cost more than its arithmetic.
    LwoTriangle& t = o.triangles.emplace_back();
    const float* p[3];
    for (int k = 0; k < 3; ++k) {
      LwoPoint& point = point_at(r, c);
      if (point.triangle_count >= kMaxPointTriangles) {
        c.fail("a point is used by more than " + std::to_string(kMaxPointTriangles) + " triangles");
      }
      ++point.triangle_count;
      t.corners[k] = int32_t(&point - o.points.data());
      p[k] = point.position;
    }
    // Plain scalars: as small arrays the compiler stored them lane by lane and read them back
    // in pairs, which stalls the reads on every triangle.
    const float ax = p[0][0] - p[1][0], ay = p[0][1] - p[1][1], az = p[0][2] - p[1][2];
    const float bx = p[0][0] - p[2][0], by = p[0][1] - p[2][1], bz = p[0][2] - p[2][2];
    const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A triangle with no area has no direction; zero keeps it out of every smoothing sum.
    if (length > 0) {
      t.normal[0] = nx / length;
      t.normal[1] = ny / length;
      t.normal[2] = nz / length;
    }
  }
  o.triangle_count = int32_t(o.triangles.size());
  r.triangle_tag.assign(o.triangles.size(), kNoTag);

  // Each point's triangles, in file order, one run per point in point order.
  int32_t first = 0;
  for (LwoPoint& p : o.points) {
    p.triangle_first = first;
    first += p.triangle_count;
    p.triangle_count = 0;
  }
  o.point_triangles.resize(size_t(first));
  for (int32_t t = 0; t < o.triangle_count; ++t) {
    for (int32_t corner : o.triangles[size_t(t)].corners) {
      LwoPoint& p = o.points[size_t(corner)];
      o.point_triangles[size_t(p.triangle_first + p.triangle_count++)] = t;
    }
  }
}

// Each point's texture coordinates, in the order of the maps, one run per point in point order.
void place_uvs(ObjectReader& r) {
  LwoObject& o = r.object;
  for (const ObjectReader::PointUv& e : r.point_uvs) ++o.points[size_t(e.point)].uv_count;
  int32_t first = 0;
  for (LwoPoint& p : o.points) {
    p.uv_first = first;
    first += p.uv_count;
    p.uv_count = 0;
  }
  o.uvs.resize(r.point_uvs.size());
  for (const ObjectReader::PointUv& e : r.point_uvs) {
    LwoPoint& p = o.points[size_t(e.point)];
    o.uvs[size_t(p.uv_first + p.uv_count++)] = e.uv;
  }
}

void read_polygon_tags(ObjectReader& r, Cursor& c) {
  if (c.id() != fourcc("SURF"))
    return;  // part, smoothing group and sketch colour tags are not used
  while (!c.at_end()) {
    uint32_t polygon = c.vx("polygon");
    uint16_t tag = c.u16();
    if (polygon >= r.triangle_tag.size()) {
      c.fail("polygon index " + std::to_string(polygon) + " out of range (" +
             std::to_string(r.triangle_tag.size()) + " triangles)");
    }
    if (tag >= r.tags.size()) {
      c.fail("tag index " + std::to_string(tag) + " out of range (" +
             std::to_string(r.tags.size()) + " tags)");
    }
    r.triangle_tag[polygon] = tag;
  }
}

void read_clip(ObjectReader& r, Cursor& c) {
  LwoObject& o = r.object;
  if (o.clip_last + 1 >= kMaxLwoClips) {
    c.fail("more than " + std::to_string(kMaxLwoClips) + " clips");
  }
  LwoClip& clip = o.clips.emplace_back();
  ++o.clip_last;
  r.clip_numbers.push_back(c.u32());
  bool first = true;
  while (!c.at_end()) {
    const ChunkId id = c.id();
    uint16_t size = c.u16();
    Cursor sub = c.take_sub(size, id);
    c.skip_pad(size);
    if (first) {
      if (id == fourcc("STIL")) {
        copy_name(clip.prefix, sub.string(kLwoNameSize, "image path"));
      } else if (id == fourcc("ISEQ")) {
        clip.digits = sub.u8();
        sub.skip(3);  // flags, frame offset
        clip.reserved = sub.i16();
        clip.start = sub.i16();
        clip.end = sub.i16();
        copy_name(clip.prefix, sub.string(kLwoNameSize, "prefix"));
        copy_name(clip.suffix, sub.string(kLwoNameSize, "suffix"));
      } else {
        c.fail("first sub-chunk is " + id_text(id) + "; only STIL and ISEQ clips are supported");
      }
      first = false;
    } else if (id == fourcc("TIME")) {
      sub.skip(8);  // start time, duration
      clip.frame_rate = sub.f32();
    }
  }
  if (first) c.fail("holds no image");
}

void read_surface(ObjectReader& r, Cursor& c) {
  LwoObject& o = r.object;
  std::string name = c.string(kLwoNameSize, "surface name");
  c.string(c.remaining() + 1, "source name");  // not used
  for (size_t i = 0; i < r.tags.size(); ++i) {
    if (r.tags[i] == name) {
      r.tag_surface[i] = o.surface_count;
      break;
    }
  }
  // Skeleton polygons carry "Bone"; it is no surface of its own.
  if (name == "Bone") return;
  if (o.surface_count >= kMaxLwoSurfaces) {
    c.fail("more than " + std::to_string(kMaxLwoSurfaces) + " surfaces");
  }
  LwoSurface& surface = o.surfaces.emplace_back();
  copy_name(surface.name, name);
  SurfaceContext s{r, surface};
  const std::string label = "SURF \"" + name + "\"";
  Cursor body = c.take(c.remaining(), label);
  read_surface_sub_chunks(s, body);
  ++o.surface_count;
}

struct ChunkRule {
  ChunkId id;
  Rank rank;
  void (*read)(ObjectReader& r, Cursor& c);
};

// The chunks the reader uses, in the order LightWave writes them. Any other chunk (VMPA, DESC,
// TEXT, ICON, ENVL ...) is skipped wherever it stands.
const ChunkRule kChunkRules[] = {
    {fourcc("TAGS"), kRankTags, read_tags},
    {fourcc("LAYR"), kRankLayer, [](ObjectReader&, Cursor&) {}},
    {fourcc("PNTS"), kRankPoints, read_points},
    {fourcc("BBOX"), kRankBox, read_box},
    {fourcc("VMAP"), kRankMaps, read_vertex_map},
    {fourcc("POLS"), kRankPolygons, read_polygons},
    {fourcc("PTAG"), kRankPolygonTags, read_polygon_tags},
    {fourcc("VMAD"), kRankPolygonTags,
     [](ObjectReader&, Cursor&) {}},  // per-polygon UVs are not used
    {fourcc("CLIP"), kRankClips, read_clip},
    {fourcc("SURF"), kRankSurfaces, read_surface},
};

std::string chunk_name(Rank rank) {
  for (const ChunkRule& rule : kChunkRules) {
    if (rule.rank == rank) return id_text(rule.id);
  }
  return "?";
}

void read_chunk(ObjectReader& r, const ChunkRule& rule, Cursor& c) {
  Rank rank = rule.rank;
  if (rank == kRankPolygons && r.polygons_read) {
    // A second polygon chunk (the skeleton's, say) and its tags are skipped.
    r.skipping_polygons = true;
    if (r.rank > kRankPolygonTags) c.fail("chunk after the CLIP or SURF chunks");
    r.rank = kRankPolygonTags;
    return;
  }
  if (rank <= kRankBox && r.seen[rank]) {
    c.fail(rank == kRankLayer ? "a second layer; only single-layer objects are supported"
                              : "a second chunk of this kind");
  }
  if (rank < r.rank) {
    c.fail(std::string("chunk after a ") + chunk_name(Rank(r.rank)) +
           " chunk; LightWave's chunk order is expected");
  }
  // Every single chunk before this one's rank must have been read.
  for (int before = kRankTags; before < rank && before <= kRankBox; ++before) {
    if (!r.seen[before])
      c.fail(std::string("chunk before the ") + chunk_name(Rank(before)) + " chunk");
  }
  if (rank > kRankPolygons && !r.polygons_read) c.fail("chunk before the POLS chunk");
  r.rank = rank;
  if (rank <= kRankBox) r.seen[rank] = true;
  if (rank == kRankPolygonTags && r.skipping_polygons) return;
  rule.read(r, c);
  if (rank == kRankPolygons) r.polygons_read = true;
}

}  // namespace

const char* lwo_channel_name(int channel) {
  return channel >= 0 && channel < kChannelCount ? kChannelNames[channel] : "?";
}

std::unique_ptr<LwoObject> lwo_read_bytes(std::span<const uint8_t> bytes,
                                          const std::string& label) {
  auto object = std::make_unique<LwoObject>();
  ObjectReader r{label, *object, {}, {}, {}, {}, {}};

  const std::string file_label = "file", head_label = "FORM header", form_label = "FORM";
  Cursor file(bytes, label, file_label);
  if (bytes.size() < 12) file.fail("too short for an LWO2 header");
  Cursor head = file.take(12, head_label);
  if (head.id() != fourcc("FORM")) head.fail("not an IFF FORM file");
  uint32_t form_size = head.u32();
  if (head.id() != fourcc("LWO2")) head.fail("not an LWO2 object");
  if (form_size < 4 || form_size - 4 > file.remaining()) {
    head.fail("FORM size " + std::to_string(form_size) + " does not fit the file of " +
              std::to_string(bytes.size()) + " bytes");
  }
  Cursor form = file.take(form_size - 4, form_label);

  std::string header_label, body_label;  // reused from chunk to chunk
  while (!form.at_end()) {
    size_t offset = 12 + (form_size - 4 - form.remaining());
    const std::string at = " at offset " + std::to_string(offset);
    header_label.assign("chunk header").append(at);
    Cursor header = form.take(std::min<size_t>(8, form.remaining()), header_label);
    const ChunkId id = header.id();
    uint32_t size = header.u32();
    body_label.assign(id_text(id)).append(" chunk").append(at);
    Cursor body = form.take(size, body_label);
    form.skip_pad(size);
    for (const ChunkRule& rule : kChunkRules) {
      if (id == rule.id) read_chunk(r, rule, body);
    }
  }
  if (!r.polygons_read) file.fail("no POLS chunk");
  place_uvs(r);

  LwoObject& o = *object;
  for (size_t t = 0; t < o.triangles.size(); ++t) {
    int32_t tag = r.triangle_tag[t];
    int32_t surface = tag == kNoTag ? -1 : r.tag_surface[size_t(tag)];
    // A tag named by "Bone" after the last surface points past the surfaces; it draws nothing.
    o.triangles[t].surface =
        surface >= 0 && surface < o.surface_count ? uint16_t(surface) : kNoSurface;
  }
  return object;
}

std::unique_ptr<LwoObject> lwo_read(const char* path) {
  data::VirtualFile file = data::vfile_open(path, "rb");
  try {
    std::unique_ptr<LwoObject> object = lwo_read_bytes(data::vfile_contents(file), path);
    data::vfile_rewind(file);
    return object;
  } catch (...) {
    data::vfile_rewind(file);
    throw;
  }
}

}  // namespace zarvo::content
