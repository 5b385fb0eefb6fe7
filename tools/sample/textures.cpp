// The sample demo's procedural pictures.
#include "tools/sample/textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace zarvo::tools::sample {

namespace {

constexpr float kPi = 3.14159265f;

struct Rgb {
  float r, g, b;
};

uint8_t to_byte(float v) {
  return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

float mix(float a, float b, float t) {
  return a + (b - a) * t;
}

Rgb mix(Rgb a, Rgb b, float t) {
  return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}

// Integer hash to [0, 1): the same on every machine, unlike std::rand.
float hash(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

// Value noise on a lattice of `period` cells, tileable over that period.
float noise(float x, float y, int period, int seed) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) {
    return hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  return mix(mix(at(x0, y0), at(x0 + 1, y0), sx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx), sy);
}

// Four octaves of tileable noise over the unit square, in [0, 1].
float fractal(float u, float v, int base, int seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < 4; ++o) {
    const int period = base << o;
    sum += weight * noise(u * float(period), v * float(period), period, seed + o);
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

// Calls `paint(u, v)` for every pixel centre; `paint` gives RGBA.
Picture paint(int size, int channels, const std::function<void(float, float, float*)>& colour) {
  Picture p{size, size, channels, std::vector<uint8_t>(size_t(size) * size_t(size) * channels)};
  float c[4];
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      c[3] = 1;
      colour((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size), c);
      uint8_t* px = &p.pixels[(size_t(y) * size_t(size) + size_t(x)) * size_t(channels)];
      for (int i = 0; i < channels; ++i) px[i] = to_byte(c[i]);
    }
  }
  return p;
}

Picture paint_rgb(int size, const std::function<Rgb(float, float)>& colour) {
  return paint(size, 3, [&](float u, float v, float* c) {
    const Rgb rgb = colour(u, v);
    c[0] = rgb.r;
    c[1] = rgb.g;
    c[2] = rgb.b;
  });
}

// Tile height: 1 on a tile's face, falling to 0 in the grout, with a little wear.
float tile_height(float u, float v) {
  const float fu = u * 4 - std::floor(u * 4), fv = v * 4 - std::floor(v * 4);
  const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
  const float bevel = std::clamp((edge - 0.02f) / 0.06f, 0.0f, 1.0f);
  return bevel * (0.85f + 0.15f * fractal(u, v, 8, 11));
}

// A 5 x 7 block font for the title cards: the letters they use, rows top first.
struct Glyph {
  char letter;
  const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    // The letters of the clips' titles and credits.
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
};

bool glyph_cell(char letter, int column, int row) {
  for (const Glyph& g : kGlyphs) {
    if (g.letter == letter) return g.rows[row][column] == '#';
  }
  return false;  // a space, or a letter the font lacks
}

// A line of block letters: cells of `cell` (in picture units) from the top-left corner (x, y),
// letters five cells wide with one cell between them.
struct TextLine {
  const char* text;
  float x, y, cell;

  float width() const { return (6.0f * float(std::strlen(text)) - 1) * cell; }

  // Distance from (u, v) to the nearest lit cell, 0 inside one; looked for within `reach` cells.
  float distance(float u, float v, int reach) const {
    const int cu = int(std::floor((u - x) / cell)), cv = int(std::floor((v - y) / cell));
    const int length = int(std::strlen(text));
    float best = 1e9f;
    for (int j = cv - reach; j <= cv + reach; ++j) {
      if (j < 0 || j >= 7) continue;
      for (int i = cu - reach; i <= cu + reach; ++i) {
        if (i < 0 || i >= 6 * length || i % 6 == 5 || !glyph_cell(text[i / 6], i % 6, j)) continue;
        const float left = x + float(i) * cell, top = y + float(j) * cell;
        const float du = std::max({left - u, 0.0f, u - left - cell});
        const float dv = std::max({top - v, 0.0f, v - top - cell});
        best = std::min(best, std::sqrt(du * du + dv * dv));
      }
    }
    return best;
  }
};

TextLine centred(const char* text, float y, float cell) {
  TextLine line{text, 0, y, cell};
  line.x = (1 - line.width()) / 2;
  return line;
}

// Letters over `c`: a soft halo of `halo` around them, anti-aliased over one pixel of `size`.
Rgb lettering(Rgb c, const TextLine& line, float u, float v, int size, Rgb ink, Rgb halo,
              float halo_width) {
  const float d = line.distance(u, v, 3);
  const float glow = std::exp(-d / halo_width) * 0.8f;
  c = mix(c, halo, std::min(1.0f, glow));
  return mix(c, ink, std::clamp(1 - d * float(size), 0.0f, 1.0f));
}

}  // namespace

