// The LWO2 object reader: fixtures made by the LWO2 writer read back to what was written, the
// content-contract rules, refusals of malformed input, and real files written by others.
#include "content/lwo_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"
#include "data/archive.h"
#include "support/archive_fixture.h"
#include "tools/lightwave/lwo_writer.h"

namespace zarvo::content {
namespace {

namespace lw = tools::lightwave;
using Bytes = std::vector<uint8_t>;

// ---- fixtures ----------------------------------------------------------------------------------

// Five points, four triangles over two surfaces whose names need no pad byte ("abc") and one
// ("abcd"), two UV maps, two weight maps, a still clip and a sequence, and a surface with every
// value sub-chunk and two texture blocks.
lw::LwoObjectDesc rich_object() {
  lw::LwoObjectDesc o;
  o.tags = {"abc", "abcd"};
  // The last point is in no UV map and no weight map and is a corner of one triangle, so the tests
  // have a point with empty lists to check beside the well-connected ones.
  o.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  o.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}, {{0, 3, 1}, 1}, {{1, 2, 4}, 0}};
  // Point 2 is listed by both maps, point 3 by "Second" alone and point 4 by neither, which gives
  // UV lists of length two, one and zero.
  o.uv_maps = {{"Texture", {{0, 0.0f, 0.5f}, {1, 1.0f, 0.25f}, {2, 0.125f, 1.0f}}},
               {"Second", {{2, 0.75f, 0.5f}, {3, 0.5f, 0.0625f}}}};
  // Point 0 gets a weight from both maps, point 2 from the first alone.
  o.weight_maps = {{"W1", {{0, 0.25f}, {2, 1.0f}}}, {"W2", {{0, 0.75f}}}};
  lw::LwoClipDesc sequence = lw::sequence_clip("Demo/Seq/f", ".png", 3, 31);
  sequence.reserved = 7;
  sequence.start = 1;
  sequence.frame_rate = 30;
  o.clips = {lw::still_clip("Demo/Env1.png"), sequence};

  lw::LwoSurfaceDesc a;
  a.name = "abc";
  a.color = {0.5f, 0.25f, 0.125f};
  a.diffuse = 0.75f;
  a.specularity = 0.5f;
  a.transparency = 0.375f;
  a.glossiness = 0.4f;
  a.smoothing_angle = 1.5f;
  a.glow = 0.625f;
  a.line = true;
  lw::LwoLayerDesc first;
  // Clips are referred to by number here, counting from 1: 1 is the still image and 2 the
  // sequence. They read back as indices 0 and 1.
  first.image = 1;
  // The layers name the maps in the opposite order to `uv_maps`: this one takes map 1, the next
  // takes map 0. Matching a layer to a map by position instead of by name would fail the test.
  first.uv_map = "Second";
  first.wrap_width = 0;
  first.wrap_height = 3;
  first.pixel_blending = 1;
  lw::LwoLayerDesc second;
  second.channel = "TRNL";
  second.opacity_type = 7;
  second.opacity = 0.5f;
  second.image = 2;
  second.uv_map = "Texture";
  second.pixel_blending = 0;
  second.wrap_width = 2;
  a.layers = {first, second};
  lw::LwoSurfaceDesc b;
  b.name = "abcd";
  // Surface b sets nothing but its name, so what reads back for it is the reader's defaults.
  o.surfaces = {a, b};
  return o;
}

// Two triangles of one surface "Skin".
lw::LwoObjectDesc small_object() {
  // With no maps and no clips this is written as TAGS, LAYR, PNTS, BBOX, POLS, PTAG, SURF. Some
  // refusal cases edit by position and count on that order: swapping chunks 1 and 2 puts PNTS
  // before LAYR, and keeping the first four drops everything from POLS on.
  lw::LwoObjectDesc o;
  o.tags = {"Skin"};
  o.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  o.triangles = {{{0, 1, 2}, 0}, {{1, 3, 2}, 0}};
  lw::LwoSurfaceDesc s;
  s.name = "Skin";
  o.surfaces = {s};
  return o;
}

// Just the name given to the reader for its errors; the bytes come from memory and no such file is
// opened. The refusal tests check that the error carries it.
const std::string kFile = "Demo/test.lwo";

std::unique_ptr<LwoObject> read(const Bytes& bytes) {
  return lwo_read_bytes(bytes, kFile);
}
// The description is turned into file bytes first, so a test that passes one covers writer and
// reader together.
std::unique_ptr<LwoObject> read(const lw::LwoObjectDesc& fixture) {
  return read(lw::lwo_object_bytes(fixture));
}

// The top-level chunks of an object file, to build variants LightWave would not write.
struct Chunk {
  std::string id;
  // The bytes after the 8-byte chunk header, without the pad byte that follows an odd size; `join`
  // works out both again.
  Bytes body;
};

// Chunk sizes are big-endian: 00 00 01 02 gives 258. Each byte is widened before its shift,
// because a uint8_t promotes to signed int and a top byte of 0x80 or more would land on the sign
// bit.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void put32(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void put16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
// Floats are stored as their IEEE bit pattern, high byte first: 1.0f becomes 3F 80 00 00.
void put_float(Bytes& out, float v) {
  put32(out, std::bit_cast<uint32_t>(v));
}
// Writes exactly four characters with no length or terminator, so `id` must have at least four.
void put_id(Bytes& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
}

// Takes a well-formed file, such as the writer's: chunk sizes are used as they stand, without a
// check against the end of the file. The walk starts at 12, past "FORM", its size and "LWO2".
std::vector<Chunk> split(const Bytes& file) {
  std::vector<Chunk> chunks;
  for (size_t p = 12; p + 8 <= file.size();) {
    uint32_t size = be32(&file[p + 4]);
    chunks.push_back({std::string(file.begin() + long(p), file.begin() + long(p) + 4),
                      Bytes(file.begin() + long(p) + 8, file.begin() + long(p + 8 + size))});
    // A chunk of odd size is followed by a pad byte that its size does not count. A size of 7
    // moves on by 8 + 7 + 1 = 16.
    p += 8 + size + (size & 1);
  }
  return chunks;
}

