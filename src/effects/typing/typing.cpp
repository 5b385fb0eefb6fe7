// The typed login text.
#include "effects/typing/typing.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "content/envelope.h"
#include "content/scene.h"
#include "content/texture.h"
#include "core/demo_random.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "programs/program_text.h"
#include "render/gl_state.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kCellWidth = 0.05882353f;   // 1 / 17
constexpr float kCellHeight = 0.16666667f;  // 1 / 6
constexpr float kGlyphSize = 0.2f;
constexpr float kLineSpacing = 0.28333333f;
constexpr int32_t kBlinkMs = 400;

// One font and one program serve every typing slot: the first setup creates them, later setups
// reuse them, and typing_shared_release gives them back.
struct TypingShared {
  content::TextureEntry font;  // the atlas, one still image
  GLuint program = 0;
};
TypingShared g_shared;

struct TypingState {
  std::vector<TypedChar> entries;
};

// The font texel times the current colour, with the texel's green as alpha.
constexpr const char* kProgramText[] = {
    "TEMP color;\n",
    "TEX\t\tcolor, fragment.texcoord[0], texture[0], 2D;\n",
    "MOV\t\tcolor.a, color.g;\n",
    "MUL\t\tresult.color, color,fragment.color;\n",
};

// Text runs towards negative x, so column m moves left and the cell's s0 edge sits on the right.
// For m = 2, q = 1 the quad spans x from -0.4 to -0.2 and y from about -0.283 to -0.083. Lines are
// 0.283 apart for glyphs 0.2 high, which leaves a gap of 0.083.
GlyphQuad quad_at(int m, int q, float s0, float s1, float t0, float t1) {
  const float left = -kGlyphSize * static_cast<float>(m);
  const float right = kGlyphSize - kGlyphSize * static_cast<float>(m);
  const float bottom = -kLineSpacing * static_cast<float>(q);
  const float top = kGlyphSize - kLineSpacing * static_cast<float>(q);
  return {
      {{left, top, s1, t1}, {right, top, s0, t1}, {right, bottom, s0, t0}, {left, bottom, s1, t0}}};
}

// The underscore's cell, column 11 of row 3.
GlyphQuad cursor_quad(int m, int q) {
  // The same arithmetic as glyph_quad: s from 11/17 to 12/17, t from 1 - 4/6 to 1 - 3/6.
  return quad_at(m, q, 0.64705884f, 0.70588236f, 0.33333331f, 0.5f);
}

void typing_setup(content::Scene& scene, content::EffectInstance& slot) {
  const core::DemoContext& ctx = *scene.settings;
  // An empty texture list means not loaded yet. The entry is built in a local and moved to the
  // shared state last, so a load that throws leaves the list empty and the next setup tries again.
  if (g_shared.font.textures.empty()) {
    content::TextureEntry font;
    std::strncpy(font.prefix, kFontAtlasPath, sizeof font.prefix - 1);
    content::texture_load(font, ctx.texture_settings);
    glBindTexture(GL_TEXTURE_2D, font.textures[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (ctx.texture_settings.anisotropy != 0) {
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                      static_cast<float>(ctx.texture_settings.anisotropy));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    g_shared.font = std::move(font);
  }
  // The slot keeps only the texture's name for the frame to bind; the shared state remains
  // responsible for releasing it.
  slot.param[0].set_int(static_cast<int32_t>(g_shared.font.textures[0]));

  TypingState& state = effect_state_create<TypingState>(slot);
  if (g_shared.program == 0) {
    programs::program_begin(&g_shared.program, GL_FRAGMENT_PROGRAM_ARB);
    for (const char* part : kProgramText) programs::program_append(part);
    programs::program_finish(g_shared.program, GL_FRAGMENT_PROGRAM_ARB);
  }
  slot.fragment_program = g_shared.program;

  state.entries = timing_file_read(slot.file_name, slot.param[38].as_int());
  if (std::strcmp(slot.file_name, kLoginTimingPath) == 0) {
    // Without a calendar hook the seed is 0, so the digits come out the same on every run.
    const int64_t now = ctx.hooks.calendar_seconds ? ctx.hooks.calendar_seconds() : 0;
    login_digits(state.entries, now);
  }
}

float channel(const content::EffectInstance& slot, int c, float t) {
  return content::envelope_evaluate(slot.channels[c], t);
}

void typing_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  const TypingState& state = effect_state<TypingState>(slot);
  slot.restart = 0;  // what is shown is a pure function of the scene time
  const float t = static_cast<float>(time_ms) * 0.001f;
  render::texture_units_reset(ctx);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // x and z are negated, which equals a half turn about the y axis, while y is kept. The rotations
  // then follow in the order heading, pitch, bank, converted from radians to the degrees that
  // glRotatef takes.
  glTranslatef(-channel(slot, 0, t), channel(slot, 1, t), -channel(slot, 2, t));
  glRotatef(channel(slot, 3, t) * kDegreesPerRadian, 0, 1, 0);
  glRotatef(channel(slot, 4, t) * kDegreesPerRadian, 1, 0, 0);
  glRotatef(channel(slot, 5, t) * kDegreesPerRadian, 0, 0, 1);
  glScalef(channel(slot, 6, t), channel(slot, 7, t), channel(slot, 8, t));

  // The quads are drawn at z = 0 in entry order with depth testing off, so later ones are not
  // rejected by earlier ones in the same plane.
  render::gl_state(render::GLS_BLEND_ONE | render::GLS_DEPTH_TEST_OFF | render::GLS_CULL_OFF |
                   render::GLS_FRAGMENT_PROGRAM | render::gls_texture(0, render::GLS_TEX_2D));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(slot.param[0].as_int()));
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, slot.fragment_program);
  glColor4f(0.8f, 0.95f, 0.8f, 1);
  glBegin(GL_QUADS);
  for (const GlyphQuad& quad : typing_layout(state.entries, time_ms, slot.param[16].as_float())) {
    for (const GlyphCorner& c : quad.corners) {
      glTexCoord2f(c.s, c.t);
      glVertex3f(c.x, c.y, 0);
    }
  }
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopMatrix();
  render::texture_units_reset(ctx);
  // Puts the shared render state back, so that the next drawing does not inherit this blending,
  // culling or program.
  render::gl_state(render::GLS_CLEAN);
}

}  // namespace

