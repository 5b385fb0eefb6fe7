// The clip overlay pass on the real driver: clips read from a clip script with real pictures and
// envelopes, drawn over a known background and read back. A clip shows its picture, scaled into
// its rectangle, inside its window and nowhere else; opacity, masks, scale and the electro bolt;
// the state after the pass; and the scene frame drawing the clips at the demo's global time.
#include "render/clip_overlay.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "content/envelope.h"
#include "content/image_writer.h"
#include "content/texture.h"
#include "core/demo_random.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "data/archive.h"
#include "data/clip_script.h"
#include "procedural/noise.h"
#include "render/gl_state.h"
#include "render/scene_frame.h"
#include "support/archive_fixture.h"
#include "support/gl_clean_state.h"
#include "support/gl_context.h"
#include "tools/lightwave/envelope_writer.h"

namespace zarvo::render {
namespace {

namespace names = core::gl_names;
namespace lw = tools::lightwave;

constexpr int kWidth = 160, kHeight = 120;

// A framebuffer object of kWidth x kHeight, bound while it lives.
class Target {
 public:
  Target() {
    colour_ = names::texture();
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    depth_ = names::renderbuffer();
    storage_(GL_RENDERBUFFER, depth_);
    framebuffer_ = names::framebuffer();
    bind_(GL_FRAMEBUFFER, framebuffer_);
    attach_(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    attach_depth_(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  ~Target() {
    bind_(GL_FRAMEBUFFER, 0);
    names::release(names::FRAMEBUFFER, framebuffer_);
    names::release(names::RENDERBUFFER, depth_);
    names::release(names::TEXTURE, colour_);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

 private:
  void storage_(GLenum target, GLuint name) {
    test::gl_entry<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")(target, name);
    test::gl_entry<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")(
        target, GL_DEPTH_COMPONENT24, kWidth, kHeight);
  }
  PFNGLBINDFRAMEBUFFERPROC bind_ = test::gl_entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  PFNGLFRAMEBUFFERTEXTURE2DPROC attach_ =
      test::gl_entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  PFNGLFRAMEBUFFERRENDERBUFFERPROC attach_depth_ =
      test::gl_entry<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
  GLuint colour_ = 0, depth_ = 0, framebuffer_ = 0;
};

using Rgba = std::array<int, 4>;

struct Frame {
  std::vector<uint8_t> rgba;  // rows bottom first
  Rgba at(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * kWidth + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  bool operator==(const Frame& other) const { return rgba == other.rgba; }
};

std::vector<uint8_t> png(int width, int height, int channels, auto&& pixel) {
  std::vector<uint8_t> p;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = pixel(x, y);
      for (int k = 0; k < channels; ++k) p.push_back(uint8_t(c[size_t(k)]));
    }
  }
  return content::png_encode(p.data(), width, height, channels);
}

// Four quadrants of different colours, all fully transparent: a plain clip ignores the alpha.
std::vector<uint8_t> quadrants() {
  return png(16, 16, 4, [](int x, int y) {
    static const Rgba colours[4] = {
        {230, 40, 40, 0}, {40, 220, 60, 0}, {50, 60, 240, 0}, {250, 250, 250, 0}};
    return colours[(y / 8) * 2 + x / 8];
  });
}

// Red 255 on the left half, 0 on the right: the mask.
std::vector<uint8_t> half_mask() {
  return png(16, 16, 3, [](int x, int) { return Rgba{x < 8 ? 255 : 0, 0, 0, 255}; });
}

std::string envelope(float value) {
  return lw::envelope_file_text(lw::constant_envelope(value));
}

class ClipOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::gl_window(), nullptr);
    ctx.width = ctx.client_width = kWidth;
    ctx.height = ctx.client_height = kHeight;
    ctx.hooks.load_clip_texture = [this](content::TextureEntry& entry) {
      content::clip_texture_load(entry, ctx.texture_settings);
    };
    ctx.hooks.load_clip_envelope = content::envelope_load_file;
    ctx.hooks.build_clip_resources = clip_overlay_resources_build;
  }
  void TearDown() override {
    for (content::TextureEntry& t : ctx.clip_textures) {
      for (GLuint& name : t.textures) names::release(names::TEXTURE, name);
      t = content::TextureEntry{};
    }
    for (uint32_t* p : {&ctx.clip_mask_program, &ctx.clip_electro_program, &ctx.clip_program}) {
      names::release(names::PROGRAM, *p);
    }
    names::release(names::TEXTURE, ctx.electro_noise_texture);
    ctx.clip_count = ctx.clip_texture_count = ctx.clip_envelope_count = 0;
    ctx.width = ctx.height = ctx.client_width = ctx.client_height = test::kGlWindowSize;
    ctx.hooks = core::DemoHooks{};
    data::archive_close();
    procedural::noise_reset();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // Reads `clips` (the lines between "begin" and "end") over the pictures and envelopes of the
  // tests: "q" the quadrants, "m" the mask; "half" 0.5, "zero" 0, "right" 0.25.
  void read(const std::string& clips) {
    const std::string script =
        "begin\nload texture q.png q\nload texture m.png m\n"
        "load envelope half.env half\nload envelope zero.env zero\n"
        "load envelope right.env right\n" +
        clips + "\nend\n";
    test::load_archive({test::text_entry(data::kClipScriptPath, script),
                        {"q.png", quadrants()},
                        {"m.png", half_mask()},
                        test::text_entry("half.env", envelope(0.5f)),
                        test::text_entry("zero.env", envelope(0)),
                        test::text_entry("right.env", envelope(0.25f))});
    data::clip_script_read(data::kClipScriptPath, ctx);
  }

  // The background (grey, or `fill`), then the pass at `t`.
  Frame draw(int64_t t, std::array<float, 4> fill = {0.2f, 0.2f, 0.2f, 1}) {
    gl_state_forget();
    gl_state(GLS_CLEAN);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(fill[0], fill[1], fill[2], fill[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clip_overlay_pass(ctx, t);
    Frame f;
    f.rgba.resize(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
  }

  // The texels of clip texture `index`'s first level, rows in memory order.
  std::vector<uint8_t> texels(int index, int* w, int* h) {
    glBindTexture(GL_TEXTURE_2D, ctx.clip_textures[index].textures[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
    std::vector<uint8_t> t(size_t(*w) * size_t(*h) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
  }

  core::DemoContext& ctx = test::gl_demo_context();
  Target target;
};

bool near(const Rgba& a, const Rgba& b, int tolerance) {
  for (size_t c = 0; c < 3; ++c) {
    if (std::abs(a[c] - b[c]) > tolerance) return false;
  }
  return true;
}

TEST_F(ClipOverlayTest, ResourcesAreThreeProgramsTheDriverTakesAndARepeatingNoiseVolume) {
  core::demo_srand(99);
  read("");
  EXPECT_NE(ctx.clip_mask_program, 0u);
  EXPECT_NE(ctx.clip_electro_program, 0u);
  EXPECT_NE(ctx.clip_program, 0u);
  // Made in this order, the programs have increasing names.
  EXPECT_LT(ctx.clip_mask_program, ctx.clip_electro_program);
  EXPECT_LT(ctx.clip_electro_program, ctx.clip_program);
  ASSERT_TRUE(names::owns(names::TEXTURE, ctx.electro_noise_texture));
  glBindTexture(GL_TEXTURE_3D, ctx.electro_noise_texture);
  GLint w = 0, h = 0, d = 0, format = 0, wrap_r = 0, min = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &d);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrap_r);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &min);
  std::vector<uint8_t> volume(size_t(w) * size_t(h) * size_t(d));
  glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, volume.data());
  glBindTexture(GL_TEXTURE_3D, 0);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 32);
  EXPECT_EQ(d, 32);
  EXPECT_EQ(format, GL_LUMINANCE8);
  EXPECT_EQ(wrap_r, GL_REPEAT);
  EXPECT_EQ(min, GL_LINEAR);
  EXPECT_EQ(*std::min_element(volume.begin(), volume.end()), 0);
  EXPECT_EQ(*std::max_element(volume.begin(), volume.end()), 255);
  // The tables were drawn from the generator as it stood: the same draws give the same noise.
  const float after = procedural::noise3(1.5f, 2.25f, 0.75f);
  core::demo_srand(99);
  procedural::noise_init();
  EXPECT_EQ(procedural::noise3(1.5f, 2.25f, 0.75f), after);
}

TEST_F(ClipOverlayTest, APlainClipShowsItsPictureScaledIntoItsRectangleOnlyInsideItsWindow) {
  // The middle quarter of the picture, 5 to 6 s, no envelopes.
  read(
      "play clip q null from 0:05:000 to 0:06:000 0.25 0.25 0.5 0.5 0 1 1 0 "
      "null null null null null");
  int tw = 0, th = 0;
  const std::vector<uint8_t> tex = texels(0, &tw, &th);
  const Rgba background = {51, 51, 51, 255};
  for (int64_t t : {4999, 5000, 5500, 6000, 6001}) {
    SCOPED_TRACE(t);
    const Frame f = draw(t);
    const bool shown = t >= 5000 && t <= 6000;
    int checked = 0, wrong = 0;
    for (int y = 0; y < kHeight; y += 3) {
      for (int x = 0; x < kWidth; x += 3) {
        const float fx = (x + 0.5f - 0.25f * kWidth) / (0.5f * kWidth);
        const float fy = (y + 0.5f - 0.25f * kHeight) / (0.5f * kHeight);
        const bool inside = fx > 0 && fx < 1 && fy > 0 && fy < 1;
        // Texel (u, v) at the pixel: u from 0 (left) to 1, v from 0 (bottom) to 1 (top).
        const float u = fx, v = fy;
        const bool edge = std::fabs(u - 0.5f) < 0.08f || std::fabs(v - 0.5f) < 0.08f ||
                          std::fabs(fx) < 0.04f || std::fabs(fx - 1) < 0.04f ||
                          std::fabs(fy) < 0.04f || std::fabs(fy - 1) < 0.04f;
        if (edge) continue;
        Rgba expected = background;
        if (inside && shown) {
          const uint8_t* p = &tex[(size_t(v * th) * size_t(tw) + size_t(u * tw)) * 4];
          expected = {p[0], p[1], p[2], 255};
        }
        ++checked;
        if (!near(f.at(x, y), expected, 6)) ++wrong;
      }
    }
    EXPECT_GT(checked, 1500);
    EXPECT_EQ(wrong, 0);
  }
  // The picture is not one colour: the comparison above saw its four quadrants.
  const Frame f = draw(5500);
  EXPECT_FALSE(near(f.at(60, 45), f.at(100, 75), 60));
}

// With bars around the picture (a client area wider and taller than the 4:3 picture), a clip
// over the whole picture covers the picture rectangle and leaves the bars alone.
TEST_F(ClipOverlayTest, ClipsStayInsideThePictureRectangle) {
  read("play clip q null a 0:00:000 b 0:01:000 0 0 1 1 0 1 1 0 null null null null null");
  ctx.width = 120;
  ctx.height = 90;
  const Frame f = draw(500, {0, 0, 0, 1});
  int inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool picture = x >= 20 && x < 140 && y >= 15 && y < 105;
      const bool dark = near(f.at(x, y), {0, 0, 0, 0}, 0);
      inside += picture && !dark;
      outside += !picture && !dark;
    }
  }
  EXPECT_EQ(inside, 120 * 90);
  EXPECT_EQ(outside, 0);
}

TEST_F(ClipOverlayTest, OpacityMaskScaleAndOffsetsComeFromTheEnvelopesAndTheMask) {
  read(
      "play clip q null a 0:01:000 b 0:02:000 0 0 1 1 0 1 1 0 null null half null null\n"
      "play clip q m a 0:03:000 b 0:04:000 0 0 1 1 0 1 1 0 null null null null null\n"
      "play clip q null a 0:05:000 b 0:06:000 0.25 0.25 0.5 0.5 0 1 1 0 null null null zero null\n"
      "play clip q null a 0:07:000 b 0:08:000 0 0.5 0.5 0.5 0 1 1 0 right null half half null");
  const Frame alone = draw(9000);
  const Frame opaque = [&] {
    ctx.clips[0].alpha_envelope = nullptr;
    const Frame f = draw(1500);
    ctx.clips[0].alpha_envelope = &ctx.clip_envelopes[0];
    return f;
  }();
  // Half opacity: halfway between the picture and the background.
  const Frame half = draw(1500);
  for (auto [x, y] :
       {std::pair{30, 30}, std::pair{130, 30}, std::pair{30, 90}, std::pair{130, 90}}) {
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(half.at(x, y)[c], (opaque.at(x, y)[c] + alone.at(x, y)[c]) / 2.0, 3)
          << x << "," << y << " " << c;
    }
  }
  // The mask's red is the alpha: the picture on the left half, the background on the right.
  const Frame masked = draw(3500);
  EXPECT_TRUE(near(masked.at(30, 30), opaque.at(30, 30), 4));
  EXPECT_TRUE(near(masked.at(30, 90), opaque.at(30, 90), 4));
  EXPECT_TRUE(near(masked.at(130, 30), alone.at(130, 30), 4));
  EXPECT_TRUE(near(masked.at(130, 90), alone.at(130, 90), 4));
  // Scale 0 collapses the quad to its centre: nothing is drawn.
  EXPECT_TRUE(draw(5500) == alone);
  // The upper left quarter, moved right by a quarter, at half size and half opacity: x from
  // 0.375 to 0.625 (pixels 60 to 100), y from 0.625 to 0.875 (75 to 105).
  const Frame moved = draw(7500);
  for (auto [x, y] :
       {std::pair{40, 90}, std::pair{120, 90}, std::pair{80, 60}, std::pair{80, 112}}) {
    EXPECT_TRUE(near(moved.at(x, y), alone.at(x, y), 2)) << x << "," << y;
  }
  // A quarter into the quad's lower left: the picture's blue, halfway to the grey.
  EXPECT_TRUE(near(moved.at(70, 80), {(50 + 51) / 2, (60 + 51) / 2, (240 + 51) / 2, 255}, 6));
}

