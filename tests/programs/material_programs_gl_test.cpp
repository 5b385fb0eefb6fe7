// Material programs against the real driver: a generated table of setups compiles, except the
// setups that must be refused, and every program read back is the text generated for its setup.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/gl_ext.h"
#include "float_target.h"
#include "programs/material_fragment_program.h"
#include "programs/material_vertex_program.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace zarvo::programs {
namespace {

using namespace content;

struct Layers {
  std::vector<uint32_t> flags;
  uint8_t bump_layer;
};

std::vector<MaterialSetup> driver_table() {
  constexpr uint32_t UV = LAYER_UV;
  // No lights, 1 to 8 lights of each type, and mixtures.
  std::vector<std::vector<int32_t>> lights = {{}, {0, 1}, {1, 2, 0}, {0, 1, 2, 0, 1, 2, 0, 1}};
  for (int32_t type : {LIGHT_DISTANT, LIGHT_POINT, LIGHT_SPOT}) {
    for (size_t count = 1; count <= kMaxLights; ++count) lights.emplace_back(count, type);
  }
  const std::vector<Layers> layers = {
      {{}, 0},
      {{UV | LAYER_OP_MUL}, 0},
      {{UV | LAYER_OP_ADD}, 0},
      {{UV | LAYER_OP_DIFFERENCE}, 0},
      {{LAYER_REFLECTION | LAYER_OP_MUL}, 0},
      {{LAYER_CAUSTICS | LAYER_OP_ADD}, 0},
      {{UV | LAYER_ALPHA | LAYER_OP_MUL, UV | LAYER_ADDITIVE, UV | LAYER_GLOW | LAYER_OP_MUL}, 0},
      {{LAYER_BUMP | UV | LAYER_OP_MUL, UV | LAYER_OP_MUL}, 1},
      {{LAYER_HEIGHT | LAYER_OP_MUL, LAYER_BUMP | UV, UV | LAYER_OP_MUL}, 2},
      {{LAYER_GLOSS_MAP | UV | LAYER_OP_MUL, LAYER_SPECULAR_MAP | UV | LAYER_OP_ADD,
        UV | LAYER_OP_MUL},
       0},
      {{LAYER_CAUSTICS | LAYER_OP_MUL, UV | LAYER_OP_MUL, LAYER_CAUSTICS | LAYER_OP_ADD}, 0},
      {{LAYER_HEIGHT, LAYER_HEIGHT | LAYER_OP_ADD, UV | LAYER_OP_MUL}, 0},
      {{UV | LAYER_OP_MUL, LAYER_REFLECTION | LAYER_OP_ADD, LAYER_CAUSTICS | LAYER_OP_MUL,
        UV | LAYER_ALPHA, UV | LAYER_GLOW, LAYER_GLOSS_MAP | UV, LAYER_SPECULAR_MAP | UV,
        UV | LAYER_ADDITIVE},
       0},
      {{LAYER_BUMP | UV | LAYER_OP_MUL, UV, UV, UV, UV, UV, UV | LAYER_OP_ADD}, 1},
  };
  struct Shadow {
    bool on;
    uint8_t mode;
  };
  const Shadow shadows[] = {{false, 0}, {true, 1}, {true, 2}};
  std::vector<MaterialSetup> table;
  for (const auto& l : lights) {
    for (const Layers& y : layers) {
      for (const Shadow& sh : shadows) {
        for (int bits = 0; bits < 16; ++bits) {
          MaterialSetup s;
          for (int32_t t : l) s.light_types[static_cast<size_t>(s.light_count++)] = t;
          for (uint32_t f : y.flags) s.layer_flags[static_cast<size_t>(s.layer_count++)] = f;
          s.bump_layer = y.bump_layer;
          s.shadow_enabled = sh.on;
          s.shadow_mode = sh.mode;
          s.skinned = bits & 1;
          s.fog = bits & 2;
          s.specularity = bits & 4 ? 0.8f : 0.0f;
          s.glow = bits & 8 ? 0.4f : 0.0f;
          table.push_back(s);
        }
      }
    }
  }
  return table;
}

int count_layers(const MaterialSetup& s, uint32_t bits, uint32_t unless = 0) {
  int n = 0;
  for (int j = 0; j < s.layer_count; ++j) {
    const uint32_t f = s.layer_flags[static_cast<size_t>(j)];
    if ((f & bits) && !(f & unless)) ++n;
  }
  return n;
}

// What the driver must refuse in a vertex program: two caustics layers declare `Caustics` twice;
// outputs past the driver's coordinate sets; and a bump frame (generic attributes 14 and 15)
// next to a layer's own coordinates in sets 6 or 7, which are the same attributes.
bool vertex_refused(const MaterialSetup& s, int coordinate_sets) {
  if (count_layers(s, LAYER_CAUSTICS, LAYER_UV | LAYER_REFLECTION) >= 2) return true;
  int light_vectors = 0;
  for (int i = 0; i < s.light_count; ++i) {
    const int32_t t = s.light_types[static_cast<size_t>(i)];
    if (t == LIGHT_DISTANT || t == LIGHT_POINT || t == LIGHT_SPOT) ++light_vectors;
  }
  if (light_vectors > 0 && s.layer_count + light_vectors > coordinate_sets) return true;
  for (int j = 6; j < s.layer_count; ++j) {
    if (s.bump() && (s.layer_flags[static_cast<size_t>(j)] & LAYER_UV)) return true;
  }
  return false;
}

// In a fragment program: two height layers declare `height` twice; height needs the view
// vector that only specular surfaces declare; and reads past the coordinate sets.
bool fragment_refused(const MaterialSetup& s, int coordinate_sets) {
  const int heights = count_layers(s, LAYER_HEIGHT);
  if (heights >= 2) return true;
  if (heights == 1 && !s.specular()) return true;
  if (s.light_count > 0 && s.layer_count + s.light_count > coordinate_sets) return true;
  if (s.shadow_enabled && count_layers(s, LAYER_CAUSTICS) == 0 && s.layer_count >= coordinate_sets)
    return true;
  return false;
}

class MaterialProgramsOnTheDriver : public ::testing::Test {
 protected:
  // A refused program leaves its log in the working folder: keep that out of the source tree.
  void SetUp() override {
    (void)zarvo::test::gl_demo_context();
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    glGetIntegerv(GL_MAX_TEXTURE_COORDS_ARB, &coordinate_sets);
  }
  void TearDown() override { std::filesystem::current_path(previous); }
  zarvo::test::TempDir dir{"zarvo_material_gl"};
  std::filesystem::path previous;
  GLint coordinate_sets = 0;
};

template <typename Generate, typename Text>
void check_on_driver(const std::vector<MaterialSetup>& table, GLenum target, const char* header,
                     Generate generate, Text text_of, std::vector<bool> refused, int* accepted,
                     int* rejected) {
  for (size_t i = 0; i < table.size(); ++i) {
    const MaterialSetup& s = table[i];
    if (refused[i]) {
      EXPECT_THROW(generate(s), core::DemoError) << "accepted:\n" << text_of(s);
      while (glGetError() != GL_NO_ERROR) {
      }
      ++*rejected;
      continue;
    }
    GLuint name = 0;
    try {
      name = generate(s);
    } catch (const core::DemoError& e) {
      ADD_FAILURE() << e.message() << "\n" << text_of(s);
      continue;
    }
    gl::glBindProgramARB(target, name);
    ASSERT_EQ(zarvo::test::bound_program_string(target), header + text_of(s) + "END\n")
        << "setup " << i;
    ++*accepted;
  }
}

TEST_F(MaterialProgramsOnTheDriver, VertexProgramsOfEverySetupCompile) {
  const auto table = driver_table();
  std::vector<bool> refused;
  for (const auto& s : table) refused.push_back(vertex_refused(s, coordinate_sets));
  auto cache = std::make_unique<ProgramCache>();
  int accepted = 0, rejected = 0;
  check_on_driver(
      table, GL_VERTEX_PROGRAM_ARB, "!!ARBvp1.0\n",
      [&](const MaterialSetup& s) { return material_vertex_program(*cache, s); },
      material_vertex_text, refused, &accepted, &rejected);
  EXPECT_GT(accepted, 0);
  EXPECT_GT(rejected, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MaterialProgramsOnTheDriver, ArbFragmentProgramsOfEverySetupCompile) {
  // This driver offers no NV fragment programs: the run's dialect is ARB.
  ASSERT_EQ(fragment_dialect(*zarvo::test::gl_demo_context().caps), FragmentDialect::ARB);
  const auto table = driver_table();
  std::vector<bool> refused;
  for (const auto& s : table) refused.push_back(fragment_refused(s, coordinate_sets));
  auto cache = std::make_unique<ProgramCache>();
  int accepted = 0, rejected = 0;
  check_on_driver(
      table, GL_FRAGMENT_PROGRAM_ARB, "!!ARBfp1.0\n",
      [&](const MaterialSetup& s) {
        return material_fragment_program(*cache, s, FragmentDialect::ARB);
      },
      [](const MaterialSetup& s) { return material_fragment_text(s, FragmentDialect::ARB); },
      refused, &accepted, &rejected);
  EXPECT_GT(accepted, 0);
  EXPECT_GT(rejected, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One scene light as the renderer sets it: position (w = 0 for a direction) and diffuse colour.
struct TestLight {
  int32_t type;
  std::array<GLfloat, 4> position;
  std::array<GLfloat, 4> colour;
};

// A generated vertex and fragment program pair drawn for real over a 4 x 4 float target: a quad
// in the z = 0 plane facing +z, one UV layer of grey 0.5, the lights as given. Returns pixel
// (2, 2), whose surface point is (0.25, 0.25, 0).
test::Rgba draw_lit_quad(const std::vector<TestLight>& lights) {
  MaterialSetup s;
  s.layer_count = 1;
  s.layer_flags[0] = LAYER_UV | LAYER_OP_MUL;
  for (const TestLight& l : lights) s.light_types[static_cast<size_t>(s.light_count++)] = l.type;
  auto caches = std::make_unique<ProgramCaches>();
  const GLuint vp = material_vertex_program(caches->vertex, s);
  const GLuint fp = material_fragment_program(caches->fragment, s, FragmentDialect::ARB);

  auto gen_fb = test::gl_entry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
  auto bind_fb = test::gl_entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  auto attach = test::gl_entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  auto delete_fb = test::gl_entry<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
  GLuint target = 0, fb = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 4, 0, GL_RGBA, GL_FLOAT, nullptr);
  gen_fb(1, &fb);
  bind_fb(GL_FRAMEBUFFER, fb);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

  const GLuint layer = test::uniform_texture({0.5f, 0.5f, 0.5f, 1});
  gl::glActiveTextureARB(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layer);
  glViewport(0, 0, 4, 4);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Set with the identity model-view: eye space = object space.
  const GLfloat white[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < lights.size(); ++i) {
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + i);
    glLightfv(id, GL_POSITION, lights[i].position.data());
    glLightfv(id, GL_DIFFUSE, lights[i].colour.data());
  }
  glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vp);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fp);
  glEnable(GL_VERTEX_PROGRAM_ARB);
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  glBegin(GL_QUADS);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    glNormal3f(0, 0, 1);
    glTexCoord2f(0.5f, 0.5f);
    glVertex3f(c[0], c[1], 0);
  }
  glEnd();
  glDisable(GL_VERTEX_PROGRAM_ARB);
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  test::Rgba pixel{};
  glReadPixels(2, 2, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
  bind_fb(GL_FRAMEBUFFER, 0);
  delete_fb(1, &fb);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &target);
  glDeleteTextures(1, &layer);
  for (size_t i = 0; i < lights.size(); ++i) {
    const GLfloat black[4] = {0, 0, 0, 1};
    glLightfv(static_cast<GLenum>(GL_LIGHT0 + i), GL_DIFFUSE, black);
  }
  return pixel;
}