Picture tiles(TileMap map, int size) {
  switch (map) {
    case TileMap::kColor:
      return paint_rgb(size, [](float u, float v) {
        const int tile = int(u * 4) + 4 * int(v * 4);
        const float shade = 0.75f + 0.25f * hash(tile, 0, 3);
        const float grain = fractal(u, v, 16, 5);
        const Rgb stone = mix(Rgb{0.55f, 0.5f, 0.45f}, Rgb{0.75f, 0.68f, 0.58f}, grain);
        const Rgb face = {stone.r * shade, stone.g * shade, stone.b * shade};
        return mix(Rgb{0.15f, 0.13f, 0.12f}, face, tile_height(u, v));
      });
    case TileMap::kNormal:
      return paint_rgb(size, [size](float u, float v) {
        const float d = 1.0f / float(size);
        const float dx = (tile_height(u + d, v) - tile_height(u - d, v)) * 2.0f;
        const float dy = (tile_height(u, v + d) - tile_height(u, v - d)) * 2.0f;
        const float len = std::sqrt(dx * dx + dy * dy + 1);
        return Rgb{0.5f - 0.5f * dx / len, 0.5f - 0.5f * dy / len, 0.5f + 0.5f / len};
      });
    case TileMap::kHeight:
      return paint_rgb(size, [](float u, float v) {
        const float h = tile_height(u, v);
        return Rgb{h, h, h};
      });
    case TileMap::kSpecular:
      return paint_rgb(size, [](float u, float v) {
        // Worn, polished faces shine; the grout does not.
        const float s = tile_height(u, v) * (0.4f + 0.6f * fractal(u, v, 4, 21));
        return Rgb{s, s, s};
      });
    case TileMap::kGloss:
      return paint_rgb(size, [](float u, float v) {
        const float g = 0.3f + 0.7f * fractal(u, v, 8, 31);
        return Rgb{g, g, g};
      });
  }
  return {};
}

Picture marble(int size) {
  return paint_rgb(size, [](float u, float v) {
    const float vein = std::sin((u * 6 + fractal(u, v, 4, 41) * 5) * kPi);
    const float t = std::pow(std::fabs(vein), 0.3f);
    return mix(Rgb{0.35f, 0.3f, 0.4f}, Rgb{0.92f, 0.9f, 0.86f}, t);
  });
}

Picture environment(int size) {
  return paint_rgb(size, [](float u, float v) {
    // v: 0 top; the horizon in the middle of the picture.
    const float up = 1 - 2 * v;
    Rgb c = up > 0 ? mix(Rgb{0.95f, 0.7f, 0.45f}, Rgb{0.2f, 0.35f, 0.8f}, std::sqrt(up))
                   : mix(Rgb{0.25f, 0.3f, 0.35f}, Rgb{0.02f, 0.05f, 0.1f}, std::sqrt(-up));
    const float du = u - 0.3f, dv = v - 0.3f;
    const float sun = std::exp(-(du * du + dv * dv) * 150);
    c = {c.r + sun, c.g + sun * 0.9f, c.b + sun * 0.7f};
    return c;
  });
}

Picture glass(int size) {
  return paint(size, 4, [](float u, float v, float* c) {
    const float du = u - 0.5f, dv = v - 0.5f;
    const float ring = 0.5f + 0.5f * std::cos(std::sqrt(du * du + dv * dv) * 40);
    const float frost = fractal(u, v, 8, 51);
    c[0] = 0.6f + 0.3f * frost;
    c[1] = 0.85f + 0.15f * frost;
    c[2] = 1.0f;
    c[3] = 0.25f + 0.5f * ring * frost;
  });
}

Picture glow_mask(int size) {
  return paint_rgb(size, [](float u, float v) {
    const float a = std::atan2(v - 0.5f, u - 0.5f);
    const float rays = std::pow(0.5f + 0.5f * std::cos(a * 8), 4.0f);
    const float band = 0.5f + 0.5f * std::sin(v * kPi * 6);
    // Faint: the glow pass spreads the mask over a dozen pixels and adds it back as light.
    const float g = 0.4f * std::clamp(rays * 0.7f + band * 0.5f, 0.0f, 1.0f);
    return Rgb{g, g * 0.8f, g * 0.5f};
  });
}

