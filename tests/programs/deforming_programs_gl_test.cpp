// The deforming programs on the real driver: a table of setups compiles as generated, and the
// vertex programs place known vertices where the spine and the wave say, read back as markers.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/gl_ext.h"
#include "programs/deforming_programs.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"
#include "support/gl_context.h"

namespace zarvo::programs {
namespace {

using namespace content;
using zarvo::test::gl_entry;

struct Layers {
  std::vector<uint32_t> flags;
  uint8_t bump_layer;
};

std::vector<DeformSetup> driver_table() {
  constexpr uint32_t UV = LAYER_UV;
  const std::vector<std::vector<int32_t>> lights = {
      {}, {LIGHT_POINT}, {LIGHT_DISTANT, LIGHT_SPOT, LIGHT_POINT}, {0, 0, 1, 2}};
  const std::vector<Layers> layers = {
      {{}, 0},
      {{UV | LAYER_OP_MUL}, 0},
      {{LAYER_BUMP | UV | LAYER_OP_MUL, UV | LAYER_OP_MUL}, 1},
      {{LAYER_REFLECTION | LAYER_OP_MUL, LAYER_CAUSTICS | LAYER_OP_ADD}, 0},
      {{UV | LAYER_ALPHA | LAYER_OP_MUL, UV | LAYER_GLOW, UV | LAYER_ADDITIVE}, 0},
      {{LAYER_HEIGHT | LAYER_OP_MUL, UV | LAYER_OP_MUL, LAYER_GLOSS_MAP | UV,
        LAYER_SPECULAR_MAP | UV | LAYER_OP_ADD},
       0},
      {{LAYER_HEIGHT | LAYER_OP_MUL, LAYER_BUMP | UV, UV | LAYER_OP_MUL}, 2},
  };
  std::vector<DeformSetup> table;
  for (const auto& l : lights) {
    for (const Layers& y : layers) {
      for (int bits = 0; bits < 8; ++bits) {
        DeformSetup d;
        MaterialSetup& s = d.surface;
        for (int32_t t : l) s.light_types[size_t(s.light_count++)] = t;
        for (uint32_t f : y.flags) s.layer_flags[size_t(s.layer_count++)] = f;
        s.bump_layer = y.bump_layer;
        s.fog = bits & 1;
        s.specularity = bits & 2 ? 0.8f : 0.0f;
        s.glow = bits & 4 ? 0.4f : 0.0f;
        d.fog = {0.03f, 1.5f, -2, 0};
        d.caustics_scale = 0.2f;
        table.push_back(d);
      }
    }
  }
  return table;
}

bool has_height(const MaterialSetup& s) {
  for (int j = 0; j < s.layer_count; ++j) {
    if (s.layer_flags[size_t(j)] & LAYER_HEIGHT) return true;
  }
  return false;
}

// Loads the program and holds the driver's copy to the generated text.
template <typename Generate>
void expect_loads(GLenum target, const char* header, const std::string& text, Generate generate) {
  GLuint name = 0;
  try {
    name = generate();
  } catch (const core::DemoError& e) {
    ADD_FAILURE() << e.message() << "\n" << text;
    return;
  }
  gl::glBindProgramARB(target, name);
  EXPECT_EQ(zarvo::test::bound_program_string(target), header + text + "END\n");
}

TEST(DeformingProgramsOnTheDriver, EverySetupCompiles) {
  (void)zarvo::test::gl_demo_context();
  int fragments = 0;
  for (const DeformSetup& d : driver_table()) {
    for (Deformation kind : {Deformation::spine, Deformation::wave_slow, Deformation::wave_fast}) {
      expect_loads(GL_VERTEX_PROGRAM_ARB, "!!ARBvp1.0\n", deforming_vertex_text(d, kind),
                   [&] { return deforming_vertex_program(d, kind); });
    }
    expect_loads(GL_FRAGMENT_PROGRAM_ARB, "!!ARBfp1.0\n", spine_fragment_text(d),
                 [&] { return spine_fragment_program(d); });
    // A height map needs the view vector that only specular surfaces declare.
    if (has_height(d.surface) && !d.surface.specular()) {
      EXPECT_THROW(wave_fragment_program(d), core::DemoError);
      while (glGetError() != GL_NO_ERROR) {
      }
      continue;
    }
    expect_loads(GL_FRAGMENT_PROGRAM_ARB, "!!ARBfp1.0\n", wave_fragment_text(d),
                 [&] { return wave_fragment_program(d); });
    ++fragments;
  }
  EXPECT_GT(fragments, 100);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Where the vertex program puts one vertex, seen through an orthographic view of [-1.28, 1.28]
// on a 256 x 256 target (0.01 units a pixel): drawn as a single white point with `locals` set,
// read back as the lit pixel's centre. With `from_above` the view is turned 90 degrees about x,
// so that the picture's y shows -z.
struct Vertex {
  float position[3];
  float u;
};
constexpr int kSize = 256;
constexpr float kExtent = 1.28f;

std::array<float, 2> marker(GLuint vertex_program, const std::vector<std::array<float, 4>>& locals,
                            int first_local, const Vertex& v, bool from_above) {
  auto gen_fb = gl_entry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
  auto bind_fb = gl_entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  auto attach = gl_entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  auto delete_fb = gl_entry<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
  static GLuint white = 0;
  if (white == 0) {
    program_begin(&white, GL_FRAGMENT_PROGRAM_ARB);
    program_append("MOV result.color, {1,1,1,1};\n");
    program_finish(white, GL_FRAGMENT_PROGRAM_ARB);
  }
  GLuint colour = 0, fb = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  gen_fb(1, &fb);
  bind_fb(GL_FRAMEBUFFER, fb);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);

  glViewport(0, 0, kSize, kSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-kExtent, kExtent, -kExtent, kExtent, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (from_above) glRotatef(90, 1, 0, 0);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_VERTEX_PROGRAM_ARB);
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertex_program);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, white);
  for (size_t i = 0; i < locals.size(); ++i) {
    gl::glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(first_local + int(i)),
                                      locals[i].data());
  }
  glBegin(GL_POINTS);
  glNormal3f(0, 1, 0);
  glTexCoord2f(v.u, 0);
  glVertex3fv(v.position);
  glEnd();
  glDisable(GL_VERTEX_PROGRAM_ARB);
  glDisable(GL_FRAGMENT_PROGRAM_ARB);

  std::vector<unsigned char> pixels(size_t(kSize * kSize * 4));
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  bind_fb(GL_FRAMEBUFFER, 0);
  delete_fb(1, &fb);
  glDeleteTextures(1, &colour);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);

  float sx = 0, sy = 0;
  int lit = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (pixels[size_t((y * kSize + x) * 4)] < 128) continue;
      sx += float(x) + 0.5f;
      sy += float(y) + 0.5f;
      ++lit;
    }
  }
  EXPECT_EQ(lit, 1) << "the marker is one pixel";
  if (lit == 0) return {NAN, NAN};
  const float scale = 2 * kExtent / kSize;
  return {sx / float(lit) * scale - kExtent, sy / float(lit) * scale - kExtent};
}

