// Program text assembly: every vertex and fragment program of the demo is collected here as text,
// handed to the driver and checked. One process-wide buffer; one program under construction at a
// time. Used at load time only.
#pragma once

#include <GL/gl.h>

#include <functional>
#include <string_view>

namespace zarvo::programs {

// Capacity of the text buffer, header, "END\n" and the closing zero byte included.
constexpr int kProgramTextCapacity = 65536;

// Generates a program name into *handle, binds it to `target` (GL_VERTEX_PROGRAM_ARB,
// GL_FRAGMENT_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_NV) and starts the text with the kind's header.
void program_begin(GLuint* handle, GLenum target);

// Appends the bytes of `text` unchanged. Throws core::DemoError when the program would outgrow
// the buffer; nothing is written past it.
void program_append(const char* text);

// Appends "END\n", loads the text into `handle`, which stays bound to `target`, and clears the
// buffer. A text the driver rejects writes "log/shader.log" (the whole text) and throws
// core::DemoError with the driver's error text and the caption "error: %x".
void program_finish(GLuint handle, GLenum target);

// The text under construction (header included), valid until the next program_finish.
std::string_view program_text();

// Where finished texts go instead of the driver, for programs that this driver cannot load (the
// NV dialect on Mesa) and for tools that print programs. While a sink is set, no GL call is made
// and program_begin hands out names counting from 1. An empty function restores the driver.
using ProgramSink = std::function<void(GLenum target, std::string_view text)>;
void program_set_sink(ProgramSink sink);

}  // namespace zarvo::programs
