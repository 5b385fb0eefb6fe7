/*
 * Starts the platform, opens one hidden window with a GL context and fills the engine record from
 * it before the first test, then shuts it down after the last. gtest drives this through an
 * environment registered during static initialization. The record and window pointer are file-wide
 * state that the accessors hand out, so they are of use between SetUp and TearDown.
 */
#include "support/gl_context.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

#include "app/extension_loader.h"

namespace zarvo::test {

namespace {

core::DemoContext g_ctx;
platform::Window* g_window = nullptr;

class GlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Comes before the platform starts, since SDL picks its video driver then; the 1 replaces a
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    ASSERT_TRUE(platform::init(&error)) << error;
    platform::WindowDesc desc;
    desc.title = "gl test";
    desc.width = kGlWindowSize;
    desc.height = kGlWindowSize;
    desc.hidden = true;
    g_window = platform::window_create(desc, {}, {}, &error);
    ASSERT_NE(g_window, nullptr) << error;
    app::extensions_probe(g_ctx, app::platform_extension_source(), g_window);
  }
  void TearDown() override {
    platform::shutdown();
    g_window = nullptr;
  }
};

// Registered before main runs, so every test binary that links this file gets the context.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

core::DemoContext& gl_demo_context() {
  return g_ctx;
}
platform::Window* gl_window() {
  return g_window;
}

std::string bound_program_string(unsigned target) {
  auto get_iv =
      reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(platform::gl_proc_address("glGetProgramivARB"));
  auto get_string = reinterpret_cast<PFNGLGETPROGRAMSTRINGARBPROC>(
      platform::gl_proc_address("glGetProgramStringARB"));
  GLint length = 0;
  get_iv(target, GL_PROGRAM_LENGTH_ARB, &length);
  // Sized from the driver's length, because the program string comes back without a terminator.
  std::string text(static_cast<size_t>(length), '\0');
  get_string(target, GL_PROGRAM_STRING_ARB, text.data());
  return text;
}

}  // namespace zarvo::test
