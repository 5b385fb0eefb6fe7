// Writes the seed corpora of the fuzz targets: one folder per reader, each holding small files of
// its kind made by our writers, so the fuzzers start from inputs that reach deep into the readers.
// Usage: fuzz_seeds OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/image_fixtures.h"
#include "data/archive.h"
#include "tools/lightwave/envelope_writer.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/lightwave/scene_writer.h"

namespace {

namespace fs = std::filesystem;
namespace lw = zarvo::tools::lightwave;
using Bytes = std::vector<uint8_t>;

// Copies the characters as they are, with no terminator after them. The scripts below arrive as C
// strings and turn into std::string at the call.
Bytes text_bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Folders are made on demand, and one that already exists is accepted, so several calls can share
// a reader's folder. A file of the same name is replaced. Binary mode keeps the newlines in text
// seeds unchanged on every platform, and the temporary stream closes the file at the end of the
// statement.
void put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

lw::EnvelopeBlock curve() {
  lw::EnvelopeBlock e;
  // The third field runs through 0, 1, 2 and 3, one value per key, and the trailing lists hold
  // none, three or six numbers, so one curve covers several shapes of key.
  e.keys = {{0, 0, 0, {}},
            {1.5f, 0.5f, 1, {0.2f, -0.1f, 0.3f}},
            {-2, 1.25f, 2, {}},
            {4, 3, 3, {0.5f, 0.5f, 0, 0, 1, 1}}};
  e.pre = 2;
  e.post = 4;
  return e;
}

// A textured quad and a bare triangle, with every chunk the reader knows.
lw::LwoObjectDesc textured_object() {
  lw::LwoObjectDesc o;
  o.tags = {"Skin", "Glass"};
  o.points = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 2}};
  // The number after the corners is 0 for the two halves of the quad and 1 for the bare triangle,
  // in step with the order of the tags.
  o.triangles = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}, {{0, 1, 4}, 1}};
  // Only points 0 to 3 have texture coordinates, while the weight map names only point 4, so
  // neither map covers the whole object.
  o.uv_maps = {{"Texture", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}}};
  o.weight_maps = {{"Weight", {{4, 0.5f}}}};
  o.clips = {lw::still_clip("Demo/Env1.png"), lw::sequence_clip("Demo/anim", ".tga", 3, 1)};
  lw::LwoSurfaceDesc skin;
  skin.name = "Skin";
  skin.specularity = 0.4f;
  skin.glossiness = 0.5f;
  skin.smoothing_angle = 1.2f;
  lw::LwoLayerDesc colour;
  colour.image = 1;
  colour.uv_map = "Texture";
  lw::LwoLayerDesc bump;
  bump.channel = "BUMP";
  bump.image = 2;
  bump.opacity_type = 7;
  skin.layers = {colour, bump};
  lw::LwoSurfaceDesc glass;
  glass.name = "Glass";
  glass.transparency = 0.6f;
  glass.glow = 0.3f;
  glass.line = true;
  o.surfaces = {skin, glass};
  o.second_polygon_type = "BONE";
  // A three-corner polygon that repeats point 4, kept apart from the real triangles under its own
  // polygon type.
  o.second_polygons = {{{0, 4, 4}, 0}};
  return o;
}

// Builds the same scene for either version number, so the two scene seeds start from one
// description. One curve() serves the object's motion, the light's intensity and the camera's zoom
// and focal distance.
lw::SceneFile full_scene(int version) {
  lw::SceneFile s;
  s.version = version;
  lw::ItemBlock object;
  object.name = "Demo/slec.lwo";
  object.motion[0] = curve();
  object.pivot = std::array<float, 3>{0, 1, 0};
  lw::BoneBlock bone;
  bone.rest_length = 2;
  object.bones = {bone};
  lw::ItemBlock pivot = lw::null_item("Pivot");
  pivot.parent = lw::item_ref(0);
  // The order matters: the parent references use the numbers 0 and 1, which match the object and
  // the pivot in this list.
  s.items = {object, pivot};
  lw::LightBlock spot;
  spot.type = 2;
  spot.falloff_type = 1;
  spot.intensity_envelope = curve();
  spot.parent = lw::item_ref(1);
  // Left at its defaults, beside a spot light that sets several fields, so the seed holds both a
  // full and a plain light.
  lw::LightBlock distant;
  s.lights = {spot, distant};
  lw::CameraBlock camera;
  camera.zoom_envelope = curve();
  camera.depth_of_field = true;
  camera.focal_distance_envelope = curve();
  lw::CameraBlock second;
  second.name = "Second";
  second.parent = lw::item_ref(0);
  s.cameras = {camera, second};
  s.backdrop = {0.1f, 0.2f, 0.3f};
  s.fog_type = 2;
  return s;
}

// Scene A plays for the first ten seconds. Scene B then shows its own seconds 2 to 7, five seconds
// from 0:10, which ends at 0:15, where the second collection stands.
const char* kScript =
    "init\nset maxscenes 4\nset global duration 0:20:000\nset global start 0:01:000\n"
    "set global end 0:19:000\nset global loop 1\nend_init\n"
    "begin\nload scene A Demo/a.lws\nload scene B Demo/b.lws\n"
    "play scene A c from 0:00:000 scene 0:00:000 to 0:10:000\n"
    "play scene B d at 0:10:000 from 0:02:000 to 0:07:000\n"
    "garbage_collection at 0:10:000\ngarbage_collection at 0:15:000\nend\n";

