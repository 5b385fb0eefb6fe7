/*
 * Collects one program's text at a time in a static buffer, then hands it to the GL driver or,
 * when one is set, to a sink. The calls must run in the order program_begin, program_append as
 * often as needed, program_finish. The begin and finish steps each test the sink for themselves,
 * so it may be changed only between programs. Every error path here clears the buffer before it
 * throws, so the next program starts from an empty text.
 */
#include "programs/program_text.h"

#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/error.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"

namespace zarvo::programs {

namespace {

constexpr const char* kLogPath = "log/shader.log";

struct TextBuffer {
  char bytes[kProgramTextCapacity];
  // Bytes in use, without the closing zero; append keeps it at 65535 or less.
  int32_t count = 0;
};

TextBuffer g_text;
ProgramSink g_sink;
GLuint g_sink_names = 0;

void clear_used() {
  // Wiping the used bytes and one more is enough, because everything past count is already zero.
  // That also keeps the text zero-terminated for write_log while it grows.
  std::memset(g_text.bytes, 0, static_cast<size_t>(g_text.count) + 1);
  g_text.count = 0;
}

// Keeps the rejected text where the author can read it; a missing or read-only folder only costs
// the log, never the message.
void write_log() {
  std::error_code ignored;
  std::filesystem::create_directories("log", ignored);
  if (std::FILE* f = std::fopen(kLogPath, "w")) {
    std::fprintf(f, "%s", g_text.bytes);
    std::fclose(f);
  }
}

void check_errors() {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return;
  const char* driver = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  std::string message = driver != nullptr ? driver : "";
  if (message.size() > 1023) message.resize(1023);
  char caption[32];
  std::snprintf(caption, sizeof caption, "error: %x", static_cast<unsigned>(error));
  // The log must be written before clear_used, which wipes the text it prints.
  write_log();
  clear_used();
  throw core::DemoError("", message, caption);
}

// With 65530 bytes in use, 5 more still fit beside the closing zero, while 6 throw.
void append(const char* text, size_t length) {
  // One byte always stays free for the closing zero.
  if (static_cast<size_t>(g_text.count) + length + 1 > sizeof g_text.bytes) {
    clear_used();
    throw core::DemoError(
        "", "a program text outgrew its " + std::to_string(kProgramTextCapacity) + "-byte buffer");
  }
  std::memcpy(g_text.bytes + g_text.count, text, length);
  g_text.count += static_cast<int32_t>(length);
}

}  // namespace

void program_begin(GLuint* handle, GLenum target) {
  clear_used();
  if (g_sink) {
    *handle = ++g_sink_names;
  } else if (target == GL_FRAGMENT_PROGRAM_NV) {
    *handle = core::gl_names::program(target);
    gl::glBindProgramNV(GL_FRAGMENT_PROGRAM_NV, *handle);
  } else {
    *handle = core::gl_names::program(target);
    gl::glBindProgramARB(target, *handle);
  }
  if (target == GL_FRAGMENT_PROGRAM_NV) {
    program_append("!!FP1.0\n");
  } else if (target == GL_FRAGMENT_PROGRAM_ARB) {
    program_append("!!ARBfp1.0\n");
  } else {
    program_append("!!ARBvp1.0\n");
  }
}

void program_append(const char* text) {
  append(text, std::strlen(text));
}

void program_finish(GLuint handle, GLenum target) {
  program_append("END\n");
  g_text.bytes[g_text.count] = '\0';
  const auto length = static_cast<GLsizei>(std::strlen(g_text.bytes));
  if (g_sink) {
    // The view points into the buffer, which is wiped below, so a sink that keeps the text must
    // copy it.
    g_sink(target, std::string_view(g_text.bytes, static_cast<size_t>(length)));
  } else if (target == GL_FRAGMENT_PROGRAM_NV) {
    gl::glLoadProgramNV(GL_FRAGMENT_PROGRAM_NV, handle, length,
                        reinterpret_cast<const GLubyte*>(g_text.bytes));
    check_errors();
  } else {
    // This call takes no program name: it loads into whatever is bound to target, so the binding
    // made by program_begin must still stand.
    gl::glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, length, g_text.bytes);
    check_errors();
  }
  clear_used();
}

std::string_view program_text() {
  return std::string_view(g_text.bytes, static_cast<size_t>(g_text.count));
}

void program_set_sink(ProgramSink sink) {
  g_sink = std::move(sink);
  g_sink_names = 0;
}

}  // namespace zarvo::programs
