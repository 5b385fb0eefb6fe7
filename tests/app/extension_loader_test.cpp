// The probe rules against an injected driver: an extension string, a set of entry points and a
// window-system string of our choosing.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <set>
#include <string>

#include "app/extension_loader.h"
#include "core/gl_ext.h"

namespace zarvo::app {
namespace {

using core::CapabilityTable;
using core::FOUND;
using core::NOT_FOUND;
using core::NOT_REQUIRED;

// Its address stands in for each GL and WGL entry point but wglGetExtensionsStringARB. The real
// signatures differ from this one, so a fetched pointer may be compared with null but must not be
// called.
void any_entry_point() {}

// Declared ahead because source() takes its address, while its body needs g_driver and the
// complete FakeDriver.
const char* fake_window_system_string(void*);

// A test edits the three members and then probes. The callbacks read the members when they are
// called, so a change made after source() still shows.
struct FakeDriver {
  std::string gl_extensions;
  std::set<std::string> entry_points;
  std::string window_system;  // returned by wglGetExtensionsStringARB when it is an entry point

  // The lambdas capture this, so the driver must outlive the returned source and stay at the same
  // address.
  ExtensionSource source() {
    ExtensionSource s;
    s.gl_string = [this](unsigned name) -> const char* {
      switch (name) {
        case GL_EXTENSIONS:
          // The pointer refers into the member string and holds only until that string is next
          // changed.
          return gl_extensions.c_str();
        case GL_RENDERER:
          return "fake renderer";
        case GL_VENDOR:
          return "fake vendor";
        case GL_VERSION:
          return "1.1 fake";
        default:
          return nullptr;
      }
    };
    s.proc_address = [this](const char* name) -> void* {
      // A missing name gives null, which is how a test makes the driver lack a function that its
      // extension string may still advertise.
      if (entry_points.count(name) == 0) return nullptr;
      // The probe really calls this one to read the window-system string, so it needs a function
      // that takes the device and returns text.
      if (std::string(name) == "wglGetExtensionsStringARB") {
        return reinterpret_cast<void*>(&fake_window_system_string);
      }
      return reinterpret_cast<void*>(&any_entry_point);
    };
    // The two limits get different values, 8 and 4, so a mix-up between them would show. Any other
    // query yields -1.
    s.gl_integer = [](int name, int* value) {
      *value = name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT ? 8
               : name == GL_MAX_TEXTURE_UNITS_ARB        ? 4
                                                         : -1;
    };
    return s;
  }
};

// The fake WGL function is reached through a plain function pointer and receives only the device,
// so it finds the current test's driver here. SetUp must set this before any probe.
FakeDriver* g_driver = nullptr;

const char* fake_window_system_string(void* device) {
  EXPECT_EQ(device, reinterpret_cast<void*>(0x1234));  // the probe's device is passed on
  return g_driver->window_system.c_str();
}

// Every entry point of the loader's table, so a test removes only what it is about.
const char* const kAllEntryPoints[] = {"glMultiTexCoord2fARB",
                                       "glMultiTexCoord3fARB",
                                       "glMultiTexCoord4fARB",
                                       "glActiveTextureARB",
                                       "glClientActiveTextureARB",
                                       "glSampleCoverageARB",
                                       "glCompressedTexImage2DARB",
                                       "glGetCompressedTexImageARB",
                                       "glGenProgramsARB",
                                       "glDeleteProgramsARB",
                                       "glBindProgramARB",
                                       "glProgramStringARB",
                                       "glProgramEnvParameter4fARB",
                                       "glEnableVertexAttribArrayARB",
                                       "glDisableVertexAttribArrayARB",
                                       "glProgramLocalParameter4fvARB",
                                       "glVertexAttribPointerARB",
                                       "glGetProgramEnvParameterfvARB",
                                       "glBindBufferARB",
                                       "glDeleteBuffersARB",
                                       "glGenBuffersARB",
                                       "glIsBufferARB",
                                       "glBufferDataARB",
                                       "glBufferSubDataARB",
                                       "glGetBufferSubDataARB",
                                       "glMapBufferARB",
                                       "glUnmapBufferARB",
                                       "glGetBufferParameterivARB",
                                       "glGetBufferPointervARB",
                                       "glTexImage3DEXT",
                                       "glTexSubImage3DEXT",
                                       "wglGetExtensionsStringARB",
                                       "wglGetPixelFormatAttribivARB",
                                       "wglGetPixelFormatAttribfvARB",
                                       "wglChoosePixelFormatARB",
                                       "wglBindTexImageARB",
                                       "wglReleaseTexImageARB",
                                       "wglSetPbufferAttribARB",
                                       "wglCreatePbufferARB",
                                       "wglGetPbufferDCARB",
                                       "wglReleasePbufferDCARB",
                                       "wglDestroyPbufferARB",
                                       "wglQueryPbufferARB",
                                       "glGenRenderbuffers",
                                       "glDeleteRenderbuffers",
                                       "glBindRenderbuffer",
                                       "glRenderbufferStorage",
                                       "glCheckFramebufferStatus",
                                       "glBlitFramebuffer"};

// GL_NV_fragment_program is left out on purpose, as the full-driver test expects that row to be
// NOT_FOUND.
const char* const kFullGlString =
    "GL_ARB_multitexture GL_ARB_multisample GL_ARB_texture_border_clamp GL_ARB_transpose_matrix "
    "GL_ARB_texture_compression GL_ARB_vertex_program GL_ARB_vertex_buffer_object "
    "GL_ARB_texture_cube_map GL_ARB_fragment_program GL_EXT_bgra GL_EXT_texture_filter_anisotropic "
    "GL_EXT_texture3D GL_EXT_texture_edge_clamp GL_SGIS_generate_mipmap";

// Each test starts from a driver that offers everything in the lists above, takes away what it is
// about, then calls probe() and reads the statuses and the global gl:: pointers.
class ExtensionLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_driver = &driver;
    driver.gl_extensions = kFullGlString;
    driver.entry_points.insert(std::begin(kAllEntryPoints), std::end(kAllEntryPoints));
    driver.window_system =
        "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_pbuffer WGL_ARB_render_texture "
        "WGL_ARB_multisample";
    // These pointers are globals that outlive a test. Without the reset, a glProgramStringARB
    // fetched by an earlier test would still be set when a later one expects it to be null. A test
    // that checks another pointer for null needs it added here.
    gl::glGenProgramsARB = nullptr;
    gl::glDeleteProgramsARB = nullptr;
    gl::glBindProgramARB = nullptr;
    gl::glProgramStringARB = nullptr;
    gl::glCompressedTexImage2DARB = nullptr;
  }

