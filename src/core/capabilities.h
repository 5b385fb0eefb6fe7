// The capability table: what the graphics driver offers, probed once at start-up on the probe
// context and read-only afterwards. Code that needs to know about the driver reads this record,
// never the extension strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zarvo::core {

enum CapabilityStatus : uint8_t { NOT_FOUND = 0, NOT_REQUIRED = 1, FOUND = 2 };

// Row indices; the order is the one of the diagnostics window.
enum Capability : int {
  CAP_ARB_MULTITEXTURE = 0,
  CAP_ARB_MULTISAMPLE,
  CAP_ARB_TEXTURE_BORDER_CLAMP,
  CAP_ARB_TEXTURE_COMPRESSION,
  CAP_ARB_TRANSPOSE_MATRIX,
  CAP_ARB_VERTEX_PROGRAM,
  CAP_ARB_FRAGMENT_PROGRAM,
  CAP_ARB_VERTEX_BUFFER_OBJECT,
  CAP_ARB_TEXTURE_CUBE_MAP,
  CAP_EXT_BGRA,
  CAP_EXT_TEXTURE_FILTER_ANISOTROPIC,
  CAP_EXT_TEXTURE3D,
  CAP_EXT_TEXTURE_EDGE_CLAMP,
  CAP_SGIS_GENERATE_MIPMAP,
  CAP_WGL_ARB_EXTENSIONS_STRING,
  CAP_WGL_ARB_PIXEL_FORMAT,
  CAP_WGL_ARB_RENDER_TEXTURE,
  CAP_WGL_ARB_PBUFFER,
  CAP_WGL_ARB_MULTISAMPLE,
  CAP_NV_FRAGMENT_PROGRAM,
  CAP_COUNT
};

// Rows 0 to 18 must be FOUND or NOT_REQUIRED for the demo to start; row 19 is optional.
constexpr int kRequiredCapabilities = CAP_NV_FRAGMENT_PROGRAM;

// The extension name of each row, as the driver spells it.
extern const std::array<const char*, CAP_COUNT> kCapabilityNames;

struct CapabilityTable {
  std::array<uint8_t, CAP_COUNT> status{};  // CapabilityStatus per row
  std::string renderer;                     // copies of the driver's strings
  std::string vendor;
  std::string version;
  const char* gl_extensions = nullptr;  // the driver's own string, not copied; null until probed
  std::string wgl_extensions;           // the window-system extension string, copied

  bool found(Capability c) const { return status[c] == FOUND; }
};

}  // namespace zarvo::core
