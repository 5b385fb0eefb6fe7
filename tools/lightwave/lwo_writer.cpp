// Writes LWO2 object files in LightWave Modeler's chunk order and layout. Tool and test time.
#include "tools/lightwave/lwo_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zarvo::tools::lightwave {
namespace {

// Big-endian bytes with IFF chunk framing: sizes are patched in when a chunk closes, and odd
// sizes get the pad byte that the size does not count.
class Bytes {
 public:
  std::vector<uint8_t> out;

  void u8(uint8_t v) { out.push_back(v); }
  // High byte first; u32 and f32 are built on this, so the byte order of the whole file is decided
  // here, whatever the host's order.
  void u16(uint16_t v) {
    u8(uint8_t(v >> 8));
    u8(uint8_t(v));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v >> 16));
    u16(uint16_t(v));
  }
  // Writes the bit pattern, not a converted number: 1.0f becomes 3F 80 00 00.
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  // Reads exactly four characters and writes no length or terminator, so the argument must hold at
  // least four.
  void id(const char* four) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(four[i]));
  }
  void vec(const std::array<float, 3>& v) {
    for (float x : v) f32(x);
  }
  // Indices of 65280 and up take the 4-byte form with the top byte 0xFF.
  void vx(uint32_t index) {
    // A first byte of 0xFF marks the long form, so the short form has to stop before it: 65279 is
    // FE FF, while 65280 is FF 00 FF 00. The index must fit in 24 bits, as the marker takes the
    // top byte.
    if (index < 0xFF00) {
      u16(uint16_t(index));
    } else {
      u32(0xFF000000u | index);
    }
  }
  // A terminated string padded to an even length.
  void string(const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    u8(0);
    // The terminator makes an even-length text odd, hence the second zero: "ab" and "abc" both
    // take 4 bytes, and an empty string takes 2.
    if (s.size() % 2 == 0) u8(0);
  }

  // Top-level chunks have 32-bit sizes, sub-chunks 16-bit ones.
  size_t open(const char* four, bool sub) {
    // Returns the offset of the size field, not of the data. Hand it to close() with the same
    // value of `sub`, or the wrong number of bytes is patched. Chunks may nest, with the inner one
    // closed first.
    id(four);
    size_t at = out.size();
    if (sub) {
      u16(0);
    } else {
      u32(0);
    }
    return at;
  }
  void close(size_t at, bool sub) {
    size_t header = sub ? 2 : 4;
    size_t size = out.size() - at - header;
    for (size_t i = 0; i < header; ++i) {
      // Stores the size high byte first: a 2-byte header shifts by 8, then by 0. The data of a
      // sub-chunk must stay below 65536 bytes to fit.
      out[at + i] = uint8_t(size >> (8 * (header - 1 - i)));
    }
    // The pad comes after this chunk's size is taken, but an enclosing chunk, closed later, does
    // count it.
    if (size % 2 != 0) u8(0);
  }
};

// A sub-chunk holding one float and a zero envelope index.
void float_envelope(Bytes& b, const char* id, float value) {
  size_t at = b.open(id, true);
  b.f32(value);
  b.vx(0);
  b.close(at, true);
}

void u16_sub(Bytes& b, const char* id, uint16_t value) {
  size_t at = b.open(id, true);
  b.u16(value);
  b.close(at, true);
}

void write_polygons(Bytes& b, const char* type, const std::vector<LwoTriangleDesc>& polygons) {
  // The PTAG chunk must directly follow its POLS chunk, since its polygon numbers start again at 0
  // for each call and refer to the polygons just written.
  size_t at = b.open("POLS", false);
  b.id(type);
  for (const LwoTriangleDesc& t : polygons) {
    b.u16(3);
    for (uint32_t corner : t.corners) b.vx(corner);
  }
  b.close(at, false);
  at = b.open("PTAG", false);
  b.id("SURF");
  for (size_t i = 0; i < polygons.size(); ++i) {
    // Pairs a polygon number with its tag: polygon 2 with tag 1 gives 00 02 00 01.
    b.vx(uint32_t(i));
    b.u16(polygons[i].tag);
  }
  b.close(at, false);
}