// The inverse of `split`. Sizes and padding are derived from the bodies, so an edited, added or
// removed chunk still gives a file whose outer structure is consistent, and a refusal is then due
// to the edit itself.
Bytes join(const std::vector<Chunk>& chunks) {
  Bytes out;
  put_id(out, "FORM");
  // A placeholder: the total is known only when every chunk has been written, and is filled in
  // below.
  put32(out, 0);
  put_id(out, "LWO2");
  for (const Chunk& c : chunks) {
    put_id(out, c.id.c_str());
    put32(out, uint32_t(c.body.size()));
    out.insert(out.end(), c.body.begin(), c.body.end());
    if (c.body.size() & 1) out.push_back(0);
  }
  // The FORM size leaves out the 8 bytes of the FORM id and of the size itself. With no chunks the
  // file is 12 bytes long and this is 4.
  uint32_t form = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(form >> (24 - 8 * i));
  return out;
}

// `nth` counts from 0 among the chunks with this id. It is decremented only on a match, since &&
// does not evaluate its right side otherwise. A miss fails the test but still returns 0, so the
// caller carries on with the first chunk instead of an index past the end.
size_t find_chunk(const std::vector<Chunk>& chunks, const std::string& id, int nth = 0) {
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].id == id && nth-- == 0) return i;
  }
  ADD_FAILURE() << "no chunk " << id;
  return 0;
}

// Problem text of the refusal of `bytes`; empty (and a test failure) when it is read.
std::string refusal(const Bytes& bytes) {
  try {
    read(bytes);
  } catch (const core::DemoError& e) {
    // Checked here so that every refusal case also proves that the error names the file.
    EXPECT_EQ(e.file(), kFile);
    return e.problem();
  }
  ADD_FAILURE() << "the object was read";
  return "";
}

// ---- reading back what the writer wrote ------------------------------------------------------

TEST(LwoReader, ReadsBackEveryChunkKindTheWriterWrites) {
  auto o = read(rich_object());

  ASSERT_EQ(o->point_count, 5);
  EXPECT_EQ(o->points[4].position[0], 1);
  EXPECT_EQ(o->points[3].position[2], 1);
  // Lowest x, y, z, then highest x, y, z over the fixture's points.
  const float box[6] = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o->bounding_box[i], box[i]) << i;

  // UV chains: one node per map that lists the point, in map order.
  ASSERT_EQ(o->uv_map_names, (std::vector<std::string>{"Texture", "Second"}));
  const LwoPoint& p2 = o->points[2];
  const std::span<const LwoUv> uvs2 = o->uvs_of(p2);
  ASSERT_EQ(uvs2.size(), 2u);
  EXPECT_EQ(uvs2[0].map, 0);
  EXPECT_EQ(uvs2[0].u, 0.125f);
  EXPECT_EQ(uvs2[0].v, 1.0f);
  EXPECT_EQ(uvs2[1].map, 1);
  EXPECT_EQ(uvs2[1].u, 0.75f);
  ASSERT_EQ(o->uvs_of(o->points[3]).size(), 1u);
  EXPECT_EQ(o->uvs_of(o->points[3])[0].map, 1);
  EXPECT_TRUE(o->uvs_of(o->points[4]).empty());

  // A point in two weight maps has both weights with their map indices.
  EXPECT_EQ(o->has_weights, 1);
  // The index of the last map, not a count: two maps give 1. `clip_last` below works the same way,
  // so a single clip gives 0.
  EXPECT_EQ(o->weight_map_last, 1);
  EXPECT_STREQ(o->weight_map_names[0], "W1");
  EXPECT_STREQ(o->weight_map_names[1], "W2");
  const LwoPoint& p0 = o->points[0];
  ASSERT_EQ(p0.weight_count, 2);
  EXPECT_EQ(p0.weights[0], 0.25f);
  EXPECT_EQ(p0.weight_maps[0], 0);
  EXPECT_EQ(p0.weights[1], 0.75f);
  EXPECT_EQ(p0.weight_maps[1], 1);
  EXPECT_EQ(o->points[2].weight_count, 1);
  EXPECT_EQ(o->points[4].weight_count, 0);

  // Triangles: corners in file order, unit normal of (p0 - p1) x (p0 - p2), and per point the
  // triangles that use it.
  ASSERT_EQ(o->triangle_count, 4);
  EXPECT_EQ(o->triangles[3].corners[0], 1);
  EXPECT_EQ(o->triangles[3].corners[2], 4);
  const float normals[4][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  // Only the three axis-aligned normals are compared here; the slanted fourth one follows below.
  // For triangle 0 the rule gives (-1,0,0) x (0,-1,0) = (0,0,1), and swapping two corners would
  // turn the sign.
  for (int t = 0; t < 3; ++t) {
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(o->triangles[t].normal[k], normals[t][k]);
  }
  // (1,0,0) (0,1,0) (1,1,1): (1,-1,0) x (0,-1,-1) = (1, 1, -1) / sqrt 3.
  const float third = 1 / std::sqrt(3.0f);
  EXPECT_FLOAT_EQ(o->triangles[3].normal[0], third);
  EXPECT_FLOAT_EQ(o->triangles[3].normal[1], third);
  EXPECT_FLOAT_EQ(o->triangles[3].normal[2], -third);
  // Point 0 is a corner of triangles 0, 1 and 2. The list holds triangle numbers in file order, so
  // its last entry is 2.
  ASSERT_EQ(o->triangles_of(o->points[0]).size(), 3u);
  EXPECT_EQ(o->triangles_of(o->points[0])[2], 2);
  ASSERT_EQ(o->triangles_of(o->points[4]).size(), 1u);
  EXPECT_EQ(o->triangles_of(o->points[4])[0], 3);
  // The tags stand in the same order as the surfaces here, so the surface numbers equal the tag
  // numbers. The Bone test below covers a case where they differ.
  const uint16_t surfaces[4] = {0, 1, 1, 0};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(o->triangles[t].surface, surfaces[t]) << t;

  // Clips: a still image is one image; a sequence keeps its numbering and frame rate.
  ASSERT_EQ(o->clip_last, 1);
  EXPECT_STREQ(o->clips[0].prefix, "Demo/Env1.png");
  EXPECT_STREQ(o->clips[0].suffix, "");
  EXPECT_EQ(o->clips[0].start, 0);
  EXPECT_EQ(o->clips[0].end, 1);
  EXPECT_EQ(o->clips[0].digits, 0);
  EXPECT_STREQ(o->clips[1].prefix, "Demo/Seq/f");
  EXPECT_STREQ(o->clips[1].suffix, ".png");
  EXPECT_EQ(o->clips[1].digits, 3);
  EXPECT_EQ(o->clips[1].reserved, 7);
  EXPECT_EQ(o->clips[1].start, 1);
  EXPECT_EQ(o->clips[1].end, 31);
  EXPECT_EQ(o->clips[1].frame_rate, 30);

  // Surfaces.
  ASSERT_EQ(o->surface_count, 2);
  const LwoSurface& a = o->surfaces[0];
  EXPECT_STREQ(a.name, "abc");
  EXPECT_EQ(a.color[0], 0.5f);
  EXPECT_EQ(a.color[1], 0.25f);
  EXPECT_EQ(a.color[2], 0.125f);
  EXPECT_EQ(a.color[3], 0.375f);  // TRAN after COLR
  EXPECT_EQ(a.diffuse, 0.75f);
  EXPECT_EQ(a.specularity, 0.5f);
  EXPECT_EQ(a.glow, 0.625f);
  EXPECT_EQ(a.shininess, 64);  // GLOS 0.4
  EXPECT_EQ(a.smoothing_angle, 1.5f);
  EXPECT_FLOAT_EQ(a.smoothing_cos, std::cos(1.5f));
  EXPECT_EQ(a.line, 1);

  // Two blocks give two layers; what the second block says changes the second layer only.
  ASSERT_EQ(a.layer_count, 2);
  const LwoLayer& l0 = a.layers[0];
  EXPECT_EQ(l0.channel, kChannelColor);
  EXPECT_EQ(l0.opacity_type, 0);
  EXPECT_EQ(l0.opacity, 1.0f);
  EXPECT_EQ(l0.pixel_blending, 1);
  EXPECT_EQ(l0.wrap_width, 0);
  EXPECT_EQ(l0.wrap_height, 3);
  // Map names and clip numbers come back as array indices: "Second" is map 1, and clip number 1 is
  // the clip at index 0.
  EXPECT_EQ(l0.uv_map, 1);
  EXPECT_EQ(l0.image, 0);
  const LwoLayer& l1 = a.layers[1];
  EXPECT_EQ(l1.channel, kChannelTranslucency);
  EXPECT_EQ(l1.opacity_type, 7);
  EXPECT_EQ(l1.opacity, 0.5f);
  EXPECT_EQ(l1.pixel_blending, 0);
  EXPECT_EQ(l1.wrap_width, 2);
  EXPECT_EQ(l1.uv_map, 0);
  EXPECT_EQ(l1.image, 1);

  // Absent sub-chunks leave the defaults.
  const LwoSurface& b = o->surfaces[1];
  EXPECT_STREQ(b.name, "abcd");
  // A missing glossiness is not the same as a glossiness of 0, which gives 4 in the table of the
  // glossiness test.
  EXPECT_EQ(b.shininess, 0);
  EXPECT_EQ(b.smoothing_angle, 0);
  // The cosine that goes with the default angle of 0, so the pair of fields agrees even when no
  // angle was read.
  EXPECT_EQ(b.smoothing_cos, 1);
  EXPECT_EQ(b.glow, 0);
  // The fourth colour component is 1 when no transparency is given; surface a has its 0.375 there.
  EXPECT_EQ(b.color[3], 1);
  EXPECT_EQ(b.layer_count, 0);
  EXPECT_EQ(b.line, 0);
}