// Both programs agree on which coordinate set carries the layer and which each light's vector,
// for every kind of light: the surface is lit and textured as set up. Spot lights light as point
// lights do (their cone is not modelled).
TEST_F(MaterialProgramsOnTheDriver, GeneratedPairsLightAndTextureASurface) {
  const std::array<GLfloat, 4> towards_z = {0, 0, 1, 0}, above = {0, 0, 2, 1};
  const std::array<GLfloat, 4> blue_violet = {0.5f, 0.25f, 1, 1}, warm = {0.25f, 0.5f, 0.125f, 1};
  // Lambert factors at the pixel: 1 for the direction, 2 / |(-0.25, -0.25, 2)| for the position.
  const float d = 1, p = 2 / std::sqrt(0.25f * 0.25f * 2 + 4);
  struct Case {
    const char* name;
    std::vector<TestLight> lights;
    test::Rgba lit;  // before the layer's 0.5
  };
  const Case cases[] = {
      {"distant", {{LIGHT_DISTANT, towards_z, blue_violet}}, {0.5f * d, 0.25f * d, 1 * d, 0}},
      {"point", {{LIGHT_POINT, above, warm}}, {0.25f * p, 0.5f * p, 0.125f * p, 0}},
      {"spot", {{LIGHT_SPOT, above, warm}}, {0.25f * p, 0.5f * p, 0.125f * p, 0}},
      {"distant and point",
       {{LIGHT_DISTANT, towards_z, blue_violet}, {LIGHT_POINT, above, warm}},
       {0.5f + 0.25f * p, 0.25f + 0.5f * p, 1, 0}},
      {"distant and spot",
       {{LIGHT_DISTANT, towards_z, blue_violet}, {LIGHT_SPOT, above, warm}},
       {0.5f + 0.25f * p, 0.25f + 0.5f * p, 1, 0}},
      {"spot then distant",
       {{LIGHT_SPOT, above, warm}, {LIGHT_DISTANT, towards_z, blue_violet}},
       {0.5f + 0.25f * p, 0.25f + 0.5f * p, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Rgba pixel = draw_lit_quad(c.lights);
    // (normal . light) x light diffuse x material diffuse, summed and saturated, times the
    // layer; the alpha is cleared.
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(pixel[k], 0.5f * c.lit[k], 1e-5) << "channel " << k;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace zarvo::programs