  // Edits to the driver must come before this call, since the whole probe runs here on a fresh
  // context.
  core::DemoContext probe() {
    core::DemoContext ctx;
    // The device is an arbitrary marker that the fake only compares with the same number, never
    // dereferences.
    extensions_probe(ctx, driver.source(), reinterpret_cast<void*>(0x1234));
    return ctx;
  }

  FakeDriver driver;
};

TEST_F(ExtensionLoaderTest, FullDriverPassesEveryRequiredRowAndReadsTheLimits) {
  const core::DemoContext ctx = probe();
  // The required rows are the first kRequiredCapabilities entries of the table, so the index
  // serves both status and kCapabilityNames. The NV fragment program row is checked separately
  // below.
  for (int i = 0; i < core::kRequiredCapabilities; ++i) {
    EXPECT_EQ(ctx.caps->status[i], FOUND) << core::kCapabilityNames[i];
  }
  EXPECT_EQ(ctx.caps->status[core::CAP_NV_FRAGMENT_PROGRAM], NOT_FOUND);
  EXPECT_EQ(ctx.caps->renderer, "fake renderer");
  EXPECT_EQ(ctx.caps->vendor, "fake vendor");
  EXPECT_EQ(ctx.caps->version, "1.1 fake");
  EXPECT_EQ(ctx.caps->wgl_extensions, driver.window_system);
  EXPECT_EQ(ctx.max_anisotropy, 8);
  EXPECT_EQ(ctx.texture_units, 4);
  EXPECT_NE(gl::glProgramStringARB, nullptr);
}

// The string is searched for the name as a substring, not word by word: GL_EXT_texture3D is found
// within GL_EXT_texture3D_extended. The entry points are all present, so only the string decides
// here.
TEST_F(ExtensionLoaderTest, NameInsideALongerNameCounts) {
  driver.gl_extensions = "GL_EXT_texture3D_extended GL_ARB_vertex_program_two";
  const core::DemoContext ctx = probe();
  EXPECT_EQ(ctx.caps->status[core::CAP_EXT_TEXTURE3D], FOUND);
  EXPECT_EQ(ctx.caps->status[core::CAP_ARB_VERTEX_PROGRAM], FOUND);
  EXPECT_EQ(ctx.caps->status[core::CAP_ARB_MULTITEXTURE], NOT_FOUND);
}