// Places `v` through the program and holds it to `expected` (x, y, z) within a pixel.
void expect_placed(GLuint program, const std::vector<std::array<float, 4>>& locals, int first,
                   const Vertex& v, const std::array<float, 3>& expected, const char* what) {
  const auto front = marker(program, locals, first, v, false);
  const auto above = marker(program, locals, first, v, true);
  const float tolerance = 0.011f;
  EXPECT_NEAR(front[0], expected[0], tolerance) << what << ": x";
  EXPECT_NEAR(front[1], expected[1], tolerance) << what << ": y";
  EXPECT_NEAR(above[0], expected[0], tolerance) << what << ": x from above";
  EXPECT_NEAR(above[1], -expected[2], tolerance) << what << ": z";
}

TEST(DeformingProgramsOnTheDriver, SpinePlacesVerticesOnTheCurveInItsFrame) {
  (void)zarvo::test::gl_demo_context();
  const DeformSetup d;  // no lights, no layers: the placement alone
  const GLuint program = deforming_vertex_program(d, Deformation::spine);

  // A straight spine along +x, side points 1 beyond in z: T = x, N = y, B = z. Each vertex keeps
  // its y and z and takes the curve's x at its u, whatever its own x.
  std::vector<std::array<float, 4>> straight;
  for (int k = 0; k < 4; ++k) straight.push_back({-0.9f + 0.6f * float(k), 0, 0, 0});
  for (int k = 0; k < 4; ++k) straight.push_back({-0.9f + 0.6f * float(k), 0, 1, 0});
  expect_placed(program, straight, kSpineLocalCurve, {{5, 0.3f, 0.5f}, 0.25f}, {-0.45f, 0.3f, 0.5f},
                "straight, u = 0.25");
  expect_placed(program, straight, kSpineLocalCurve, {{0, -0.4f, -0.2f}, 1}, {0.9f, -0.4f, -0.2f},
                "straight, tail");
  expect_placed(program, straight, kSpineLocalCurve, {{-3, 0, 0}, 0}, {-0.9f, 0, 0},
                "straight, head");

  // A spine bending from +x towards +y in the x-y plane, side points 1 above it in z: the vertex
  // lands on the curve C(u) plus its y along N = z x T, the in-plane normal left of the tangent.
  const std::array<std::array<float, 3>, 4> p = {
      {{-0.8f, -0.6f, 0}, {0, -0.6f, 0}, {0.6f, 0, 0}, {0.6f, 0.8f, 0}}};
  std::vector<std::array<float, 4>> bent;
  for (const auto& q : p) bent.push_back({q[0], q[1], q[2], 0});
  for (const auto& q : p) bent.push_back({q[0], q[1], q[2] + 1, 0});
  const float t = 0.5f, s = 1 - t;
  float c[2], dc[2];
  for (int a = 0; a < 2; ++a) {
    c[a] = s * s * s * p[0][a] + 3 * s * s * t * p[1][a] + 3 * s * t * t * p[2][a] +
           t * t * t * p[3][a];
    dc[a] = 3 * (s * s * (p[1][a] - p[0][a]) + 2 * s * t * (p[2][a] - p[1][a]) +
                 t * t * (p[3][a] - p[2][a]));
  }
  const float len = std::sqrt(dc[0] * dc[0] + dc[1] * dc[1]);
  const float tx = dc[0] / len, ty = dc[1] / len;  // T; B = z; N = B x T = (-ty, tx, 0)
  expect_placed(program, bent, kSpineLocalCurve, {{0, 0.2f, 0.3f}, t},
                {c[0] - 0.2f * ty, c[1] + 0.2f * tx, 0.3f}, "bent, u = 0.5");
}