// The names t, m and e are loaded before the clips use them, and null fills the slots left out.
// The clips overlap from 0:01 to 0:02.
const char* kClipScript =
    "begin\nload texture t.png t\nload texture m.png m\nload envelope e.env e\n"
    "play clip t null from 0:00:000 to 0:02:000 0.25 0.25 0.5 0.5 0 1 1 0 e null e null null\n"
    "play clip t m from 0:01:000 to 0:03:500 0 0 1 1 0 1 1 0 null e null e electro\nend\n";

// Pixels of a small picture with `channels` bytes each, every byte different.
Bytes pixels(int width, int height, int channels) {
  Bytes p(static_cast<size_t>(width * height * channels));
  // 37 is odd, so the values repeat only after 256 bytes, and the largest picture made here has 5
  // x 3 x 4 = 60. The first bytes are 11, 48 and 85.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  using namespace zarvo::test;

  put(out / "envelope", "curve.env", text_bytes(lw::envelope_file_text(curve())));
  put(out / "envelope", "constant.env",
      text_bytes(lw::envelope_file_text(lw::constant_envelope(3))));

  // Kept in a variable because the same bytes go into the archives further down, as does the
  // version 3 scene text.
  const Bytes object = lw::lwo_object_bytes(textured_object());
  put(out / "lwo", "textured.lwo", object);

  const std::string scene3 = lw::scene_text(full_scene(3));
  put(out / "scene", "version3.lws", text_bytes(scene3));
  put(out / "scene", "version4.lws", text_bytes(lw::scene_text(full_scene(4))));

  put(out / "demo_script", "script.txt", text_bytes(kScript));
  put(out / "clip_script", "clips.txt", text_bytes(kClipScript));
  // The third and fourth quoted characters are a real tab and a real newline, so the fourth record
  // runs over two lines of the file.
  put(out / "timing", "login.txt",
      text_bytes("0:00:100\t\t'l'\n0:00:250\t\t' '\n0:00:400\t\t'\t'\n0:01:000\t\t'\n'\n"
                 "1:02:003\t\t'_'\n"));

  const Bytes rgb = pixels(5, 3, 3), rgba = pixels(5, 3, 4), grey = pixels(5, 3, 1);
  // BMP rows are padded to four bytes: 5 pixels x 3 bytes = 15 becomes 16, and three rows make 48.
  // pixels(8, 3, 2) is just a way to get 48 bytes.
  put(out / "bmp", "rgb24.bmp", bmp_file(5, 3, 24, pixels(8, 3, 2), 48));
  // The negative height marks rows stored from the top down. Rows of 5 x 4 = 20 bytes need no
  // padding.
  put(out / "bmp", "rgba32_top_down.bmp", bmp_file(5, -3, 32, rgba, 0));
  // One byte per pixel gives rows of 5, padded to 8, so 24 bytes in all. The 1024 matches a
  // palette of 256 entries of four bytes.
  put(out / "bmp", "palette8.bmp", bmp_file(5, 3, 8, pixels(8, 3, 1), 24, 1024));
  put(out / "tga", "rgb24_with_id.tga", tga_file(2, 5, 3, 24, rgb, 4));
  put(out / "tga", "rgba32.tga", tga_file(2, 5, 3, 32, rgba));
  // Run-length: one run of 5 pixels, then 10 raw ones.
  Bytes runs = {0x84, 1, 2, 3, 0x09};
  // In 0x84 the top bit marks a run and the low bits give 4 + 1 = 5 pixels. 0x09 announces 9 + 1 =
  // 10 raw pixels, the 30 bytes made here. Together they fill 5 x 3 = 15 pixels.
  const Bytes raw = pixels(10, 1, 3);
  runs.insert(runs.end(), raw.begin(), raw.end());
  put(out / "tga", "rle24.tga", tga_file(10, 5, 3, 24, runs));
  put(out / "png", "rgb.png", png_file(5, 3, 3, rgb));
  put(out / "png", "rgba.png", png_file(5, 3, 4, rgba));
  put(out / "png", "grey.png", png_file(5, 3, 1, grey));
  put(out / "jpeg", "rgb.jpg", jpeg_file(5, 3, 3, rgb));
  put(out / "jpeg", "grey.jpg", jpeg_file(5, 3, 1, grey));

  // Archives of the demo's own files, stored and compressed.
  const std::vector<zarvo::data::PackEntry> entries = {
      {"Demo/Skrypt.txt", text_bytes(kScript)},
      {"Demo/a.lws", text_bytes(scene3)},
      {"Demo/slec.lwo", object},
      {"Demo/Env1.png", png_file(5, 3, 3, rgb)},
  };
  // Both archives pack the same four entries, so only the flag sets them apart.
  put(out / "archive", "stored.dat", zarvo::data::archive_pack(entries, false));
  put(out / "archive", "compressed.dat", zarvo::data::archive_pack(entries, true));
  return 0;
}