// The string still names the extension, but that is not enough for this row: both of its functions
// must be fetched. The first pointer stays set even though the row fails, so code must go by the
// status and not by a single pointer.
TEST_F(ExtensionLoaderTest, MissingSecondCompressionEntryPointLeavesRowNotFound) {
  driver.entry_points.erase("glGetCompressedTexImageARB");
  const core::DemoContext ctx = probe();
  EXPECT_EQ(ctx.caps->status[core::CAP_ARB_TEXTURE_COMPRESSION], NOT_FOUND);
  EXPECT_NE(gl::glCompressedTexImage2DARB, nullptr);  // fetched before the missing one
}

// The vertex program functions are fetched in the order generate, delete, bind, program string.
// With bind missing, the first two are set and the program string stays null although the driver
// offers it.
TEST_F(ExtensionLoaderTest, FetchStopsAtTheFirstMissingEntryPoint) {
  driver.entry_points.erase("glBindProgramARB");
  const core::DemoContext ctx = probe();
  EXPECT_EQ(ctx.caps->status[core::CAP_ARB_VERTEX_PROGRAM], NOT_FOUND);
  EXPECT_NE(gl::glGenProgramsARB, nullptr);
  EXPECT_NE(gl::glDeleteProgramsARB, nullptr);
  EXPECT_EQ(gl::glBindProgramARB, nullptr);
  EXPECT_EQ(gl::glProgramStringARB, nullptr);  // after the missing one: never fetched
}

TEST_F(ExtensionLoaderTest, EarlyRowsAreFoundWithoutTheirEntryPoints) {
  // Multitexture is FOUND as soon as it is named; multisample after its fetch, whatever it found.
  driver.entry_points.erase("glMultiTexCoord2fARB");
  // Both extensions are still named in the string. Unlike the compression and vertex program rows,
  // these two do not turn NOT_FOUND when a function is missing.
  driver.entry_points.erase("glSampleCoverageARB");
  const core::DemoContext ctx = probe();
  EXPECT_EQ(ctx.caps->status[core::CAP_ARB_MULTITEXTURE], FOUND);
  EXPECT_EQ(ctx.caps->status[core::CAP_ARB_MULTISAMPLE], FOUND);
}

// The window-system string can only be read through this function, so without it no WGL row is
// looked up. What remains are the starting values: NOT_FOUND for three of the rows, NOT_REQUIRED
// for render texture and pbuffer.
TEST_F(ExtensionLoaderTest, WithoutTheExtensionsStringTheWindowSystemRowsStayAsTheyStart) {
  driver.entry_points.erase("wglGetExtensionsStringARB");
  const core::DemoContext ctx = probe();
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_EXTENSIONS_STRING], NOT_FOUND);
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_PIXEL_FORMAT], NOT_FOUND);
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_MULTISAMPLE], NOT_FOUND);
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_RENDER_TEXTURE], NOT_REQUIRED);
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_PBUFFER], NOT_REQUIRED);
  EXPECT_TRUE(ctx.caps->wgl_extensions.empty());
}

TEST_F(ExtensionLoaderTest, OptionalWindowSystemRowsStayNotRequiredWhenAbsent) {
  // Render texture and pbuffer are dropped from the string while their entry points stay
  // available, so it is the string that leaves them NOT_REQUIRED. Their absence must not turn them
  // into NOT_FOUND, which marks a missing required row.
  driver.window_system = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample";
  const core::DemoContext ctx = probe();
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_PIXEL_FORMAT], FOUND);
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_RENDER_TEXTURE], NOT_REQUIRED);
  EXPECT_EQ(ctx.caps->status[core::CAP_WGL_ARB_PBUFFER], NOT_REQUIRED);
}

TEST_F(ExtensionLoaderTest, ProbesOnlyTheExactNamesOfTheTable) {
  core::DemoContext ctx;
  const ExtensionSource source = driver.source();
  // Only the table is set up here, without the full probe, so each row still has its starting
  // status and each call below can be judged alone.
  caps_init(ctx.caps, source);
  // In the string but not a row of the table: nothing changes.
  gl_extension_probe("GL_ARB_multi", *ctx.caps, source);
  // GL_ARB_multi occurs inside GL_ARB_multitexture, so the substring search would succeed. The row
  // itself is matched by its whole name, which keeps a partial name from marking it FOUND.
  EXPECT_EQ(ctx.caps->status[core::CAP_ARB_MULTITEXTURE], NOT_FOUND);
  // Not in the string at all.
  gl_extension_probe("GL_NV_fragment_program", *ctx.caps, source);
  EXPECT_EQ(ctx.caps->status[core::CAP_NV_FRAGMENT_PROGRAM], NOT_FOUND);
  EXPECT_EQ(ctx.caps->gl_extensions, driver.gl_extensions.c_str());  // the driver's, not a copy
}

}  // namespace
}  // namespace zarvo::app