TEST(DeformingProgramsOnTheDriver, WaveLiftsByTheSineOfItsPhase) {
  (void)zarvo::test::gl_demo_context();
  const DeformSetup d;
  const GLuint slow = deforming_vertex_program(d, Deformation::wave_slow);
  const GLuint fast = deforming_vertex_program(d, Deformation::wave_fast);
  auto locals = [](float phase) {
    std::vector<std::array<float, 4>> l(3);
    for (int i = 0; i < 4; ++i) {
      l[0][size_t(i)] = kWaveSineTaylor[i];
      l[1][size_t(i)] = kWaveCosineTaylor[i];
      l[2][size_t(i)] = -phase;
    }
    return l;
  };
  struct Case {
    const char* what;
    GLuint program;
    float phase, u, lift;
  } cases[] = {
      {"phase 0, u = 0: nothing", slow, 0, 0, 0},
      {"a = 0.25, u = 2: 0.6 sin(1)", slow, 0, 2, 0.6f * std::sin(1.0f)},
      {"a = 0.25, u = 2, phase 1: sin(0)", slow, 1, 2, 0},
      {"a = 1.25, u = 1, phase 0.7: 0.15 sin(0.55)", fast, 0.7f, 1, 0.15f * std::sin(0.55f)},
      {"a = 1.25, u = 2: 5 wraps into [-pi, pi)", fast, 0, 2, 0.6f * std::sin(5.0f)},
      {"a = 0.25, u = 2, phase 40: many turns back", slow, 40, 2, 0.6f * std::sin(1.0f - 40)},
  };
  for (const Case& c : cases) {
    expect_placed(c.program, locals(c.phase), kWaveLocalSine, {{0.3f, -0.2f, 0.4f}, c.u},
                  {0.3f, -0.2f + c.lift, 0.4f}, c.what);
  }
}

}  // namespace
}  // namespace zarvo::programs
