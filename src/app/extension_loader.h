// The extension loader: builds the capability table and fetches every extension entry point into
// the process-wide pointers of core/gl_ext.h. Runs once, on the probe context, before the setup
// dialog.
#pragma once

#include <functional>
#include <memory>

#include "core/capabilities.h"
#include "core/demo_context.h"

namespace zarvo::app {

// Where the loader reads the driver from. The real source reads the current context and the
// platform; tests inject a string and a lookup of their own.
struct ExtensionSource {
  std::function<const char*(unsigned name)> gl_string;   // glGetString
  std::function<void*(const char* name)> proc_address;   // GL and window-system entry points
  std::function<void(int name, int* value)> gl_integer;  // glGetIntegerv
};

// The driver of the current context and this platform's equivalents of the window-system
// extensions: the window-system extension string is the GLX or EGL one with the names of the
// equivalents that exist (pixel formats through context attributes, multisampled configurations,
// framebuffer objects for the pbuffer and render-to-texture rows).
ExtensionSource platform_extension_source();

// Allocates the table with the initial statuses and copies the driver's strings.
void caps_init(std::unique_ptr<core::CapabilityTable>& caps, const ExtensionSource& source);

// Looks a GL extension up by substring search and, for a name of the table, sets its row and
// fetches its entry points (stopping at the first missing one).
void gl_extension_probe(const char* name, core::CapabilityTable& caps,
                        const ExtensionSource& source);

// The same for window-system extensions; "WGL_ARB_extensions_string" must come first, since the
// others are looked up in the string it fetches. `device` is handed to the string's entry point.
void wgl_extension_probe(const char* name, core::CapabilityTable& caps,
                         const ExtensionSource& source, void* device);

// The probe of the start-up sequence: caps_init, the five window-system and fifteen GL probes in
// their fixed order, then `max_anisotropy` and `texture_units`.
void extensions_probe(core::DemoContext& ctx, const ExtensionSource& source, void* device);

}  // namespace zarvo::app
