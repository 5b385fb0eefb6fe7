// The owner of the GL object names: making, deleting and counting them.
#include "core/gl_names.h"

#include <GL/glext.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/error.h"
#include "core/gl_ext.h"

namespace zarvo::core::gl_names {

namespace {

// One set for each kind, because the driver numbers the kinds separately: texture 1 and buffer 1
// can both be live. The kind is the index, so it has to be below KIND_COUNT.
std::unordered_set<GLuint> g_live[KIND_COUNT];

// The shadow buffer's pbuffer entry points are filled, on this platform, with the framebuffer
// object functions that do their job (the extension loader's table of equivalents).
PFNGLGENFRAMEBUFFERSPROC gen_framebuffers() {
  // The pointer is stored as a Proc without parameters, so it has to be cast back to its real type
  // before the call. It is null until the extension loader has run.
  return reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(gl::wglCreatePbufferARB);
}
PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers() {
  return reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(gl::wglDestroyPbufferARB);
}

// Deletes `count` names of one kind with the driver.
void delete_names(Kind kind, GLsizei count, const GLuint* names) {
  // Leaves g_live alone: the callers take the names out of the record before they come here.
  switch (kind) {
    case TEXTURE:
      glDeleteTextures(count, names);
      break;
    case BUFFER:
      gl::glDeleteBuffersARB(count, names);
      break;
    case PROGRAM:
      gl::glDeleteProgramsARB(count, names);
      break;
    case FRAMEBUFFER:
      delete_framebuffers()(count, names);
      break;
    case DISPLAY_LIST:
      // glDeleteLists takes a first name and a range, not an array, and the names need not be
      // adjacent, so each goes as a range of one.
      for (GLsizei i = 0; i < count; ++i) glDeleteLists(names[i], 1);
      break;
    case RENDERBUFFER:
      gl::glDeleteRenderbuffers(count, names);
      break;
    case KIND_COUNT:
      break;
  }
}

// Every maker ends here, and gets the name back only once it is in the record.
GLuint record(Kind kind, GLuint name) {
  if (name == 0) {
    throw DemoError("", std::string("the driver made no ") + kind_name(kind) + " name");
  }
  if (!g_live[kind].insert(name).second) {
    throw DemoError("", std::string("the driver handed out ") + kind_name(kind) + " " +
                            std::to_string(name) +
                            " while it was live here: it was deleted without its owner");
  }
  return name;
}

}  // namespace

const char* kind_name(Kind kind) {
  // In the order of Kind, which is the index.
  static constexpr const char* kNames[KIND_COUNT] = {"texture",     "buffer",       "program",
                                                     "framebuffer", "display list", "renderbuffer"};
  return kind < KIND_COUNT ? kNames[kind] : "unknown";
}

GLuint texture() {
  // Starting at 0 lets record() catch a generator call that fails and writes nothing.
  GLuint name = 0;
  glGenTextures(1, &name);
  return record(TEXTURE, name);
}

GLuint buffer() {
  GLuint name = 0;
  gl::glGenBuffersARB(1, &name);
  return record(BUFFER, name);
}

GLuint program(GLenum target) {
  GLuint name = 0;
  if (target == GL_FRAGMENT_PROGRAM_NV) {
    gl::glGenProgramsNV(1, &name);
  } else {
    gl::glGenProgramsARB(1, &name);
  }
  return record(PROGRAM, name);
}

GLuint framebuffer() {
  GLuint name = 0;
  gen_framebuffers()(1, &name);
  return record(FRAMEBUFFER, name);
}

GLuint display_list() {
  // glGenLists returns the name instead of filling an array, and 0 when it fails, which record()
  // turns into an exception.
  return record(DISPLAY_LIST, glGenLists(1));
}

GLuint renderbuffer() {
  GLuint name = 0;
  gl::glGenRenderbuffers(1, &name);
  return record(RENDERBUFFER, name);
}

void release(Kind kind, GLuint& name) {
  if (name == 0) return;
  // The range test comes first so that a bad kind never indexes g_live. The erase is both the
  // check and the removal: it returns 0 when the name was not there.
  if (kind >= KIND_COUNT || g_live[kind].erase(name) == 0) {
    throw DemoError("", std::string(kind_name(kind)) + " " + std::to_string(name) +
                            " is released but is not live: deleted twice, or not made here");
  }
  delete_names(kind, 1, &name);
  // A second release through this variable now does nothing, while one through a copy of the old
  // number throws.
  name = 0;
}

bool owns(Kind kind, GLuint name) {
  return kind < KIND_COUNT && g_live[kind].count(name) != 0;
}

int32_t live(Kind kind) {
  return kind < KIND_COUNT ? static_cast<int32_t>(g_live[kind].size()) : 0;
}

int32_t live_total() {
  int32_t total = 0;
  for (const auto& names : g_live) total += static_cast<int32_t>(names.size());
  return total;
}

void release_all() {
  for (int k = 0; k < KIND_COUNT; ++k) {
    const auto kind = static_cast<Kind>(k);
    // Copied out because the driver wants a contiguous array, which a set is not.
    const std::vector<GLuint> names(g_live[k].begin(), g_live[k].end());
    g_live[k].clear();
    // Skipping an empty kind also avoids calling an entry point that may never have been fetched.
    if (!names.empty()) delete_names(kind, static_cast<GLsizei>(names.size()), names.data());
  }
}

void forget_all() {
  // Without this, a new context that starts numbering at 1 again would make record() throw on
  // names left from the old one.
  for (auto& names : g_live) names.clear();
}

}  // namespace zarvo::core::gl_names