Picture sparkles(int size) {
  return paint_rgb(size, [](float u, float v) {
    const int cells = 8;
    const int cx = int(u * cells), cy = int(v * cells);
    const float px = (float(cx) + 0.2f + 0.6f * hash(cx, cy, 61)) / cells;
    const float py = (float(cy) + 0.2f + 0.6f * hash(cx, cy, 62)) / cells;
    const float d2 = ((u - px) * (u - px) + (v - py) * (v - py)) * float(cells * cells);
    const float s = std::exp(-d2 * 30);
    return Rgb{s * 0.6f, s * 0.9f, s};
  });
}

Picture scales(int size) {
  return paint_rgb(size, [](float u, float v) {
    const float su = u * 16, sv = v * 8;
    const float row = std::floor(sv);
    const float fu = su + (int(row) % 2 == 0 ? 0.0f : 0.5f);
    const float dx = fu - std::floor(fu) - 0.5f, dy = sv - row;
    const float scale = std::clamp(1 - std::sqrt(dx * dx * 4 + dy * dy), 0.0f, 1.0f);
    const float stripe = 0.5f + 0.5f * std::sin(u * kPi * 4);
    const Rgb base = mix(Rgb{0.1f, 0.45f, 0.4f}, Rgb{0.9f, 0.55f, 0.1f}, stripe);
    const float shade = 0.35f + 0.65f * scale;
    return Rgb{base.r * shade, base.g * shade, base.b * shade};
  });
}

Picture caustics(int frame, int frames, int size) {
  const float phase = 2 * kPi * float(frame) / float(frames);
  return paint_rgb(size, [phase](float u, float v) {
    // Crossing waves folded by a sharp power: bright, thin, moving lines. Whole periods over
    // the picture keep it tileable.
    float sum = 0;
    const int k[3][2] = {{3, 1}, {-1, 4}, {2, -3}};
    for (int i = 0; i < 3; ++i) {
      const float w = 2 * kPi * (float(k[i][0]) * u + float(k[i][1]) * v);
      sum += std::sin(w + phase * float(i + 1) + std::sin(2 * kPi * (u + v) * 2 + phase) * 0.8f);
    }
    const float c = std::pow(1 - std::fabs(sum) / 3, 6.0f);
    return Rgb{c * 0.7f, c * 0.95f, c};
  });
}

Picture plasma(int frame, int frames, int size) {
  const float phase = 2 * kPi * float(frame) / float(frames);
  return paint_rgb(size, [phase](float u, float v) {
    const float a =
        std::sin(u * 10 + phase) + std::sin(v * 8 - phase) + std::sin((u + v) * 6 + phase * 2) +
        std::sin(std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 18 - phase);
    const float t = a * 0.25f * kPi;
    return Rgb{0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::sin(t + 2.1f),
               0.5f + 0.5f * std::sin(t + 4.2f)};
  });
}

Picture title_card(int size) {
  const TextLine title = centred("ZARVO", 0.16f, 0.024f);
  const TextLine subtitle = centred("SAMPLE DEMO", 0.42f, 0.008f);
  constexpr float kHorizon = 0.56f;
  return paint_rgb(size, [&](float u, float v) {
    // v: 0 at the top; the picture shows v up to 0.75.
    auto sky = [](float v) {
      const float t = std::clamp(v / kHorizon, 0.0f, 1.0f);
      return t < 0.6f ? mix(Rgb{0.04f, 0.03f, 0.16f}, Rgb{0.45f, 0.12f, 0.42f}, t / 0.6f)
                      : mix(Rgb{0.45f, 0.12f, 0.42f}, Rgb{0.95f, 0.5f, 0.25f}, (t - 0.6f) / 0.4f);
    };
    // A striped sun sitting on the horizon, cut by bands that widen towards the bottom.
    auto sun = [&](float u, float v, Rgb under) {
      const float du = u - 0.5f, dv = v - 0.47f;
      const float r = std::sqrt(du * du + dv * dv);
      const float edge = std::clamp((0.2f - r) * float(size), 0.0f, 1.0f);
      const float below = std::max(0.0f, v - 0.44f);
      const float band = std::fmod(below * 45, 1.0f) < below * 9 ? 0.0f : 1.0f;
      const Rgb disc =
          mix(Rgb{1, 0.9f, 0.35f}, Rgb{1, 0.3f, 0.45f}, std::clamp((v - 0.27f) / 0.3f, 0.0f, 1.0f));
      return mix(under, disc, edge * band);
    };
    Rgb c;
    if (v < kHorizon) {
      c = sun(u, v, sky(v));
      const float stars = hash(int(u * 300), int(v * 300), 7) > 0.996f ? (1 - v / kHorizon) : 0;
      c = {c.r + stars, c.g + stars, c.b + stars};
    } else {
      // Water: the sky and the sun mirrored, broken by ripples, darker with depth.
      const float depth = (v - kHorizon) / (1 - kHorizon);
      const float wobble = 0.012f * std::sin(v * 260) * depth;
      const float mv = 2 * kHorizon - v;
      const Rgb mirrored = sun(u + wobble, mv, sky(mv));
      c = mix(mirrored, Rgb{0.02f, 0.02f, 0.08f}, std::min(1.0f, 0.35f + depth * 1.5f));
    }
    c = lettering(c, title, u, v, size, Rgb{0.95f, 0.97f, 1}, Rgb{0.3f, 0.8f, 1}, 0.012f);
    return lettering(c, subtitle, u, v, size, Rgb{1, 0.85f, 0.6f}, Rgb{1, 0.4f, 0.3f}, 0.004f);
  });
}

