// Every GL test binary shares one real offscreen Mesa context, made before its first test, with
// the extension entry points fetched by the real loader. Link zarvo_gltest to get it.
#pragma once

#include <string>

#include "core/demo_context.h"
#include "platform/platform.h"

namespace zarvo::test {

// Size of the shared context's window.
constexpr int kGlWindowSize = 64;

// The engine record the extension loader filled for the shared context.
core::DemoContext& gl_demo_context();
platform::Window* gl_window();

// A GL entry point that the demo does not fetch, by name; null when the driver lacks it.
template <typename F>
F gl_entry(const char* name) {
  return reinterpret_cast<F>(platform::gl_proc_address(name));
}

// The text of the program bound to `target`, as the driver keeps it (glGetProgramStringARB; the
// demo itself never reads programs back, so the loader does not fetch it).
std::string bound_program_string(unsigned target);

}  // namespace zarvo::test