TEST(LwoReader, EveryChannelNameReadsBackAsItsCode) {
  // The reader's own code-to-name function supplies the identifiers, so a channel added below
  // kChannelCount is tested without a change here, and a name that reads back as another code
  // fails.
  for (int c = 0; c < kChannelCount; ++c) {
    lw::LwoObjectDesc fixture = small_object();
    lw::LwoLayerDesc layer;
    layer.channel = lwo_channel_name(c);
    fixture.surfaces[0].layers = {layer};
    EXPECT_EQ(read(fixture)->surfaces[0].layers[0].channel, c) << layer.channel;
  }
  // An identifier that is no channel leaves the layer's channel as it was.
  lw::LwoObjectDesc fixture = small_object();
  lw::LwoLayerDesc layer;
  layer.channel = "XXXX";
  fixture.surfaces[0].layers = {layer};
  EXPECT_EQ(read(fixture)->surfaces[0].layers[0].channel, kChannelColor);
}

TEST(LwoWriter, PadsStringsToAnEvenLength) {
  // "abc" and its terminator take 4 bytes; "abcd" takes 5 and a pad byte.
  std::vector<Chunk> chunks = split(lw::lwo_object_bytes(rich_object()));
  const Chunk& tags = chunks[find_chunk(chunks, "TAGS")];
  // The pad of "abcd" lies inside the body and counts in the chunk size: 4 + 6 = 10 bytes. The pad
  // after a chunk of odd size is not counted.
  EXPECT_EQ(tags.body, (Bytes{'a', 'b', 'c', 0, 'a', 'b', 'c', 'd', 0, 0}));
  // The chunk order of LightWave Modeler.
  std::string order;
  for (const Chunk& c : chunks) order += c.id + " ";
  // Two UV maps and two weight maps make four VMPA and VMAP pairs, each VMPA standing just before
  // its map.
  EXPECT_EQ(order,
            "TAGS LAYR PNTS BBOX VMPA VMAP VMPA VMAP VMPA VMAP VMPA VMAP POLS PTAG CLIP CLIP "
            "SURF SURF ");
}

TEST(LwoReader, GlossinessGivesThePowerOfTwoExponent) {
  const struct {
    float gloss;
    int32_t shininess;
  } cases[] = {{0.4f, 64},  {0.0f, 4},  {0.3f, 32},      {1.0f, 4096},
               {0.45f, 64}, {-1.0f, 0}, {1e9f, 1 << 30}, {NAN, 1 << 30}};
  // The ordinary rows follow 2^(10 * gloss + 2) with the exponent cut to a whole number: 0.3 gives
  // 2^5 = 32, and 0.45 gives 2^6 = 64 from 6.5. A negative exponent gives 0, as for -1, whose
  // exponent is -8. Huge values and NaN stop at 2^30, the largest power of two an int32_t can
  // hold.
  for (const auto& c : cases) {
    lw::LwoObjectDesc fixture = small_object();
    fixture.surfaces[0].glossiness = c.gloss;
    EXPECT_EQ(read(fixture)->surfaces[0].shininess, c.shininess) << c.gloss;
  }
}