TEST_F(ClipOverlayTest, AnElectroClipFlickersWhereAPlainClipStandsStill) {
  read(
      "play clip q m a 0:00:000 b 1:00:000 0 0 1 1 0 1 1 0 null null null null electro\n"
      "play clip q m a 0:00:000 b 1:00:000 0 0 1 1 0 1 1 0 null null null null null");
  const int electro_end = 1;
  ctx.clip_count = electro_end;
  const Frame e1 = draw(10000, {0, 0, 0, 1});
  const Frame e2 = draw(10100, {0, 0, 0, 1});
  ctx.clips[0] = ctx.clips[1];
  const Frame p1 = draw(10000, {0, 0, 0, 1});
  const Frame p2 = draw(10100, {0, 0, 0, 1});
  EXPECT_TRUE(p1 == p2);
  int changed = 0, brighter = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      changed += !near(e1.at(x, y), e2.at(x, y), 8);
      int sum_e = 0, sum_p = 0;
      for (size_t c = 0; c < 3; ++c) {
        sum_e += e1.at(x, y)[c];
        sum_p += p1.at(x, y)[c];
      }
      brighter += sum_e > sum_p + 30;
    }
  }
  EXPECT_GT(changed, 100);
  // The bolt adds light to the masked picture, on both halves of the clip.
  EXPECT_GT(brighter, 200);
}