void write_clip(Bytes& b, const LwoClipDesc& clip, uint32_t position) {
  size_t at = b.open("CLIP", false);
  // The first clip without an index of its own gets 1, which leaves 0 free to mean "no image" in a
  // layer. Where explicit and automatic indices are mixed, the caller has to keep them distinct.
  b.u32(clip.index != 0 ? clip.index : position + 1);
  if (!clip.sequence) {
    size_t sub = b.open("STIL", true);
    b.string(clip.path);
    b.close(sub, true);
  } else {
    size_t sub = b.open("ISEQ", true);
    b.u8(clip.digits);
    b.u8(0);  // flags
    // The casts keep the bits of a negative number, so -1 is written as FF FF.
    b.u16(uint16_t(clip.offset));
    b.u16(uint16_t(clip.reserved));
    b.u16(uint16_t(clip.start));
    b.u16(uint16_t(clip.end));
    b.string(clip.path);
    b.string(clip.suffix);
    b.close(sub, true);
    sub = b.open("TIME", true);
    b.f32(0);                                                                    // start time
    // Frames 0 to 50 at 25 per second last 2 seconds. A rate of 0 or less gives duration 0 and
    // avoids the division.
    b.f32(clip.frame_rate > 0 ? (clip.end - clip.start) / clip.frame_rate : 0);  // duration
    b.f32(clip.frame_rate);
    b.close(sub, true);
  }
  size_t flag = b.open("FLAG", true);
  b.u32(0x80);
  b.close(flag, true);
  b.close(at, false);
}

void write_layer(Bytes& b, const LwoLayerDesc& layer, size_t position) {
  size_t blok = b.open("BLOK", true);
  size_t imap = b.open("IMAP", true);
  // The first layer gets 0x80, the second 0x81, and so on. One byte has room for positions 0 to
  // 127 in rising order.
  b.string(std::string(1, char(0x80 + position)));  // ordinals sort the blocks
  size_t sub = b.open("CHAN", true);
  // The channel name goes out as a bare four-byte id, so it needs four characters.
  b.id(layer.channel.c_str());
  b.close(sub, true);
  sub = b.open("OPAC", true);
  b.u16(layer.opacity_type);
  b.f32(layer.opacity);
  b.vx(0);
  b.close(sub, true);
  u16_sub(b, "ENAB", 1);
  u16_sub(b, "NEGA", 0);
  // Closes the header here so that TMAP and the sub-chunks after it become its siblings inside
  // BLOK, not its children.
  b.close(imap, true);

  size_t tmap = b.open("TMAP", true);
  const std::array<float, 3> zero = {0, 0, 0}, one = {1, 1, 1};
  const std::pair<const char*, std::array<float, 3>> placement[] = {
      {"CNTR", zero}, {"SIZE", one}, {"ROTA", zero}};
  // The three placement sub-chunks share one layout, a vector and a zero envelope index, 14 bytes
  // of data each.
  for (const auto& [id, value] : placement) {
    sub = b.open(id, true);
    b.vec(value);
    b.vx(0);
    b.close(sub, true);
  }
  sub = b.open("FALL", true);
  b.u16(0);
  b.vec(zero);
  b.vx(0);
  b.close(sub, true);
  sub = b.open("OREF", true);
  b.string("");
  b.close(sub, true);
  u16_sub(b, "CSYS", 0);
  b.close(tmap, true);

  u16_sub(b, "PROJ", layer.projection);
  u16_sub(b, "AXIS", 2);
  // Clip numbers start at 1, so 0 can stand for a layer without an image.
  if (layer.image != 0) {
    sub = b.open("IMAG", true);
    b.vx(layer.image);
    b.close(sub, true);
  }
  sub = b.open("WRAP", true);
  b.u16(layer.wrap_width);
  b.u16(layer.wrap_height);
  b.close(sub, true);
  float_envelope(b, "WRPW", 1);
  float_envelope(b, "WRPH", 1);
  if (!layer.uv_map.empty()) {
    sub = b.open("VMAP", true);
    b.string(layer.uv_map);
    b.close(sub, true);
  }
  sub = b.open("AAST", true);
  b.u16(1);
  b.f32(1);
  b.close(sub, true);
  u16_sub(b, "PIXB", layer.pixel_blending);
  b.close(blok, true);
}

void write_surface(Bytes& b, const LwoSurfaceDesc& s) {
  size_t at = b.open("SURF", false);
  b.string(s.name);
  // An empty source still writes its two zero bytes, because the sub-chunks begin right after this
  // field.
  b.string(s.source);
  size_t sub = b.open("COLR", true);
  b.vec(s.color);
  b.vx(0);
  b.close(sub, true);
  float_envelope(b, "DIFF", s.diffuse);
  float_envelope(b, "SPEC", s.specularity);
  // An unset optional leaves its sub-chunk out altogether, which differs from a value of 0, where
  // the sub-chunk is written with 0.
  if (s.transparency) float_envelope(b, "TRAN", *s.transparency);
  if (s.glossiness) float_envelope(b, "GLOS", *s.glossiness);
  if (s.smoothing_angle) {
    sub = b.open("SMAN", true);
    b.f32(*s.smoothing_angle);
    b.close(sub, true);
  }
  if (s.glow) float_envelope(b, "GVAL", *s.glow);
  if (s.line) u16_sub(b, "LINE", 0);
  // The place in the list becomes the block's ordinal, so reordering the layers changes how they
  // are stacked.
  for (size_t i = 0; i < s.layers.size(); ++i) write_layer(b, s.layers[i], i);
  b.close(at, false);
}

}  // namespace