TEST(LwoReader, BoneSurfaceIsNotCountedAndLendsItsTagTheNextNumber) {
  lw::LwoObjectDesc fixture = small_object();
  fixture.tags = {"A", "Bone", "B"};
  fixture.triangles = {{{0, 1, 2}, 0}, {{1, 3, 2}, 1}, {{0, 1, 3}, 2}};
  lw::LwoSurfaceDesc a, bone, b;
  a.name = "A";
  bone.name = "Bone";
  b.name = "B";
  // Traced through: "A" is read at count 0 and gets number 0, which raises the count to 1. "Bone"
  // gets 1 but leaves the count alone, so "B" gets 1 as well.
  fixture.surfaces = {a, bone, b};
  auto o = read(fixture);
  ASSERT_EQ(o->surface_count, 2);
  EXPECT_STREQ(o->surfaces[1].name, "B");
  // The "Bone" tag names surface 1, the count when its chunk was read.
  EXPECT_EQ(o->triangles[0].surface, 0);
  EXPECT_EQ(o->triangles[1].surface, 1);
  EXPECT_EQ(o->triangles[2].surface, 1);

  // As the last surface its number is past the surfaces: those triangles belong to none.
  fixture.surfaces = {a, b, bone};
  o = read(fixture);
  ASSERT_EQ(o->surface_count, 2);
  // "Bone" was read when the count stood at 2 and no surface came after it, so number 2 is not
  // below the final count.
  EXPECT_EQ(o->triangles[1].surface, kNoSurface);
  EXPECT_EQ(o->triangles[2].surface, 1);
}

TEST(LwoReader, TagsThatNameNoSurfaceGiveNoSurface) {
  lw::LwoObjectDesc fixture = small_object();
  fixture.tags = {"Skin", "Unused"};
  // Tag 1 exists in the tag list, so the index is valid; it is the name "Unused" that matches no
  // surface. That is accepted, whereas a tag index past the list is refused.
  fixture.triangles[1].tag = 1;
  auto o = read(fixture);
  EXPECT_EQ(o->triangles[0].surface, 0);
  EXPECT_EQ(o->triangles[1].surface, kNoSurface);
}

TEST(LwoReader, SkipsTheSecondPolygonChunkAndItsTags) {
  lw::LwoObjectDesc fixture = small_object();
  fixture.tags = {"Skin", "Bone"};
  fixture.second_polygon_type = "BONE";
  // This polygon is number 0 of its own chunk and has tag 1. If its tag entry were applied to the
  // triangles, triangle 0 would change from "Skin" to "Bone".
  fixture.second_polygons = {{{0, 3, 0}, 1}};
  lw::LwoSurfaceDesc bone;
  bone.name = "Bone";
  fixture.surfaces.push_back(bone);
  auto o = read(fixture);
  EXPECT_EQ(o->triangle_count, 2);
  EXPECT_EQ(o->surface_count, 1);
  EXPECT_EQ(o->triangles[0].surface, 0);  // polygon 0 of the skeleton tagged Bone; not ours
  // Point 3 is a corner of the second skin triangle alone. The bone polygon names it too and would
  // make this 2 if it were read.
  EXPECT_EQ(o->points[3].triangle_count, 1);
}

TEST(LwoReader, SkipsChunksItHasNoUseForWhereverTheyStand) {
  const Bytes plain = lw::lwo_object_bytes(rich_object());
  const std::vector<Chunk> chunks = split(plain);
  // Odd sizes too, so the pad byte after them is exercised.
  const std::vector<Chunk> extras = {{"DESC", {'h', 'i', 0}},
                                     {"TEXT", {'n', 'o', 't', 'e', 0, 0}},
                                     {"ICON", {0, 0, 0, 0}},
                                     {"ENVL", {0, 1, 'T', 'Y', 'P', 'E', 0, 2, 0, 0}},
                                     {"VMAD", {'T', 'X', 'U', 'V', 0, 2, 'x', 0}}};
  // Runs up to and including size(), so each extra chunk is also tried after the last surface.
  for (size_t at = 0; at <= chunks.size(); ++at) {
    for (const Chunk& extra : extras) {
      // Inserting at `at` puts the chunk in front of the one now there. That leaves two places for
      // VMAD: between POLS and PTAG, and between PTAG and the first CLIP.
      if (extra.id == "VMAD" &&
          (at <= find_chunk(chunks, "POLS") || at > find_chunk(chunks, "CLIP"))) {
        continue;  // per-polygon maps stand after the polygons, before the clips
      }
      std::vector<Chunk> variant = chunks;
      variant.insert(variant.begin() + long(at), extra);
      auto o = read(join(variant));
      EXPECT_EQ(o->triangle_count, 4) << extra.id << " at " << at;
      EXPECT_EQ(o->surface_count, 2) << extra.id << " at " << at;
      EXPECT_EQ(o->clip_last, 1) << extra.id << " at " << at;
      EXPECT_EQ(o->surfaces[0].layers[1].opacity, 0.5f) << extra.id << " at " << at;
    }
  }
  // A polygon tag chunk of another type (LightWave writes sketch colours) is skipped too.
  std::vector<Chunk> variant = chunks;
  Bytes colr;
  put_id(colr, "COLR");
  for (uint16_t p = 0; p < 4; ++p) {
    put16(colr, p);
    put16(colr, 9);  // out of range as a tag: must not be taken for one
  }
  // Placed in front of the real tag chunk, so the reader meets it first and has to skip it by its
  // type without treating the tags as done.
  variant.insert(variant.begin() + long(find_chunk(chunks, "PTAG")), Chunk{"PTAG", colr});
  auto o = read(join(variant));
  EXPECT_EQ(o->triangles[1].surface, 1);
}