// Row 0 is the top of the atlas, so t falls as the row grows. With 17 columns, k = 20 is column 3
// of row 1: s from 3/17 to 4/17, t from 4/6 to 5/6.
GlyphQuad glyph_quad(int ch, int m, int q) {
  const int k = ch - kAtlasFirstChar;
  const int column = k % kAtlasColumns, row = k / kAtlasColumns;  // truncating, as C divides
  const float s0 = static_cast<float>(column) * kCellWidth;
  const float s1 = static_cast<float>(column + 1) * kCellWidth;
  const float t1 = 1 - static_cast<float>(row) * kCellHeight;
  const float t0 = t1 - kCellHeight;
  return quad_at(m, q, s0, s1, t0, t1);
}

// Lays the whole text out again from the first entry on each call and keeps nothing between calls,
// so time may jump either way. m is the last column used, -1 at the start of a line, so the first
// glyph lands in column 0.
std::vector<GlyphQuad> typing_layout(std::span<const TypedChar> entries, int32_t time_ms,
                                     float cursor_after_ms) {
  std::vector<GlyphQuad> quads;
  int q = 0, m = -1;
  const auto now = static_cast<uint32_t>(time_ms);
  // On during the odd 400 ms periods: off up to 399 ms, on from 400 to 799, off again from 800,
  // and never on until the time passes cursor_after_ms.
  const bool blink_on =
      (time_ms / kBlinkMs) % 2 != 0 && static_cast<float>(time_ms) > cursor_after_ms;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TypedChar& e = entries[i];
    // Entries not yet due are passed over rather than ending the loop, so the cursor test on the
    // last entry is still reached.
    if (e.due < now) {
      if (e.ch == '\n') {
        m = -1;
        ++q;
        continue;
      }
      if (e.ch == '\t') {
        // A fixed advance, not a tab stop: after a glyph in column 2, m becomes 6 and the next
        // glyph takes column 7.
        m += 4;
        continue;
      }
      if (e.ch == ' ') {
        m += 1;
        continue;
      }
      m += 1;
      quads.push_back(glyph_quad(e.ch, m, q));
    }
    // The test is on position, not on being due, so the cursor follows the text typed so far while
    // later entries are still waiting.
    if (i + 1 == entries.size() && blink_on) quads.push_back(cursor_quad(m + 1, q));
  }
  return quads;
}

// Overwrites the characters of entries 10 to 14 and leaves their times alone. The low 16 bits of
// the time seed the generator, so equal low bits give equal digits. The first digit is 1 to 9, the
// others 0 to 9: r = 22 gives '5' at entry 10 and '2' at a later one.
void login_digits(std::span<TypedChar> entries, int64_t calendar_seconds) {
  core::demo_srand(static_cast<uint32_t>(calendar_seconds & 0xffff));
  for (size_t i = 10; i < 15; ++i) {
    const int r = core::demo_rand();
    if (i >= entries.size()) continue;
    entries[i].ch = static_cast<int8_t>(i == 10 ? '1' + r % 9 : '0' + r % 10);
  }
  // Returns the generator to a fixed seed, so that random numbers drawn afterwards do not depend
  // on the calendar.
  core::demo_srand(0);
}

// The span views the slot's own vector, so it must not outlive the slot's state.
std::span<const TypedChar> typing_entries(content::EffectInstance& slot) {
  return effect_state<TypingState>(slot).entries;
}

void typing_shared_release() {
  for (GLuint& name : g_shared.font.textures) {
    // Only names the registry still owns are released, so one already given back elsewhere is not
    // released twice.
    if (name != 0 && core::gl_names::owns(core::gl_names::TEXTURE, name)) {
      core::gl_names::release(core::gl_names::TEXTURE, name);
    }
  }
  // Emptying the entry, like zeroing the program below, is what makes a later setup create them
  // afresh.
  g_shared.font = content::TextureEntry{};
  if (g_shared.program != 0 && core::gl_names::owns(core::gl_names::PROGRAM, g_shared.program)) {
    core::gl_names::release(core::gl_names::PROGRAM, g_shared.program);
  }
  g_shared.program = 0;
}

const EffectFamily kTypingFamily = {content::EFFECT_IN_OBJECT_PASS, typing_setup, typing_frame};

}  // namespace zarvo::effects
