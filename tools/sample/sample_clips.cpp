// The sample demo's clips.
#include "tools/sample/sample_clips.h"

#include <cstdio>

#include "content/image_writer.h"
#include "tools/lightwave/envelope_writer.h"
#include "tools/sample/image_encoders.h"
#include "tools/sample/scene_kit.h"
#include "tools/sample/segments.h"
#include "tools/sample/textures.h"

namespace zarvo::tools::sample {

namespace {

std::vector<uint8_t> png(const Picture& p) {
  return content::png_encode(p.pixels.data(), p.width, p.height, p.channels);
}

// Straight lines through (seconds, value) points, the last value held.
lw::EnvelopeBlock linear(std::initializer_list<std::pair<float, float>> points) {
  lw::EnvelopeBlock e;
  // The pairs give time first but a key takes its value first, so the two swap here: {0.9f, 1}
  // becomes value 1 at 0.9 seconds.
  for (const auto& [t, v] : points) e.keys.push_back({v, t, kShapeLinear, {}});
  return e;
}

// The same through smooth (TCB) keys: eased moves.
lw::EnvelopeBlock smooth(std::initializer_list<std::pair<float, float>> points) {
  lw::EnvelopeBlock e;
  for (const auto& [t, v] : points) e.keys.push_back({v, t, kShapeTcb, {}});
  return e;
}

// One curve under its two names: `alias` is what the play lines write, `path` is the archive entry
// that holds the curve. The script's load lines and the archive entries both come from
// clip_envelopes(), so the two cannot drift apart.
struct ClipEnvelope {
  const char* alias;
  const char* path;
  lw::EnvelopeBlock block;
};

// Times in seconds from each clip's start.
std::vector<ClipEnvelope> clip_envelopes() {
  // The last key of each curve sits at the length of the clip that uses it: the title runs from
  // 2300 to 7600 ms, so its curves end at 5.3, and a credit line lasts 1900 ms, so its curves end
  // at 1.9. Changing a clip's start or end in sample_clip_script() means moving these keys too, or
  // a fade is cut short or finishes early.
  return {
      {"title_fade", "Demo/Clip_title_fade.env", linear({{0, 0}, {0.9f, 1}, {4.3f, 1}, {5.3f, 0}})},
      {"title_rise", "Demo/Clip_title_rise.env", linear({{0, -0.03f}, {5.3f, 0.02f}})},
      {"title_grow", "Demo/Clip_title_grow.env", smooth({{0, 0.9f}, {5.3f, 1.02f}})},
      {"subtitle_slide", "Demo/Clip_subtitle_slide.env",
       linear({{0, -0.7f}, {0.5f, -0.16f}, {0.8f, -0.04f}, {1.1f, 0}})},
      {"subtitle_fade", "Demo/Clip_subtitle_fade.env",
       linear({{0, 0}, {0.6f, 1}, {3.6f, 1}, {4.6f, 0}})},
      {"logo_pop", "Demo/Clip_logo_pop.env",
       smooth({{0, 0}, {0.35f, 1.18f}, {0.7f, 1}, {3.5f, 1}})},
      {"logo_fade", "Demo/Clip_logo_fade.env", linear({{0, 1}, {3.0f, 1}, {3.5f, 0}})},
      {"electro_fade", "Demo/Clip_electro_fade.env",
       linear({{0, 0}, {0.5f, 1}, {6.3f, 1}, {7.0f, 0}})},
      {"electro_sway", "Demo/Clip_electro_sway.env",
       smooth({{0, 0.015f}, {1.75f, -0.015f}, {3.5f, 0.015f}, {5.25f, -0.015f}, {7, 0.015f}})},
      {"band_fade", "Demo/Clip_band_fade.env",
       linear({{0, 0}, {0.8f, 0.6f}, {6.7f, 0.6f}, {7.5f, 0}})},
      {"line_fade", "Demo/Clip_line_fade.env", linear({{0, 0}, {0.35f, 1}, {1.5f, 1}, {1.9f, 0}})},
      {"line_rise", "Demo/Clip_line_rise.env", linear({{0, -0.02f}, {1.9f, 0.02f}})},
  };
}

// Minutes, seconds and milliseconds as plain numbers without leading zeros: 24300 gives "0:24:300"
// and 3000 gives "0:3:0". The last field is therefore a count of milliseconds, not a decimal
// fraction.
std::string time_text(int32_t ms) {
  return std::to_string(ms / 60000) + ":" + std::to_string(ms / 1000 % 60) + ":" +
         std::to_string(ms % 1000);
}

std::string number(float v) {
  return lw::format_float(v);
}

// One "play clip" line.
struct ClipLine {
  const char* picture;
  const char* mask;
  int32_t start, end;
  // Left, bottom, width and height as fractions of the frame, with y growing upwards: the title's
  // name at 0.56 stands above its subtitle at 0.42.
  float rect[4];
  // First corner (u, v), then the opposite one. The title picture serves two clips this way: v
  // from 1 to 0.5 for the name, from 0.5 to 0 for the line beneath.
  float uv[4];
  const char* envelopes[4];  // offset x, offset y, alpha, scale
  const char* style;
};

// Fields are told apart only by their place in the line, so an unused mask, envelope or style is
// written as the word "null"; an empty string would leave a gap and shift what follows.
std::string play(const ClipLine& c) {
  std::string s = std::string("play clip ") + c.picture + " " + c.mask + " from " +
                  time_text(c.start) + " to " + time_text(c.end);
  for (float v : c.rect) s += " " + number(v);
  for (float v : c.uv) s += " " + number(v);
  for (const char* e : c.envelopes) s += std::string(" ") + e;
  return s + " " + c.style + "\n";
}

}  // namespace

std::string sample_clip_script() {
  std::string s = "# The clips of the sample demo, by global time.\nbegin\n";
  // These paths are spelled out again in sample_clip_entries(), and the aliases again in the play
  // lines below; a rename has to be made in each place.
  const char* textures[][2] = {
      {"Demo/Clip_title.png", "title"},
      {"Demo/Clip_title_mask.png", "title_mask"},
      {"Demo/Clip_logo.tga", "logo"},
      {"Demo/Clip_logo_mask.png", "logo_mask"},
      {"Demo/Clip_electro.png", "electro"},
      {"Demo/Clip_electro_mask.png", "electro_mask"},
      {"Demo/Clip_band.bmp", "band"},
      {"Demo/Clip_credits.png", "credits"},
      {"Demo/Clip_credits_mask.png", "credits_mask"},
  };
  for (const auto& t : textures) s += std::string("load texture ") + t[0] + " " + t[1] + "\n";
  for (const ClipEnvelope& e : clip_envelopes()) {
    s += std::string("load envelope ") + e.path + " " + e.alias + "\n";
  }
  // A picture of w x h pixels shown w_frame wide keeps its shape at h_frame = w_frame x 4/3 x h/w.
  std::vector<ClipLine> clips = {
      // The title over the temple's first shots: the name rising and growing, what it is sliding
      // in beneath it.
      {"title",
       "title_mask",
       2300,
       7600,
       {0.18f, 0.56f, 0.64f, 0.64f / 3},
       {0, 1, 1, 0.5f},
       {"null", "title_rise", "title_fade", "title_grow"},
       "null"},
      {"title",
       "title_mask",
       3000,
       7600,
       {0.25f, 0.42f, 0.5f, 0.5f / 3},
       {0, 0.5f, 1, 0},
       {"subtitle_slide", "null", "subtitle_fade", "null"},
       "null"},
      // The emblem pops up in the corner over the orbs.
      {"logo",
       "logo_mask",
       24300,
       27800,
       {0.8f, 0.06f, 0.16f, 0.16f * 4 / 3},
       {0, 1, 1, 0},
       {"null", "null", "logo_fade", "logo_pop"},
       "null"},
      // The electro banner over the screens and the terminal.
      {"electro",
       "electro_mask",
       32500,
       39500,
       {0.15f, 0.7f, 0.7f, 0.7f / 3},
       {0, 1, 1, 0},
       {"null", "electro_sway", "electro_fade", "null"},
       "electro"},
  };
  // The credits, timed back from the end card: a dark band, and over it one line after another.
  const int32_t end_card = sample_length_ms() - kEndCardMs;
  // The band covers heights 0.06 to 0.26, and the credit lines, 0.12 high from 0.1, lie within it.
  clips.push_back({"band",
                   "null",
                   end_card - 7500,
                   end_card,
                   {0, 0.06f, 1, 0.2f},
                   {0, 1, 1, 0},
                   {"null", "null", "band_fade", "null"},
                   "null"});
  // Starts are 1700 ms apart and each line lasts 1900, so neighbours overlap by 200 ms while one
  // fades out and the next fades in. The fourth starts 1900 ms before the end card and ends
  // exactly on it, since 7000 = 3 * 1700 + 1900; another line or a new spacing needs a new lead
  // time.
  for (int i = 0; i < 4; ++i) {
    const int32_t start = end_card - 7000 + 1700 * i;
    const float top = 1 - 0.25f * float(i);
    clips.push_back({"credits",
                     "credits_mask",
                     start,
                     start + 1900,
                     {0.14f, 0.1f, 0.72f, 0.72f / 6},
                     {0, top, 1, top - 0.25f},
                     {"null", "line_rise", "line_fade", "null"},
                     "null"});
  }
  for (const ClipLine& c : clips) s += play(c);
  return s + "end\n";
}

std::vector<data::PackEntry> sample_clip_entries() {
  std::vector<data::PackEntry> out;
  out.push_back({"Demo/ClipScript.txt", bytes(sample_clip_script())});
  out.push_back({"Demo/Clip_title.png", png(clip_title(false))});
  out.push_back({"Demo/Clip_title_mask.png", png(clip_title(true))});
  // The encoder has to agree with the extension in the path, here and for the BMP band below.
  // Picture and mask are drawn by the same function at the same size, so that they line up.
  out.push_back({"Demo/Clip_logo.tga", tga_encode(clip_logo(false, 256))});
  out.push_back({"Demo/Clip_logo_mask.png", png(clip_logo(true, 256))});
  out.push_back({"Demo/Clip_electro.png", png(clip_electro(false))});
  out.push_back({"Demo/Clip_electro_mask.png", png(clip_electro(true))});
  out.push_back({"Demo/Clip_band.bmp", bmp_encode(clip_band())});
  out.push_back({"Demo/Clip_credits.png", png(clip_credits(false))});
  out.push_back({"Demo/Clip_credits_mask.png", png(clip_credits(true))});
  for (const ClipEnvelope& e : clip_envelopes()) {
    out.push_back({e.path, bytes(lw::envelope_file_text(e.block))});
  }
  return out;
}

}  // namespace zarvo::tools::sample