TEST_F(ClipOverlayTest, LeavesTheCleanStateTheMatricesAndLightingAsItFoundThem) {
  read(
      "play clip q m a 0:00:000 b 0:01:000 0 0 1 1 0 1 1 0 null null null null electro\n"
      "play clip q null a 0:00:000 b 0:01:000 0 0 1 1 0 1 1 0 null null half null null");
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  GLfloat before[16], after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, before);
  for (bool lighting : {true, false}) {
    for (int64_t t : {500, 2000}) {  // with clips and with none
      SCOPED_TRACE(std::to_string(lighting) + " " + std::to_string(t));
      gl_state_forget();
      gl_state(GLS_CLEAN);
      if (lighting) glEnable(GL_LIGHTING);
      clip_overlay_pass(ctx, t);
      EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, lighting);
      glDisable(GL_LIGHTING);
      EXPECT_EQ(test::clean_state_faults(4), std::vector<std::string>{});
      glGetFloatv(GL_PROJECTION_MATRIX, after);
      EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
  }
}

// The scene frame hands the pass the scene's global time, not the scene time it draws.
TEST_F(ClipOverlayTest, TheSceneFrameDrawsTheClipsAtTheDemosGlobalTime) {
  read("play clip q null a 0:05:000 b 0:06:000 0 0 1 1 0 1 1 0 null null null null null");
  content::Scene scene;
  scene.camera_count = 1;
  scene.cameras[0].zoom = 1;
  ctx.current_scene = &scene;
  ctx.current_camera = &scene.cameras[0];
  auto frame = [&](int32_t global, int32_t scene_time) {
    scene.global_time = global;
    render_scene_frame(ctx, scene_time);
    Frame f;
    f.rgba.resize(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
  };
  const Frame shown = frame(5500, 100);
  const Frame hidden = frame(100, 5500);
  ctx.current_scene = nullptr;
  ctx.current_camera = nullptr;
  EXPECT_TRUE(near(hidden.at(40, 30), {0, 0, 0, 0}, 0));
  EXPECT_FALSE(near(shown.at(40, 30), {0, 0, 0, 0}, 30));
  EXPECT_EQ(test::clean_state_faults(4), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvo::render