TEST(LwoReader, ATriangleWithNoAreaHasAZeroNormal) {
  lw::LwoObjectDesc fixture = small_object();
  fixture.points.push_back({2, 0, 0});
  fixture.triangles.push_back({{0, 1, 4}, 0});  // three points on one line
  auto o = read(fixture);
  // The cross product has length 0 here, and dividing by it would give NaN, which compares unequal
  // to 0 and would fail this check.
  for (float n : o->triangles[2].normal) EXPECT_EQ(n, 0);
}

// Maps may list points in any order and a point more than once: each point still gets its
// coordinates grouped, in map order and within a map in file order, and its triangles in file
// order, one entry per corner that names it.
TEST(LwoReader, GroupsEachPointsUvsAndTrianglesWhateverTheOrderOfTheLists) {
  lw::LwoObjectDesc fixture = small_object();
  // Names point 3 at two corners, so this triangle must appear twice in that point's list.
  fixture.triangles.push_back({{3, 3, 1}, 0});
  // Map "A" lists point 3, then point 0, then point 3 again, so the coordinates of one point are
  // not next to each other in the file.
  fixture.uv_maps = {{"A", {{3, 0.5f, 0}, {0, 0.25f, 0}, {3, 0.75f, 0}}},
                     {"B", {{1, 1, 0}, {3, 2, 0}}}};
  auto o = read(fixture);
  // The (map, u) pairs of one point in stored order, so that grouping and order are compared at
  // once.
  auto us = [&](int point) {
    std::vector<std::pair<int32_t, float>> out;
    for (const LwoUv& uv : o->uvs_of(o->points[point])) out.push_back({uv.map, uv.u});
    return out;
  };
  using Uvs = std::vector<std::pair<int32_t, float>>;
  EXPECT_EQ(us(0), (Uvs{{0, 0.25f}}));
  EXPECT_EQ(us(1), (Uvs{{1, 1.0f}}));
  EXPECT_EQ(us(2), Uvs{});
  // Both entries of map 0 come first, 0.5 before 0.75 as in the file, and then the one of map 1.
  EXPECT_EQ(us(3), (Uvs{{0, 0.5f}, {0, 0.75f}, {1, 2.0f}}));
  auto triangles = [&](int point) {
    std::span<const int32_t> t = o->triangles_of(o->points[point]);
    return std::vector<int32_t>(t.begin(), t.end());
  };
  EXPECT_EQ(triangles(1), (std::vector<int32_t>{0, 1, 2}));
  // Once for triangle 1 and twice for triangle 2, whose corners are 3, 3, 1.
  EXPECT_EQ(triangles(3), (std::vector<int32_t>{1, 2, 2}));
}

TEST(LwoReader, FindsClipsByTheIndexTheirChunkGives) {
  // LightWave numbers clips from 1; other writers (AC3D) from 0, and "IMAG" follows suit.
  lw::LwoObjectDesc fixture = small_object();
  lw::LwoClipDesc a, b;
  a.path = "a.png";
  // The clip indices 5 and 9 leave gaps, so neither subtracting 1 nor using the number as it
  // stands can find the right clip.
  a.index = 5;
  b.path = "b.png";
  b.index = 9;
  fixture.clips = {a, b};
  lw::LwoLayerDesc to_b, to_none;
  to_b.image = 9;
  to_none.image = 2;
  fixture.surfaces[0].layers = {to_b, to_none};
  auto o = read(fixture);
  EXPECT_EQ(o->surfaces[0].layers[0].image, 1);
  // No clip chunk has index 2. The layer is kept with image -1 and the object is not refused.
  EXPECT_EQ(o->surfaces[0].layers[1].image, -1);
}

TEST(LwoReader, ReadsThroughTheArchiveAndRewinds) {
  test::load_archive({{"Demo/slec.lwo", lw::lwo_object_bytes(rich_object())}});
  data::VirtualFile file = data::vfile_open("Demo/slec.lwo", "rb");
  // Moves the file away from its start, so that lwo_read has to go back before it parses. The
  // check on `pos` below then shows the position returned to the start afterwards, seen through
  // this same handle.
  data::vfile_seek(file, 40, 0);
  auto o = lwo_read("Demo/slec.lwo");
  EXPECT_EQ(o->triangle_count, 4);
  EXPECT_EQ(file->pos, file->start);

  try {
    lwo_read("Demo/missing.lwo");
    ADD_FAILURE() << "a missing object was read";
  } catch (const core::DemoError& e) {
    // The error must tell which object was asked for, since a scene may load many.
    EXPECT_NE(e.message().find("Demo/missing.lwo"), std::string::npos) << e.message();
  }
  // The archive stays open beyond any object held in this test, so it has to be closed here by
  // hand.
  data::archive_close();
}

// ---- refusals -----------------------------------------------------------------------------

struct BadCase {
  const char* name;
  // A function and not ready-made bytes, so each malformed file is built when its case runs and
  // not at program start.
  std::function<Bytes()> make;
  const char* chunk;    // the problem names this chunk
  const char* problem;  // and says this
};

// Changes the inside of one chunk. `join` then writes sizes that fit the new body, so the reader
// gets as far as the edited content.
Bytes with_chunk_body(const lw::LwoObjectDesc& fixture, const char* id,
                      const std::function<void(Bytes&)>& edit, int nth = 0) {
  std::vector<Chunk> chunks = split(lw::lwo_object_bytes(fixture));
  edit(chunks[find_chunk(chunks, id, nth)].body);
  return join(chunks);
}

// Changes which chunks there are and in what order, leaving their bodies as written unless the
// edit touches them.
Bytes with_chunks(const lw::LwoObjectDesc& fixture,
                  const std::function<void(std::vector<Chunk>&)>& edit) {
  std::vector<Chunk> chunks = split(lw::lwo_object_bytes(fixture));
  edit(chunks);
  return join(chunks);
}

// A POLS chunk of triangles over the given raw index bytes.
Bytes polygons(const std::vector<uint8_t>& raw) {
  Bytes body;
  put_id(body, "FACE");
  put16(body, 3);
  body.insert(body.end(), raw.begin(), raw.end());
  return body;
}

// Changes the description before it is written, for faults the writer can express by itself, such
// as too many items or an index out of range.
lw::LwoObjectDesc object_with(const std::function<void(lw::LwoObjectDesc&)>& edit) {
  lw::LwoObjectDesc fixture = small_object();
  edit(fixture);
  return fixture;
}