LwoClipDesc still_clip(const std::string& path) {
  LwoClipDesc c;
  c.path = path;
  return c;
}

LwoClipDesc sequence_clip(const std::string& prefix, const std::string& suffix, int digits,
                          int frames) {
  LwoClipDesc c;
  c.sequence = true;
  c.path = prefix;
  c.suffix = suffix;
  // Both counts are narrowed: digits must fit in 8 bits and frames in a signed 16-bit number.
  c.digits = uint8_t(digits);
  c.start = 0;
  c.end = int16_t(frames);
  return c;
}

LwoLayerDesc image_layer(const std::string& channel, uint32_t image, const std::string& uv_map) {
  // Fields not set here keep the defaults of LwoLayerDesc, among them UV projection, repeat
  // wrapping and full opacity.
  LwoLayerDesc l;
  l.channel = channel;
  l.image = image;
  l.uv_map = uv_map;
  return l;
}

std::vector<uint8_t> lwo_object_bytes(const LwoObjectDesc& object) {
  Bytes b;
  // FORM stays open around everything below and is closed last, so that its size covers all the
  // other chunks.
  size_t form = b.open("FORM", false);
  b.id("LWO2");

  size_t at = b.open("TAGS", false);
  // Triangles name their surface by position in this list, so the order must be kept.
  for (const std::string& tag : object.tags) b.string(tag);
  b.close(at, false);

  at = b.open("LAYR", false);
  b.u16(0);          // layer number
  b.u16(0);          // flags
  b.vec({0, 0, 0});  // pivot
  b.string("");
  b.close(at, false);

  at = b.open("PNTS", false);
  for (const auto& p : object.points) b.vec(p);
  b.close(at, false);

  std::array<float, 3> lo = {0, 0, 0}, hi = {0, 0, 0};
  // Starting from the first point keeps the origin out of the box: points with x from 5 to 8 give
  // 5 to 8, not 0 to 8. Without points the box is all zeros.
  if (!object.points.empty()) lo = hi = object.points[0];
  for (const auto& p : object.points) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  at = b.open("BBOX", false);
  b.vec(lo);
  b.vec(hi);
  b.close(at, false);

  // LightWave 8 and later put the map's parameters before every vertex map.
  auto map_header = [&b](const char* type, uint16_t dimension, const std::string& name) {
    size_t vmpa = b.open("VMPA", false);
    b.u32(0);  // UV subdivision type
    b.u32(0);  // sketch colour
    b.close(vmpa, false);
    // Leaves the VMAP chunk open and returns its offset; the caller appends the entries and must
    // close it.
    size_t vmap = b.open("VMAP", false);
    b.id(type);
    b.u16(dimension);
    b.string(name);
    return vmap;
  };
  for (const LwoUvMapDesc& map : object.uv_maps) {
    at = map_header("TXUV", 2, map.name);
    for (const LwoUvEntry& e : map.entries) {
      // Each entry carries its own point index, so a map may cover just some of the points.
      b.vx(e.point);
      b.f32(e.u);
      b.f32(e.v);
    }
    b.close(at, false);
  }
  for (const LwoWeightMapDesc& map : object.weight_maps) {
    at = map_header("WGHT", 1, map.name);
    for (const LwoWeightEntry& e : map.entries) {
      b.vx(e.point);
      b.f32(e.weight);
    }
    b.close(at, false);
  }

  write_polygons(b, "FACE", object.triangles);
  // The type decides: while it is empty, second_polygons is not written, even if it holds
  // triangles.
  if (!object.second_polygon_type.empty()) {
    write_polygons(b, object.second_polygon_type.c_str(), object.second_polygons);
  }
  for (size_t i = 0; i < object.clips.size(); ++i) write_clip(b, object.clips[i], uint32_t(i));
  for (const LwoSurfaceDesc& s : object.surfaces) write_surface(b, s);

  // The stored size is the length of the file less the 8 bytes of the FORM id and size.
  b.close(form, false);
  // A member of a local is not moved on return by itself; the explicit move saves copying the
  // whole file.
  return std::move(b.out);
}

}  // namespace zarvo::tools::lightwave
