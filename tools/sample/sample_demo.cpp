// The sample demo's assets and the files it is written to.
#include "tools/sample/sample_demo.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "content/image_writer.h"
#include "tools/lightwave/lwo_writer.h"
#include "tools/sample/image_encoders.h"
#include "tools/sample/meshes.h"
#include "tools/sample/sample_scenes.h"
#include "tools/sample/segments.h"
#include "tools/sample/soundtrack.h"
#include "tools/sample/textures.h"

namespace zarvo::tools::sample {

namespace {

namespace lw = lightwave;

constexpr int kCausticsFrames = 16;
constexpr int kPlasmaFrames = 12;

// The layer opacity types the sample uses, by their LWO2 codes.
enum Opacity : uint16_t {
  kNormal = 0,
  kDifference = 2,
  kMultiply = 3,
  kAlpha = 5,
  kAdditive = 7,
};

std::vector<uint8_t> png(const Picture& p) {
  return content::png_encode(p.pixels.data(), p.width, p.height, p.channels);
}

std::string frame_name(const char* prefix, int frame, int digits, const char* suffix) {
  char number[16];  // room for any int at any width the names use
  std::snprintf(number, sizeof number, "%0*d", digits, frame);
  return prefix + std::string(number) + suffix;
}

std::vector<data::PackEntry> pictures() {
  std::vector<data::PackEntry> out = {
      {"Demo/Tiles.jpg", jpeg_encode(tiles(TileMap::kColor, 256), 90)},
      {"Demo/TilesNormal.png", png(tiles(TileMap::kNormal, 256))},
      {"Demo/TilesHeight.tga", tga_encode(tiles(TileMap::kHeight, 128))},
      {"Demo/TilesSpec.bmp", bmp_encode(tiles(TileMap::kSpecular, 128))},
      {"Demo/TilesGloss.bmp", bmp_encode(tiles(TileMap::kGloss, 128))},
      {"Demo/Marble.bmp", bmp_encode(marble(128))},
      {"Demo/Env1.png", png(environment(256))},
      {"Demo/Glass.tga", tga_encode(glass(128))},
      {"Demo/GlowMask.png", png(glow_mask(128))},
      {"Demo/Sparkles.png", png(sparkles(128))},
      {"Demo/Scales.png", png(scales(128))},
      // The full-screen picture effect's images, by the names the binding table gives them.
      {"Demo/Please_dont_dissappear.png", png(title_card(512))},
      {"Demo/Apocalypse.png", png(end_card(512))},
  };
  for (int f = 0; f < kCausticsFrames; ++f) {
    out.push_back(
        {frame_name("Demo/Caustics", f, 3, ".png"), png(caustics(f, kCausticsFrames, 128))});
  }
  for (int f = 0; f < kPlasmaFrames; ++f) {
    out.push_back(
        {frame_name("Demo/Plasma", f, 2, ".jpg"), jpeg_encode(plasma(f, kPlasmaFrames, 128), 85)});
  }
  return out;
}

// Adds a clip for `path` (or a numbered sequence) to `o` and returns its index.
uint32_t clip(lw::LwoObjectDesc& o, const std::string& path) {
  o.clips.push_back(lw::still_clip(path));
  return uint32_t(o.clips.size());
}

uint32_t sequence(lw::LwoObjectDesc& o, const std::string& prefix, const std::string& suffix,
                  int digits, int frames) {
  o.clips.push_back(lw::sequence_clip(prefix, suffix, digits, frames));
  return uint32_t(o.clips.size());
}

lw::LwoLayerDesc layer(const char* channel, uint32_t image, uint16_t opacity_type = kNormal,
                       float opacity = 1) {
  // Reflection and caustics layers take their coordinates from the view and the light.
  const std::string c = channel;
  const bool projected = c == "REFL" || c == "SPEC";
  lw::LwoLayerDesc l = lw::image_layer(channel, image, projected ? "" : "Texture");
  if (projected) l.projection = c == "REFL" ? 2 : 0;  // spherical, planar
  l.opacity_type = opacity_type;
  l.opacity = opacity;
  return l;
}

lw::LwoSurfaceDesc& surface(lw::LwoObjectDesc& o, const std::string& name) {
  o.tags = {name};
  o.surfaces[0].name = name;
  return o.surfaces[0];
}

std::vector<data::PackEntry> objects() {
  std::vector<data::PackEntry> out;
  auto add = [&out](const char* path, const lw::LwoObjectDesc& o) {
    out.push_back({path, lw::lwo_object_bytes(o)});
  };

  // Tiles with a normal map, parallax height and a specular map, and caustics on top. A bump
  // mapped surface passes each light in a texture coordinate after its layers: five layers leave
  // room for the three lights of each scene.
  lw::LwoObjectDesc floor = floor_grid(24, 24, 6);
  {
    lw::LwoSurfaceDesc& s = surface(floor, "Floor");
    s.color = {1, 1, 1};
    s.specularity = 0.6f;
    s.glossiness = 0.5f;
    s.layers = {
        layer("COLR", clip(floor, "Demo/Tiles.jpg")),
        layer("BUMP", clip(floor, "Demo/TilesNormal.png")),
        layer("DIFF", clip(floor, "Demo/TilesHeight.tga")),
        layer("GLOS", clip(floor, "Demo/TilesSpec.bmp")),
        layer("SPEC", sequence(floor, "Demo/Caustics", ".png", 3, kCausticsFrames), kAdditive,
              0.6f),
    };
  }
  add("Demo/Floor.lwo", floor);

  lw::LwoObjectDesc col = column(0.35f, 3.2f, 24);
  {
    lw::LwoSurfaceDesc& s = surface(col, "Marble");
    s.specularity = 0.5f;
    s.glossiness = 0.6f;
    s.layers = {layer("COLR", clip(col, "Demo/Marble.bmp"))};
  }
  add("Demo/Column.lwo", col);

  lw::LwoObjectDesc knot = torus_knot(1.1f, 0.22f, 160, 16);
  {
    lw::LwoSurfaceDesc& s = surface(knot, "Chrome");
    s.color = {0.95f, 0.8f, 0.55f};
    s.specularity = 1;
    s.glossiness = 0.9f;
    s.layers = {layer("REFL", clip(knot, "Demo/Env1.png"), kMultiply)};
  }
  add("Demo/Knot.lwo", knot);

  lw::LwoObjectDesc glass = sphere(0.55f, 32, 16);
  {
    lw::LwoSurfaceDesc& s = surface(glass, "Glass");
    s.color = {0.7f, 0.9f, 1};
    s.specularity = 0.9f;
    s.glossiness = 0.8f;
    s.transparency = 0.5f;
    s.layers = {
        layer("TRAN", clip(glass, "Demo/Glass.tga")),
        layer("REFL", clip(glass, "Demo/Env1.png"), kAdditive),
        layer("TRNL", clip(glass, "Demo/Sparkles.png"), kAdditive),
    };
  }
  add("Demo/Glass.lwo", glass);

  lw::LwoObjectDesc orb = sphere(0.4f, 24, 12);
  {
    lw::LwoSurfaceDesc& s = surface(orb, "Glow");
    s.color = {1, 0.55f, 0.15f};
    s.specularity = 0.3f;
    // Solid, so that the glow pass (which runs before the first blending object) sees its mask.
    s.glow = 0.35f;
    s.layers = {
        layer("LUMI", clip(orb, "Demo/GlowMask.png")),
    };
  }
  add("Demo/Orb.lwo", orb);

  lw::LwoObjectDesc snake = serpent(kSerpentLength, 0.32f, kSerpentBones);
  {
    lw::LwoSurfaceDesc& s = surface(snake, "Scales");
    s.specularity = 0.7f;
    s.glossiness = 0.6f;
    s.layers = {
        layer("COLR", clip(snake, "Demo/Scales.png")),
        layer("RIND", clip(snake, "Demo/TilesGloss.bmp")),
    };
  }
  add("Demo/Serpent.lwo", snake);

  lw::LwoObjectDesc screen = panel(3, 2);
  {
    lw::LwoSurfaceDesc& s = surface(screen, "Screen");
    s.color = {1, 1, 1};
    s.glow = 0.05f;
    s.layers = {
        layer("COLR", sequence(screen, "Demo/Plasma", ".jpg", 2, kPlasmaFrames)),
        layer("LUMI", clip(screen, "Demo/GlowMask.png")),
    };
  }
  add("Demo/Screen.lwo", screen);

  // The login's terminal: a dark glass panel the typed text glows on.
  lw::LwoObjectDesc terminal = panel(3, 2);
  {
    lw::LwoSurfaceDesc& s = surface(terminal, "Terminal");
    s.color = {0.05f, 0.09f, 0.07f};
    s.specularity = 0.4f;
    s.glossiness = 0.7f;
  }
  add("Demo/Terminal.lwo", terminal);

  lw::LwoObjectDesc box = cube(0.5f);
  {
    lw::LwoSurfaceDesc& s = surface(box, "Box");
    s.color = {0.3f, 0.8f, 1};
    s.specularity = 0.8f;
    s.layers = {
        layer("COLR", clip(box, "Demo/Tiles.jpg"), kMultiply),
        layer("COLR", clip(box, "Demo/Glass.tga"), kAlpha, 0.7f),
        layer("COLR", clip(box, "Demo/Sparkles.png"), kDifference, 0.5f),
    };
  }
  add("Demo/Cube.lwo", box);
  return out;
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::vector<data::PackEntry> sample_asset_entries() {
  std::vector<data::PackEntry> out = pictures();
  for (data::PackEntry& e : objects()) out.push_back(std::move(e));
  return out;
}

std::vector<data::PackEntry> sample_entries() {
  std::vector<data::PackEntry> out = sample_scene_entries();
  for (data::PackEntry& e : sample_asset_entries()) out.push_back(std::move(e));
  return out;
}

void sample_write(const std::filesystem::path& dir) {
  // Everything is made before the first file is written: a demo.dat without its music, or
  // beside an older one, would play out of step.
  require_lame();
  const std::vector<uint8_t> music = mp3_encode(wav_bytes(soundtrack_samples(sample_length_ms())));
  const std::vector<uint8_t> archive = data::archive_pack(sample_entries(), true);
  std::filesystem::create_directories(dir);
  write_file(dir / "demo.dat", archive);
  write_file(dir / "demo.mp3", music);
}

}  // namespace zarvo::tools::sample