// Each case should break one rule and leave the rest of the file valid, or an earlier check may
// refuse it for another reason. Limits are tried at one past the allowed count: 9 layers for 8, 65
// triangles for 64, 513 surfaces for 512.
const BadCase kBadCases[] = {
    {"not FORM",
     [] {
       Bytes b = lw::lwo_object_bytes(small_object());
       b[0] = 'X';
       return b;
     },
     "FORM", "not an IFF FORM"},
    {"LWOB object",
     [] {
       Bytes b = lw::lwo_object_bytes(small_object());
       std::memcpy(&b[8], "LWOB", 4);
       return b;
     },
     "FORM", "not an LWO2"},
    {"too short",
     [] {
       return Bytes{'F', 'O', 'R', 'M'};
     },
     "file", "too short"},
    {"FORM longer than the file",
     [] {
       Bytes b = lw::lwo_object_bytes(small_object());
       // The FORM size still gives the old length, now two more bytes than there are.
       b.resize(b.size() - 2);
       return b;
     },
     "FORM", "does not fit the file"},
    {"quad",
     [] {
       return with_chunk_body(small_object(), "POLS", [](Bytes& b) {
         // The body begins with a 4-byte type and a 2-byte corner count, so byte 5 is the low byte
         // of the first polygon's count, going from 3 to 4.
         b[5] = 4;
         b.push_back(0);
         b.push_back(0);
       });
     },
     "POLS", "4 corners; only triangles"},
    {"sub-patches",
     [] {
       return with_chunk_body(small_object(), "POLS",
                              [](Bytes& b) { std::memcpy(b.data(), "PTCH", 4); });
     },
     "POLS", "PTCH"},
    {"4-byte point index",
     [] {
       return with_chunk_body(small_object(), "POLS", [](Bytes& b) {
         // A leading 0xFF marks an index of four bytes: FF 00 00 01 is point 1. The value is in
         // range, so it is the form that is refused.
         b = polygons({0xFF, 0, 0, 1, 0, 1, 0, 2});
       });
     },
     "POLS", "4-byte point index"},
    {"point index out of range",
     [] {
       return with_chunk_body(small_object(), "POLS", [](Bytes& b) {
         // The object has points 0 to 3, so 4 is the first index out of range.
         b = polygons({0, 0, 0, 1, 0, 4});
       });
     },
     "POLS", "point index 4 out of range"},
    {"UV map point out of range",
     [] {
       return lw::lwo_object_bytes(object_with([](lw::LwoObjectDesc& s) {
         s.uv_maps = {{"Texture", {{7, 0, 0}}}};
       }));
     },
     "VMAP", "point index 7 out of range"},
    {"tag index out of range",
     [] {
       return lw::lwo_object_bytes(
           object_with([](lw::LwoObjectDesc& s) { s.triangles[1].tag = 1; }));
     },
     "PTAG", "tag index 1 out of range"},
    {"polygon index out of range",
     [] {
       return with_chunk_body(small_object(), "PTAG", [](Bytes& b) {
         // After the 4-byte type come pairs of polygon and tag, two bytes each. This makes the
         // first pair name polygon 2 of an object that has only 0 and 1.
         b[4] = 0;
         b[5] = 2;
       });
     },
     "PTAG", "polygon index 2 out of range"},
    {"4-byte polygon index",
     [] { return with_chunk_body(small_object(), "PTAG", [](Bytes& b) { b[4] = 0xFF; }); }, "PTAG",
     "4-byte polygon index"},
    {"65281 triangles: the writer's 4-byte polygon indices",
     [] {
       return lw::lwo_object_bytes(object_with([](lw::LwoObjectDesc& s) {
         // 3072 points are 1024 separate groups of three. Cycling through them keeps each point at
         // 64 triangles or fewer, since 65281 / 1024 is just under 64, so POLS passes and the
         // refusal comes from PTAG.
         s.points.resize(3072);
         s.triangles.clear();
         // The last polygon is number 65280, or 0xFF00. Its first byte as a two-byte index would
         // be 0xFF, the mark of the long form, so it has to be written in four bytes.
         for (uint32_t t = 0; t < 65281; ++t) {
           uint32_t k = 3 * (t % 1024);
           s.triangles.push_back({{k, k + 1, k + 2}, 0});
         }
       }));
     },
     "PTAG", "4-byte polygon index"},
    {"second layer",
     [] {
       return with_chunks(small_object(), [](std::vector<Chunk>& c) {
         c.insert(c.begin() + long(find_chunk(c, "SURF")), c[find_chunk(c, "LAYR")]);
       });
     },
     "LAYR", "single-layer"},
    {"points before the layer",
     [] {
       return with_chunks(small_object(), [](std::vector<Chunk>& c) { std::swap(c[1], c[2]); });
     },
     "PNTS", "before the LAYR"},
    {"clip after the surfaces",
     [] {
       return with_chunks(small_object(), [](std::vector<Chunk>& c) {
         // A complete still clip: index 1, then a STIL sub-chunk of two zero bytes, the terminator
         // and pad of a name with no characters. Only its place after the surface is wrong.
         Bytes clip;
         put32(clip, 1);
         put_id(clip, "STIL");
         put16(clip, 2);
         put16(clip, 0);
         c.push_back({"CLIP", clip});
       });
     },
     "CLIP", "after a SURF"},
    {"no polygons",
     [] { return with_chunks(small_object(), [](std::vector<Chunk>& c) { c.resize(4); }); }, "file",
     "no POLS"},
    {"points not whole",
     [] {
       // Takes one coordinate off the last point: 48 bytes become 44.
       return with_chunk_body(small_object(), "PNTS", [](Bytes& b) { b.resize(b.size() - 4); });
     },
     "PNTS", "multiple of 12"},
    {"short bounding box",
     [] { return with_chunk_body(small_object(), "BBOX", [](Bytes& b) { b.resize(20); }); }, "BBOX",
     "needs 4 more bytes"},
    {"chunk size past the file",
     [] {
       Bytes b = lw::lwo_object_bytes(small_object());
       // TAGS is the first chunk, at offset 12, and its size fills bytes 4 to 7 from there, so
       // this is the low byte. "Skin" with terminator and pad takes 6 bytes, and the size becomes
       // 206.
       b[12 + 7] += 200;  // TAGS size
       return b;
     },
     "TAGS", "runs past"},
    {"surface sub-chunk past its chunk",
     [] {
       return with_chunk_body(small_object(), "SURF", [](Bytes& b) {
         // SPEC is the last sub-chunk and takes 12 bytes: a 4-byte id, a 2-byte size and 6 bytes
         // of value. Eight bytes from the end is therefore the high byte of the size, which turns
         // 6 into 0x4006.
         b[b.size() - 8] = 0x40;  // SPEC size high byte
       });
     },
     "SURF \"Skin\" SPEC", "runs past"},
    {"block past its surface",
     [] {
       lw::LwoObjectDesc fixture = small_object();
       fixture.surfaces[0].layers.resize(1);
       return with_chunk_body(fixture, "SURF", [](Bytes& b) {
         // The offset of the block depends on what the writer puts before it, so it is searched
         // for. Its 2-byte size follows the id, and byte 4 is the high half.
         size_t at = std::string(b.begin(), b.end()).find("BLOK");
         b[at + 4] = 0x7F;
       });
     },
     "SURF \"Skin\" BLOK", "runs past"},
    {"unterminated tag",
     [] {
       return with_chunk_body(small_object(), "TAGS", [](Bytes& b) { b = {'S', 'k', 'i', 'n'}; });
     },
     "TAGS", "runs past the end"},
    {"tag of 128 characters",
     [] {
       return lw::lwo_object_bytes(
           object_with([](lw::LwoObjectDesc& s) { s.tags[0] = std::string(128, 'x'); }));
     },
     "TAGS", "128 characters"},
    {"UV map name of 64 characters",
     [] {
       return lw::lwo_object_bytes(object_with([](lw::LwoObjectDesc& s) {
         s.uv_maps = {{std::string(64, 'u'), {}}};
       }));
     },
     "VMAP", "64 characters"},
    {"UV map of dimension 3",
     [] {
       return with_chunk_body(object_with([](lw::LwoObjectDesc& s) {
                                // The map's 4-byte type is followed by a 2-byte dimension; this
                                // sets its low byte from 2 to 3.
                                s.uv_maps = {{"T", {{0, 0, 0}}}};
                              }),
                              "VMAP", [](Bytes& b) { b[5] = 3; });
     },
     "VMAP", "dimension 3"},
    {"clip of another kind",
     [] {
       return with_chunk_body(object_with([](lw::LwoObjectDesc& s) {
                                s.clips.resize(1);
                                // The clip body starts with a 4-byte index, so the kind
                                // overwritten below stands at byte 4.
                                s.clips[0].path = "x.png";
                              }),
                              "CLIP", [](Bytes& b) { std::memcpy(&b[4], "XREF", 4); });
     },
     "CLIP", "only STIL and ISEQ"},
    {"layer value outside a block",
     [] {
       return with_chunk_body(small_object(), "SURF", [](Bytes& b) {
         // Appended after the surface's own sub-chunks, where no block is open. The size of 8
         // matches the type, the value and the envelope index, 2 + 4 + 2 bytes, so only the place
         // is wrong.
         put_id(b, "OPAC");
         put16(b, 8);
         put16(b, 0);
         put_float(b, 1);
         put16(b, 0);
       });
     },
     "OPAC", "outside a BLOK"},
    {"nine layers",
     [] {
       return lw::lwo_object_bytes(
           object_with([](lw::LwoObjectDesc& s) { s.surfaces[0].layers.resize(9); }));
     },
     "BLOK", "more than 8 texture layers"},
    {"three weights on a point",
     [] {
       return lw::lwo_object_bytes(object_with([](lw::LwoObjectDesc& s) {
         s.weight_maps = {{"a", {{1, 1}}}, {"b", {{1, 1}}}, {"c", {{1, 1}}}};
       }));
     },
     "VMAP", "more than 2 weight maps"},
    {"51 weight maps",
     [] {
       return lw::lwo_object_bytes(
           object_with([](lw::LwoObjectDesc& s) { s.weight_maps.resize(51); }));
     },
     "VMAP", "more than 50 weight maps"},
    {"65 triangles on a point",
     [] {
       return lw::lwo_object_bytes(object_with([](lw::LwoObjectDesc& s) {
         // Points 0, 1 and 2 are each used by all 65 copies.
         s.triangles.assign(65, {{0, 1, 2}, 0});
       }));
     },
     "POLS", "more than 64 triangles"},
    {"32769 points",
     [] {
       return lw::lwo_object_bytes(
           object_with([](lw::LwoObjectDesc& s) { s.points.resize(32769); }));
     },
     "PNTS", "32769 points"},
    {"513 surfaces",
     [] {
       return lw::lwo_object_bytes(
           object_with([](lw::LwoObjectDesc& s) { s.surfaces.resize(513); }));
     },
     "SURF", "more than 512 surfaces"},
    {"129 clips",
     [] {
       return lw::lwo_object_bytes(object_with([](lw::LwoObjectDesc& s) { s.clips.resize(129); }));
     },
     "CLIP", "more than 128 clips"},
};

