/*
 * Reads the GL state of the current context back and turns each departure from the expected state
 * into a line of text, so an empty list means clean. Global switches, bindings and attribute
 * arrays come first, then the state that every texture unit keeps for itself. The walk over the
 * units has to move the active unit, so the selectors are checked and saved before it and put back
 * after it.
 */
#include "support/gl_clean_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/gl_ext.h"
#include "support/gl_context.h"

namespace zarvo::test {

namespace {

// The diagonal is at 0, 5, 10 and 15, the multiples of 5, in row or column order alike. The
// comparison is exact: a matrix multiplied back to almost the identity counts as changed.
bool identity(GLenum matrix) {
  GLfloat m[16];
  glGetFloatv(matrix, m);
  for (int i = 0; i < 16; ++i) {
    if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  }
  return true;
}

}  // namespace

// A query that GL rejects leaves the value untouched, so the result is then 0.
GLint gl_integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

std::vector<std::string> clean_state_faults(int texture_units) {
  std::vector<std::string> faults;
  auto expect = [&faults](bool clean, const std::string& what) {
    if (!clean) faults.push_back(what);
  };
  // The suffix names the state found, not the one wanted: a disabled depth test reads "depth test
  // off".
  auto enabled = [&expect](GLenum cap, bool on, const char* name) {
    expect((glIsEnabled(cap) == GL_TRUE) == on, std::string(name) + (on ? " off" : " on"));
  };
  enabled(GL_BLEND, false, "blending");
  enabled(GL_DEPTH_TEST, true, "depth test");
  expect(gl_integer(GL_DEPTH_WRITEMASK) == GL_TRUE, "depth writes off");
  enabled(GL_CULL_FACE, true, "culling");
  expect(gl_integer(GL_CULL_FACE_MODE) == GL_BACK, "culling other faces than the back");
  expect(gl_integer(GL_FRONT_FACE) == GL_CW, "front faces counter-clockwise");
  enabled(GL_VERTEX_PROGRAM_ARB, false, "vertex program");
  enabled(GL_FRAGMENT_PROGRAM_ARB, false, "fragment program");
  expect(gl_integer(GL_MATRIX_MODE) == GL_MODELVIEW, "matrix mode other than model-view");
  expect(gl_integer(GL_ARRAY_BUFFER_BINDING_ARB) == 0, "array buffer bound");
  expect(gl_integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB) == 0, "element buffer bound");
  enabled(GL_VERTEX_ARRAY, false, "vertex array");
  enabled(GL_NORMAL_ARRAY, false, "normal array");
  enabled(GL_COLOR_ARRAY, false, "colour array");
  // Looked up on the first call and kept for later ones, so a context must be current by then.
  static const auto attribute = gl_entry<PFNGLGETVERTEXATTRIBIVARBPROC>("glGetVertexAttribivARB");
  for (GLuint a = 0; a < 16; ++a) {
    GLint on = 0;
    attribute(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
    expect(on == 0, "attribute array " + std::to_string(a) + " on");
  }

  expect(gl_integer(GL_ACTIVE_TEXTURE_ARB) == GL_TEXTURE0_ARB, "texture unit 0 not active");
  expect(gl_integer(GL_CLIENT_ACTIVE_TEXTURE_ARB) == GL_TEXTURE0_ARB,
         "client texture unit 0 not active");
  // Saved as found, even when wrong, so that checking neither repairs nor adds a fault.
  const GLint active = gl_integer(GL_ACTIVE_TEXTURE_ARB);
  const GLint client_active = gl_integer(GL_CLIENT_ACTIVE_TEXTURE_ARB);
  for (int u = 0; u < texture_units; ++u) {
    const std::string unit = "unit " + std::to_string(u) + ": ";
    // Both selectors move together: the coordinate array belongs to the client unit, the other
    // state read here to the server's active unit.
    gl::glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + u));
    gl::glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + u));
    enabled(GL_TEXTURE_1D, false, (unit + "1D texturing").c_str());
    enabled(GL_TEXTURE_2D, false, (unit + "2D texturing").c_str());
    enabled(GL_TEXTURE_3D, false, (unit + "3D texturing").c_str());
    enabled(GL_TEXTURE_CUBE_MAP_ARB, false, (unit + "cube-map texturing").c_str());
    enabled(GL_TEXTURE_GEN_S, false, (unit + "S generation").c_str());
    enabled(GL_TEXTURE_GEN_T, false, (unit + "T generation").c_str());
    enabled(GL_TEXTURE_GEN_R, false, (unit + "R generation").c_str());
    enabled(GL_TEXTURE_COORD_ARRAY, false, (unit + "coordinate array").c_str());
    expect(identity(GL_TEXTURE_MATRIX), unit + "texture matrix not the identity");
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    expect(mode == GL_MODULATE, unit + "environment other than modulate");
  }
  gl::glActiveTextureARB(static_cast<GLenum>(active));
  gl::glClientActiveTextureARB(static_cast<GLenum>(client_active));
  return faults;
}

}  // namespace zarvo::test
