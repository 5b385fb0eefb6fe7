/*
 * Finds out which OpenGL and window-system extensions are available, records a status for each in
 * a capability table and fills the global function pointers that belong to them. A static table of
 * rows links each capability to its entry points and to the rule that decides when it counts as
 * found. extensions_probe drives it all: it makes a fresh table, probes the window-system names,
 * then the GL names, and last reads two limits. Strings, addresses and integers come through an
 * `ExtensionSource`; the platform's version answers the WGL names with framebuffer-object calls
 * and functions of the platform layer. A GL context must be current when that version is used.
 */
#include "app/extension_loader.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/gl_ext.h"
#include "platform/platform.h"

namespace zarvo::app {

using core::CapabilityTable;
using core::FOUND;
using core::NOT_FOUND;
using core::NOT_REQUIRED;

namespace {

// When a row becomes FOUND.
enum class Rule {
  kWhenNamed,       // the name is in the string (rows without entry points, and multitexture)
  kAfterFetch,      // after the fetch, whatever it found
  kAllEntryPoints,  // only when every entry point was found
};

// `slot` is the address of a global function pointer in namespace gl, so writing through it makes
// the function callable for the whole program.
struct EntryPoint {
  const char* name;
  gl::Proc* slot;
};

// The globals have different function types; casting their addresses to one pointer type lets a
// single table hold them all. `slot` must be a variable that outlives the table, since its address
// is kept.
template <typename F>
EntryPoint entry(const char* name, F& slot) {
  return {name, reinterpret_cast<gl::Proc*>(&slot)};
}

// `index` is used for both the capability's name and its status, so those two arrays must keep the
// same order. A row without entry points passes the fetch trivially.
struct Row {
  int index;
  Rule rule;
  std::vector<EntryPoint> entry_points;
};

// Built on the first call and never changed afterwards, so pointers to its rows stay valid. The
// order within a row matters when a fetch fails: if glProgramStringARB, fourth in its row, is
// missing, the three before it are set, the six after it are not, and the capability is not marked
// found.
const std::vector<Row>& rows() {
  using namespace gl;
  static const std::vector<Row> table = {
      {core::CAP_ARB_MULTITEXTURE,
       Rule::kWhenNamed,
       {entry("glMultiTexCoord2fARB", glMultiTexCoord2fARB),
        entry("glMultiTexCoord3fARB", glMultiTexCoord3fARB),
        entry("glMultiTexCoord4fARB", glMultiTexCoord4fARB),
        entry("glActiveTextureARB", glActiveTextureARB),
        entry("glClientActiveTextureARB", glClientActiveTextureARB)}},
      {core::CAP_ARB_MULTISAMPLE,
       Rule::kAfterFetch,
       {entry("glSampleCoverageARB", glSampleCoverageARB)}},
      {core::CAP_ARB_TEXTURE_BORDER_CLAMP, Rule::kWhenNamed, {}},
      {core::CAP_ARB_TEXTURE_COMPRESSION,
       Rule::kAllEntryPoints,
       {entry("glCompressedTexImage2DARB", glCompressedTexImage2DARB),
        entry("glGetCompressedTexImageARB", glGetCompressedTexImageARB)}},
      {core::CAP_ARB_TRANSPOSE_MATRIX, Rule::kWhenNamed, {}},
      {core::CAP_ARB_VERTEX_PROGRAM,
       Rule::kAllEntryPoints,
       {entry("glGenProgramsARB", glGenProgramsARB),
        entry("glDeleteProgramsARB", glDeleteProgramsARB),
        entry("glBindProgramARB", glBindProgramARB),
        entry("glProgramStringARB", glProgramStringARB),
        entry("glProgramEnvParameter4fARB", glProgramEnvParameter4fARB),
        entry("glEnableVertexAttribArrayARB", glEnableVertexAttribArrayARB),
        entry("glDisableVertexAttribArrayARB", glDisableVertexAttribArrayARB),
        entry("glProgramLocalParameter4fvARB", glProgramLocalParameter4fvARB),
        entry("glVertexAttribPointerARB", glVertexAttribPointerARB),
        entry("glGetProgramEnvParameterfvARB", glGetProgramEnvParameterfvARB)}},
      {core::CAP_ARB_FRAGMENT_PROGRAM, Rule::kWhenNamed, {}},
      {core::CAP_ARB_VERTEX_BUFFER_OBJECT,
       Rule::kAllEntryPoints,
       {entry("glBindBufferARB", glBindBufferARB), entry("glDeleteBuffersARB", glDeleteBuffersARB),
        entry("glGenBuffersARB", glGenBuffersARB), entry("glIsBufferARB", glIsBufferARB),
        entry("glBufferDataARB", glBufferDataARB), entry("glBufferSubDataARB", glBufferSubDataARB),
        entry("glGetBufferSubDataARB", glGetBufferSubDataARB),
        entry("glMapBufferARB", glMapBufferARB), entry("glUnmapBufferARB", glUnmapBufferARB),
        entry("glGetBufferParameterivARB", glGetBufferParameterivARB),
        entry("glGetBufferPointervARB", glGetBufferPointervARB)}},
      {core::CAP_ARB_TEXTURE_CUBE_MAP, Rule::kWhenNamed, {}},
      {core::CAP_EXT_BGRA, Rule::kWhenNamed, {}},
      {core::CAP_EXT_TEXTURE_FILTER_ANISOTROPIC, Rule::kWhenNamed, {}},
      {core::CAP_EXT_TEXTURE3D,
       Rule::kAllEntryPoints,
       {entry("glTexImage3DEXT", glTexImage3DEXT),
        entry("glTexSubImage3DEXT", glTexSubImage3DEXT)}},
      {core::CAP_EXT_TEXTURE_EDGE_CLAMP, Rule::kWhenNamed, {}},
      {core::CAP_SGIS_GENERATE_MIPMAP, Rule::kWhenNamed, {}},
      {core::CAP_WGL_ARB_PIXEL_FORMAT,
       Rule::kAllEntryPoints,
       {entry("wglGetPixelFormatAttribivARB", wglGetPixelFormatAttribivARB),
        entry("wglGetPixelFormatAttribfvARB", wglGetPixelFormatAttribfvARB),
        entry("wglChoosePixelFormatARB", wglChoosePixelFormatARB)}},
      {core::CAP_WGL_ARB_RENDER_TEXTURE,
       Rule::kAllEntryPoints,
       {entry("wglBindTexImageARB", wglBindTexImageARB),
        entry("wglReleaseTexImageARB", wglReleaseTexImageARB),
        entry("wglSetPbufferAttribARB", wglSetPbufferAttribARB)}},
      {core::CAP_WGL_ARB_PBUFFER,
       Rule::kAllEntryPoints,
       {entry("wglCreatePbufferARB", wglCreatePbufferARB),
        entry("wglGetPbufferDCARB", wglGetPbufferDCARB),
        entry("wglReleasePbufferDCARB", wglReleasePbufferDCARB),
        entry("wglDestroyPbufferARB", wglDestroyPbufferARB),
        entry("wglQueryPbufferARB", wglQueryPbufferARB),
        // Here the pbuffer is a framebuffer object with a depth renderbuffer, which needs these.
        entry("glGenRenderbuffers", glGenRenderbuffers),
        entry("glDeleteRenderbuffers", glDeleteRenderbuffers),
        entry("glBindRenderbuffer", glBindRenderbuffer),
        entry("glRenderbufferStorage", glRenderbufferStorage),
        entry("glCheckFramebufferStatus", glCheckFramebufferStatus),
        entry("glBlitFramebuffer", glBlitFramebuffer)}},
      {core::CAP_WGL_ARB_MULTISAMPLE, Rule::kWhenNamed, {}},
      {core::CAP_NV_FRAGMENT_PROGRAM,
       Rule::kAllEntryPoints,
       {entry("glBindProgramNV", glBindProgramNV), entry("glExecuteProgramNV", glExecuteProgramNV),
        entry("glGenProgramsNV", glGenProgramsNV),
        entry("glAreProgramsResidentNV", glAreProgramsResidentNV),
        entry("glRequestResidentProgramsNV", glRequestResidentProgramsNV),
        entry("glLoadProgramNV", glLoadProgramNV),
        entry("glProgramParameter4fNV", glProgramParameter4fNV),
        entry("glProgramParameter4fvNV", glProgramParameter4fvNV),
        entry("glProgramParameters4fvNV", glProgramParameters4fvNV),
        entry("glVertexAttribPointerNV", glVertexAttribPointerNV),
        entry("glTrackMatrixNV", glTrackMatrixNV),
        entry("glProgramNamedParameter4fNV", glProgramNamedParameter4fNV),
        entry("glProgramNamedParameter4fvNV", glProgramNamedParameter4fvNV)}},
  };
  return table;
}

// Compares whole names and returns a pointer into the static table, or null for a name without a
// row. WGL_ARB_extensions_string has none, because wgl_extension_probe handles it by itself.
const Row* find_row(const char* name) {
  for (const Row& row : rows()) {
    if (std::strcmp(core::kCapabilityNames[static_cast<size_t>(row.index)], name) == 0) return &row;
  }
  return nullptr;
}

// Fetches in table order and stops at the first missing entry point, leaving the later pointers of
// the row unset. Returns whether all were found.
bool fetch(const Row& row, const ExtensionSource& source) {
  for (const EntryPoint& ep : row.entry_points) {
    void* address = source.proc_address(ep.name);
    // The slot is not written on failure, so it keeps whatever it held before.
    if (address == nullptr) return false;
    *ep.slot = reinterpret_cast<gl::Proc>(address);
  }
  return true;
}

// The status is only ever raised to FOUND. When a fetch fails under kAllEntryPoints, the value
// from caps_init stays: NOT_REQUIRED for pbuffers and render textures, NOT_FOUND for the others.
void apply(const Row& row, CapabilityTable& caps, const ExtensionSource& source) {
  uint8_t& status = caps.status[static_cast<size_t>(row.index)];
  switch (row.rule) {
    case Rule::kWhenNamed:
      status = FOUND;
      // The result is not used: with glMultiTexCoord3fARB missing, multitexture still reads FOUND,
      // while that pointer and the later ones of the row are not set.
      fetch(row, source);
      break;
    case Rule::kAfterFetch:
      fetch(row, source);
      status = FOUND;
      break;
    case Rule::kAllEntryPoints:
      if (fetch(row, source)) status = FOUND;
      break;
  }
}

using ExtensionsStringProc = const char* (*)(void* device);

// ---- This platform's equivalents of the window-system extensions ----

std::string g_window_system_string;

// Has the shape of the WGL function it stands in for, but ignores the device. The returned pointer
// is good until the string is composed again, so callers should copy the text.
const char* window_system_extensions_string(void*) {
  return g_window_system_string.c_str();
}

// Either the ARB or the EXT name is enough. A null extension string, as glGetString gives without
// a current context, counts as no support.
bool has_framebuffer_objects() {
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return ext != nullptr && (std::strstr(ext, "GL_ARB_framebuffer_object") != nullptr ||
                            std::strstr(ext, "GL_EXT_framebuffer_object") != nullptr);
}

// Each addition starts with a space, so the names stay separate whatever the platform's own string
// ends with. Whatever is named here is what wgl_extension_probe can later find, so a name is added
// only when its replacement can work.
void compose_window_system_string() {
  std::string s = platform::window_system_extensions();
  // Context attributes always do the job of the pixel-format extension.
  s += " WGL_ARB_extensions_string WGL_ARB_pixel_format";
  if (!platform::multisample_counts().empty()) s += " WGL_ARB_multisample";
  if (has_framebuffer_objects()) s += " WGL_ARB_pbuffer WGL_ARB_render_texture";
  g_window_system_string = s;
}

// The function that does each window-system entry point's job here.
void* window_system_equivalent(const char* name) {
  // If `gl` is null, `ours` is the answer; otherwise the address of `gl` is looked up at run time.
  struct Equivalent {
    const char* wgl;
    const char* gl;  // a GL entry point, or null for a function of ours
    void* ours;
  };
  // The pointers stored under WGL names therefore have other signatures than WGL's. The slot of
  // wglBindTexImageARB, for example, receives glFramebufferTexture2D, and a caller must cast it to
  // that type and pass that function's arguments.
  static const Equivalent table[] = {
      {"wglGetExtensionsStringARB", nullptr,
       reinterpret_cast<void*>(&window_system_extensions_string)},
      {"wglGetPixelFormatAttribivARB", nullptr,
       reinterpret_cast<void*>(&platform::window_attributes)},
      {"wglGetPixelFormatAttribfvARB", nullptr,
       reinterpret_cast<void*>(&platform::window_attributes)},
      {"wglChoosePixelFormatARB", nullptr, reinterpret_cast<void*>(&platform::window_create)},
      {"wglBindTexImageARB", "glFramebufferTexture2D", nullptr},
      {"wglReleaseTexImageARB", "glFramebufferTexture2D", nullptr},
      {"wglSetPbufferAttribARB", "glFramebufferRenderbuffer", nullptr},
      {"wglCreatePbufferARB", "glGenFramebuffers", nullptr},
      {"wglGetPbufferDCARB", "glBindFramebuffer", nullptr},
      {"wglReleasePbufferDCARB", "glBindFramebuffer", nullptr},
      {"wglDestroyPbufferARB", "glDeleteFramebuffers", nullptr},
      {"wglQueryPbufferARB", "glGetRenderbufferParameteriv", nullptr},
  };
  for (const Equivalent& e : table) {
    if (std::strcmp(e.wgl, name) != 0) continue;
    if (e.gl == nullptr) return e.ours;
    // The extension is checked first because some GL loaders return an address even for functions
    // the context does not support. Null here makes the row's fetch fail.
    return has_framebuffer_objects() ? platform::gl_proc_address(e.gl) : nullptr;
  }
  // A WGL name outside the table has no equivalent and is reported as missing.
  return nullptr;
}

}  // namespace

// The lambdas capture nothing, so the returned source can be copied and kept freely. Each call
// asks the context that is current at that moment.
ExtensionSource platform_extension_source() {
  ExtensionSource source;
  source.gl_string = [](unsigned name) {
    return reinterpret_cast<const char*>(glGetString(static_cast<GLenum>(name)));
  };
  source.proc_address = [](const char* name) -> void* {
    if (std::strncmp(name, "wgl", 3) == 0) {
      // Asking for this address is what composes the string, so it is ready before the returned
      // function can be called. The text depends on the GL extensions, hence the need for a
      // current context by then.
      if (std::strcmp(name, "wglGetExtensionsStringARB") == 0) compose_window_system_string();
      return window_system_equivalent(name);
    }
    return platform::gl_proc_address(name);
  };
  source.gl_integer = [](int name, int* value) { glGetIntegerv(static_cast<GLenum>(name), value); };
  return source;
}

// Replaces any earlier table, so pointers into the old one must not be kept across a probe.
// Everything starts as NOT_FOUND except the two capabilities set to NOT_REQUIRED, which keep that
// value unless their probe succeeds.
void caps_init(std::unique_ptr<CapabilityTable>& caps, const ExtensionSource& source) {
  caps = std::make_unique<CapabilityTable>();
  caps->status.fill(NOT_FOUND);
  caps->status[core::CAP_WGL_ARB_RENDER_TEXTURE] = NOT_REQUIRED;
  caps->status[core::CAP_WGL_ARB_PBUFFER] = NOT_REQUIRED;
  // Building a std::string from a null pointer is undefined, so a missing string becomes an empty
  // one.
  auto copy = [&source](unsigned name) {
    const char* s = source.gl_string(name);
    return std::string(s != nullptr ? s : "");
  };
  caps->renderer = copy(GL_RENDERER);
  caps->vendor = copy(GL_VENDOR);
  caps->version = copy(GL_VERSION);
}

// The extension string is fetched on the first call and reused by the later ones; while it is
// null, each call asks again and finds nothing. A name that is absent leaves both the status and
// the function pointers untouched.
void gl_extension_probe(const char* name, CapabilityTable& caps, const ExtensionSource& source) {
  if (caps.gl_extensions == nullptr) caps.gl_extensions = source.gl_string(GL_EXTENSIONS);
  if (caps.gl_extensions == nullptr || std::strstr(caps.gl_extensions, name) == nullptr) return;
  const Row* row = find_row(name);
  // The prefix test keeps a window-system row from being applied through the GL string.
  if (row != nullptr && std::strncmp(name, "GL_", 3) == 0) apply(*row, caps, source);
}

// Works in two stages. The name WGL_ARB_extensions_string fetches the string function, calls it
// and stores the text; every other name is searched for in that text and then applied like a GL
// row.
void wgl_extension_probe(const char* name, CapabilityTable& caps, const ExtensionSource& source,
                         void* device) {
  if (std::strcmp(name, "WGL_ARB_extensions_string") == 0) {
    void* address = source.proc_address("wglGetExtensionsStringARB");
    // Without the function the status stays NOT_FOUND, which turns every later window-system probe
    // into a no-op.
    if (address == nullptr) return;
    gl::wglGetExtensionsStringARB = reinterpret_cast<gl::Proc>(address);
    caps.status[core::CAP_WGL_ARB_EXTENSIONS_STRING] = FOUND;
    // The fetched address has a generic type and must be cast to its real signature before the
    // call.
    const char* s = reinterpret_cast<ExtensionsStringProc>(address)(device);
    // A null answer is stored as empty text: the string extension still counts as found, but no
    // other name will match.
    caps.wgl_extensions = s != nullptr ? s : "";
    return;
  }
  if (caps.status[core::CAP_WGL_ARB_EXTENSIONS_STRING] != FOUND) return;
  if (caps.wgl_extensions.find(name) == std::string::npos) return;
  const Row* row = find_row(name);
  if (row != nullptr && std::strncmp(name, "WGL_", 4) == 0) apply(*row, caps, source);
}

// Starts from a new table each time, but the global function pointers are not cleared, so one set
// by an earlier probe survives if its extension is not found now.
void extensions_probe(core::DemoContext& ctx, const ExtensionSource& source, void* device) {
  caps_init(ctx.caps, source);
  // WGL_ARB_extensions_string must stay first, because the names after it are looked up in the
  // text it stores. The rest may come in any order.
  for (const char* name : {"WGL_ARB_extensions_string", "WGL_ARB_pixel_format", "WGL_ARB_pbuffer",
                           "WGL_ARB_render_texture", "WGL_ARB_multisample"}) {
    wgl_extension_probe(name, *ctx.caps, source, device);
  }
  // The order is free here, as each name is checked against the same GL string and has its own
  // row.
  for (const char* name :
       {"GL_ARB_multitexture", "GL_ARB_multisample", "GL_ARB_texture_border_clamp",
        "GL_ARB_transpose_matrix", "GL_ARB_texture_compression", "GL_ARB_vertex_program",
        "GL_ARB_vertex_buffer_object", "GL_ARB_texture_cube_map", "GL_ARB_fragment_program",
        "GL_EXT_bgra", "GL_EXT_texture_filter_anisotropic", "GL_EXT_texture3D",
        "GL_EXT_texture_edge_clamp", "GL_SGIS_generate_mipmap", "GL_NV_fragment_program"}) {
    gl_extension_probe(name, *ctx.caps, source);
  }
  // glGetIntegerv leaves its output alone when it rejects a name, so the zero set here is what
  // remains if anisotropic filtering is not supported.
  int value = 0;
  source.gl_integer(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
  ctx.max_anisotropy = value;
  // Cleared again for the same reason: after an anisotropy of 16, a rejected second query would
  // otherwise report 16 texture units.
  value = 0;
  source.gl_integer(GL_MAX_TEXTURE_UNITS_ARB, &value);
  ctx.texture_units = value;
}

}  // namespace zarvo::app