TEST(LwoReader, RefusesInputOutsideTheContractNamingTheChunk) {
  for (const BadCase& c : kBadCases) {
    // Adds the case name to each failure below, as all cases share these lines.
    SCOPED_TRACE(c.name);
    std::string problem = refusal(c.make());
    EXPECT_NE(problem.find(c.chunk), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(LwoReader, NeverReadsOutsideTheFileWhateverItsBytes) {
  // Every cut of a file, and every byte of it turned into each of a few values: each is either
  // read or refused with the file's name; AddressSanitizer watches the rest.
  const Bytes plain = lw::lwo_object_bytes(rich_object());
  int refused = 0;
  // Catches DemoError alone, so any other exception escapes and fails the test.
  auto attempt = [&](const Bytes& bytes) {
    try {
      read(bytes);
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), kFile);
      ++refused;
    }
  };
  for (size_t n = 0; n < plain.size(); ++n) attempt(Bytes(plain.begin(), plain.begin() + long(n)));
  // Every proper prefix must be refused, including the empty one and the one that lacks only the
  // last byte. The changed bytes below have no such count, since many of them leave an object that
  // can still be read.
  EXPECT_EQ(refused, int(plain.size()));
  for (size_t i = 0; i < plain.size(); ++i) {
    for (uint8_t v : {uint8_t(0), uint8_t(0x01), uint8_t(0x7F), uint8_t(0xFF)}) {
      Bytes variant = plain;
      variant[i] = v;
      attempt(variant);
    }
  }
}

// ---- real files written by others -------------------------------------------------------------

std::filesystem::path testdata(const char* relative) {
  return std::filesystem::path(ZARVO_TESTDATA_DIR) / "lightwave" / relative;
}

TEST(LwoReaderRealFiles, ReadsTheTriangulatedSingleLayerObjects) {
  // The cube stands for the whole data set: without it the test is skipped, not failed.
  if (!std::filesystem::exists(testdata("lwo/cube.lwo"))) GTEST_SKIP() << "no shared test data";

  // cube.lwo: LightWave's VMPA and VMAD chunks, a COLR polygon tag chunk, a clip with a FLAG.
  auto cube = read(test::read_file(testdata("lwo/cube.lwo")));
  EXPECT_EQ(cube->point_count, 8);
  EXPECT_EQ(cube->triangle_count, 12);
  const float box[6] = {-0.825f, -0.84575f, -0.875f, 0.825f, 0.84575f, 0.875f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(cube->bounding_box[i], box[i]);
  EXPECT_EQ(cube->uv_map_names.size(), 7u);
  EXPECT_EQ(cube->uv_map_names[6], "Texture 6");
  ASSERT_EQ(cube->surface_count, 3);
  const char* names[3] = {"front", "left", "top"};
  // The map index expected for each surface in `names`. They differ from the surface order, so
  // each layer's map must have been found by name.
  const int uv_maps[3] = {5, 4, 6};
  int per_surface[3] = {};
  for (const LwoTriangle& t : cube->triangles) {
    // An ASSERT because the number indexes `per_surface` on the next line, and 3 or more would
    // write past its end.
    ASSERT_LT(t.surface, 3);
    ++per_surface[t.surface];
    float length = std::hypot(t.normal[0], t.normal[1], t.normal[2]);
    // Also shows that no triangle of the cube lacks an area, since such a triangle would have a
    // normal of length 0.
    EXPECT_NEAR(length, 1, 1e-6);
  }
  for (int s = 0; s < 3; ++s) {
    const LwoSurface& surface = cube->surfaces[s];
    EXPECT_STREQ(surface.name, names[s]);
    EXPECT_EQ(per_surface[s], 4) << names[s];
    EXPECT_FLOAT_EQ(surface.color[0], 200 / 255.0f);
    EXPECT_EQ(surface.diffuse, 1);
    ASSERT_EQ(surface.layer_count, 1);
    EXPECT_EQ(surface.layers[0].channel, kChannelColor);
    EXPECT_EQ(surface.layers[0].uv_map, uv_maps[s]);
    EXPECT_EQ(surface.layers[0].image, 0);
    EXPECT_EQ(surface.layers[0].pixel_blending, 1);
    EXPECT_EQ(surface.layers[0].wrap_width, 1);
  }
  ASSERT_EQ(cube->clip_last, 0);
  // The path is kept just as the file gives it, with drive letter and folders; nothing is resolved
  // or looked up.
  EXPECT_STREQ(cube->clips[0].prefix,
               "D:work/flash/WireEngine/3.5/lws+test+szene/images/flashlogo.png");
  EXPECT_EQ(cube->clips[0].end, 1);

  // rifle.lwo (written by AC3D): clips numbered from 0, a smoothing angle, a source name.
  auto rifle = read(test::read_file(testdata("lwo/rifle.lwo")));
  EXPECT_EQ(rifle->point_count, 337);
  EXPECT_EQ(rifle->triangle_count, 572);
  ASSERT_EQ(rifle->surface_count, 1);
  EXPECT_STREQ(rifle->surfaces[0].name, "acmat_0");
  EXPECT_FLOAT_EQ(rifle->surfaces[0].smoothing_angle, 0.785398f);
  for (const LwoTriangle& t : rifle->triangles) EXPECT_EQ(t.surface, 0);
  ASSERT_EQ(rifle->surfaces[0].layer_count, 1);
  // The clip's own number is already 0 in this file, so subtracting 1 from the layer's reference
  // would give -1 here.
  EXPECT_EQ(rifle->surfaces[0].layers[0].image, 0);
  EXPECT_STREQ(rifle->clips[0].prefix, "../../3DS/m_rifl.bmp");
  size_t with_uv = 0;
  for (const LwoPoint& p : rifle->points) with_uv += rifle->uvs_of(p).size();
  // The sum over all points equals the number of points, which is what one UV for each point
  // gives.
  EXPECT_EQ(with_uv, 337u);
}

TEST(LwoReaderRealFiles, RefusesQuadsNgonsAndSubPatchesNamingTheReason) {
  if (!std::filesystem::exists(testdata("lwo/cube.lwo"))) GTEST_SKIP() << "no shared test data";
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"lwo/Subdivision.lwo", "polygons of type PTCH"},
      {"lwo/box2-uv.lwo", "has 4 corners"},
      {"lwo/box5-ngon.lwo", "has 4 corners"},
      {"lwo/concave_polygon.lwo", "has 66 corners"},
      {"lwo/hierarchy.lwo", "has 4 corners"},
      {"lwo/virus.lwo", "has 4 corners"},
      {"scenes/quickdraw/LWO/LWO2/LWSReferences/QuickDraw--Chasis.lwo", "has 32 corners"},
  };
  for (const auto& c : cases) {
    // The full path is passed as the file name too, so the error can be compared with it below.
    std::string path = testdata(c.file).string();
    try {
      lwo_read_bytes(test::read_file(path), path);
      ADD_FAILURE() << c.file << " was read";
    } catch (const core::DemoError& e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_NE(e.problem().find(c.reason), std::string::npos) << e.problem();
      EXPECT_NE(e.problem().find("POLS"), std::string::npos) << e.problem();
    }
  }
}

}  // namespace
}  // namespace zarvo::content