Picture end_card(int size) {
  const TextLine words = centred("THE END", 0.2f, 0.02f);
  constexpr float kGround = 0.6f;
  return paint_rgb(size, [&](float u, float v) {
    const float t = std::clamp(v / kGround, 0.0f, 1.0f);
    Rgb c = mix(Rgb{0.05f, 0.0f, 0.02f}, Rgb{0.6f, 0.08f, 0.04f}, t * t);
    // A huge red sun half sunk behind the hills.
    const float du = u - 0.5f, dv = v - 0.62f;
    const float r = std::sqrt(du * du + dv * dv);
    c = mix(c, Rgb{1, 0.35f, 0.12f}, std::clamp((0.26f - r) * float(size), 0.0f, 1.0f));
    c = mix(c, Rgb{1, 0.5f, 0.2f}, 0.5f * std::exp(-std::max(0.0f, r - 0.26f) * 18));
    // Black hills with a ragged edge.
    const float hills = kGround - 0.03f * std::sin(u * 9) - 0.02f * std::sin(u * 23 + 1) -
                        0.02f * fractal(u, 0.5f, 8, 61);
    c = mix(c, Rgb{0.01f, 0.0f, 0.0f}, std::clamp((v - hills) * float(size), 0.0f, 1.0f));
    return lettering(c, words, u, v, size, Rgb{1, 0.92f, 0.8f}, Rgb{1, 0.25f, 0.05f}, 0.01f);
  });
}

// ---- The clip pictures: lettering and an emblem, each with a grey mask that is its opacity ----

namespace {

// A `width` x `height` picture; `colour` gets (u, v) in units of the width (v from 0 at the top to
// height / width), so that letters keep their shape on a wide picture.
Picture paint_wide(int width, int height, int channels,
                   const std::function<void(float, float, float*)>& colour) {
  Picture p{width, height, channels,
            std::vector<uint8_t>(size_t(width) * size_t(height) * size_t(channels))};
  float c[4];
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      c[3] = 1;
      colour((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(width), c);
      uint8_t* px = &p.pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
      for (int i = 0; i < channels; ++i) px[i] = to_byte(c[i]);
    }
  }
  return p;
}

// One line of a clip's lettering, centred, its ink running from `top` to `bottom` down the
// letters, in a halo of `halo`.
struct ClipLine {
  TextLine line;
  Rgb top, bottom, halo;
  float halo_width;
};

// The lines' colours (ink in the letters, the halo's colour around them, fading to black), or,
// for the mask, their opacity: 1 in the letters, the halo's glow around them, 0 elsewhere.
Picture lettering_clip(const std::vector<ClipLine>& lines, int width, int height, bool mask) {
  return paint_wide(width, height, mask ? 1 : 3, [&](float u, float v, float* c) {
    float opacity = 0;
    Rgb colour{0, 0, 0};
    for (const ClipLine& l : lines) {
      const float d = l.line.distance(u, v, 4);
      const float ink = std::clamp(1 - d * float(width), 0.0f, 1.0f);
      const float glow = 0.75f * std::exp(-d / l.halo_width);
      const float a = std::max(ink, glow);
      if (a <= opacity) continue;
      opacity = a;
      const float down = std::clamp((v - l.line.y) / (7 * l.line.cell), 0.0f, 1.0f);
      colour = mix(l.halo, mix(l.top, l.bottom, down), ink);
    }
    if (mask) {
      c[0] = opacity;
    } else {
      c[0] = colour.r;
      c[1] = colour.g;
      c[2] = colour.b;
    }
  });
}

TextLine clip_line(const char* text, float y, float cell) {
  return centred(text, y, cell);
}

}  // namespace

