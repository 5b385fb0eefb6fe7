// The one owner of every GL object name the program makes: textures, buffers, programs,
// framebuffers, renderbuffers and display lists are made and deleted here, and nowhere else, so
// that the live names can be counted, a double delete is caught, and shutdown can prove that
// nothing is left. Process-wide, like the names themselves; used at load time, by the release
// schedule during playback, and at shutdown. Every call needs the context that made the names
// current.
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace zarvo::core::gl_names {

enum Kind : uint8_t {
  TEXTURE,
  BUFFER,
  PROGRAM,
  FRAMEBUFFER,
  DISPLAY_LIST,
  RENDERBUFFER,
  KIND_COUNT
};

// "texture", "buffer", ... for messages.
const char* kind_name(Kind kind);

// Each makes one name of its kind and records it as live. Nothing is bound. Throws
// core::DemoError when the driver gives none, or gives a name that is still recorded as live (it
// was deleted behind the owner's back).
GLuint texture();
GLuint buffer();  // vertex or element buffer object
// A vertex or fragment program name: from the NV generator for GL_FRAGMENT_PROGRAM_NV, from the
// ARB one for the two ARB targets. All share one name space and are released as PROGRAM.
GLuint program(GLenum target);
GLuint framebuffer();
GLuint display_list();
GLuint renderbuffer();  // the depth buffer of a framebuffer object

// Deletes `name` and sets it to 0; a name of 0 is nothing and is left alone. Throws
// core::DemoError, deleting nothing, when `name` is not a live name of `kind` made here (a second
// delete, or a name from elsewhere).
void release(Kind kind, GLuint& name);

// Whether `name` is a live name of `kind`.
bool owns(Kind kind, GLuint name);

// Live names of one kind, and of all kinds.
int32_t live(Kind kind);
int32_t live_total();

// Deletes every live name, of every kind. At shutdown; the records that held the names keep
// stale values, so nothing may draw afterwards.
void release_all();

// Drops every record without a GL call, for when the context that made the names is gone.
void forget_all();

}  // namespace zarvo::core::gl_names