Picture clip_title(bool mask) {
  // Two bands of 512 x 128: the name, and what it is.
  return lettering_clip({{clip_line("ZARVO", 0.045f, 0.024f),
                          {1, 0.97f, 0.85f},
                          {1, 0.55f, 0.25f},
                          {0.9f, 0.3f, 0.5f},
                          0.02f},
                         {clip_line("IN REAL TIME", 0.33f, 0.0105f),
                          {0.85f, 0.95f, 1},
                          {0.45f, 0.7f, 1},
                          {0.2f, 0.3f, 0.8f},
                          0.01f}},
                        512, 256, mask);
}

Picture clip_credits(bool mask) {
  // Four bands of 512 x 64, one line each.
  const char* lines[] = {"A ZARVO DEMO", "MUSIC AND PICTURES", "MADE BY CODE",
                         "THANKS FOR WATCHING"};
  std::vector<ClipLine> out;
  for (int i = 0; i < 4; ++i) {
    out.push_back({clip_line(lines[i], 0.125f * float(i) + 0.034f, 0.008f),
                   {1, 1, 1},
                   {1, 0.8f, 0.55f},
                   {0.8f, 0.35f, 0.15f},
                   0.008f});
  }
  return lettering_clip(out, 512, 256, mask);
}

Picture clip_electro(bool mask) {
  // 512 x 128: the word with a thin rail above and below it, which the bolt runs between.
  const TextLine word = clip_line("ELECTRO", 0.06f, 0.017f);
  return paint_wide(512, 128, mask ? 1 : 3, [&](float u, float v, float* c) {
    const float d = word.distance(u, v, 4);
    const float ink = std::clamp(1 - d * 512, 0.0f, 1.0f);
    const float glow = 0.8f * std::exp(-d / 0.012f);
    const float rail = std::max(std::exp(-std::pow((v - 0.035f) * 600, 2.0f)),
                                std::exp(-std::pow((v - 0.215f) * 600, 2.0f))) *
                       std::clamp((0.48f - std::fabs(u - 0.5f)) * 40, 0.0f, 1.0f);
    if (mask) {
      c[0] = std::max({ink, glow, rail * 0.9f});
      return;
    }
    const float down = std::clamp((v - 0.06f) / (7 * 0.017f), 0.0f, 1.0f);
    Rgb colour = mix(Rgb{0.1f, 0.3f, 0.9f}, mix(Rgb{0.85f, 1, 1}, Rgb{0.3f, 0.75f, 1}, down), ink);
    colour = mix(colour, Rgb{0.6f, 0.9f, 1}, rail);
    c[0] = colour.r;
    c[1] = colour.g;
    c[2] = colour.b;
  });
}

Picture clip_logo(bool mask, int size) {
  // A gold ring around a dark disc holding a bright Z, in a soft glow.
  const TextLine z = centred("Z", 0.29f, 0.06f);
  return paint(size, mask ? 1 : 3, [&](float u, float v, float* c) {
    const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    const float px = 1.0f / float(size);
    const float disc = std::clamp((0.4f - r) / px, 0.0f, 1.0f);
    const float ring = disc * std::clamp((r - 0.33f) / px, 0.0f, 1.0f);
    const float letter = std::clamp(1 - z.distance(u, v, 2) / px, 0.0f, 1.0f) * disc;
    if (mask) {
      const float glow = 0.6f * std::exp(-std::max(0.0f, r - 0.4f) / 0.03f);
      c[0] = std::max({disc * 0.9f, ring, letter, glow});
      return;
    }
    const float a = std::atan2(v - 0.5f, u - 0.5f);
    const Rgb gold = mix(Rgb{0.7f, 0.45f, 0.1f}, Rgb{1, 0.9f, 0.5f}, 0.5f + 0.5f * std::sin(a * 3));
    Rgb colour =
        mix(Rgb{0.05f, 0.06f, 0.2f}, Rgb{0.15f, 0.2f, 0.5f}, std::clamp(1 - r / 0.33f, 0.0f, 1.0f));
    colour = mix(colour, gold, ring);
    colour = mix(colour, Rgb{0.9f, 0.95f, 1}, letter);
    if (disc == 0) colour = Rgb{1, 0.8f, 0.4f};  // the glow around it
    c[0] = colour.r;
    c[1] = colour.g;
    c[2] = colour.b;
  });
}

Picture clip_band() {
  // Dark violet, lighter towards its middle line: laid under the credits, half transparent.
  return paint_wide(64, 16, 3, [](float, float v, float* c) {
    const float t = 1 - std::fabs(v * 4 - 0.5f) * 2;
    c[0] = 0.05f + 0.08f * t;
    c[1] = 0.02f + 0.03f * t;
    c[2] = 0.1f + 0.12f * t;
  });
}

}  // namespace zarvo::tools::sample
