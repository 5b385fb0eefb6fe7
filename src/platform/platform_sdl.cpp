// The platform layer over SDL2, with EGL or GLX for the window system's own queries.
#include <EGL/egl.h>
#include <GL/glx.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/display_record.h"
#include "platform/platform.h"

namespace zarvo::platform {

struct Window {
  SDL_Window* sdl = nullptr;
  SDL_GLContext context = nullptr;
  WindowHandlers handlers;
  ContextAttributes attributes;
  int reported_width = -1, reported_height = -1;  // last size handed to the size handler
};

namespace {

struct State {
  bool video = false;
  int64_t clock_base = 0;
  bool quit = false;
  int quit_code = 0;
  std::vector<Window*> windows;
  // What must be given back to the user's display on the way out.
  std::optional<GammaRamp> saved_gamma;
  bool gamma_changed = false;
  // The full-screen mode chosen by display_mode_set; the main window enters it as it is made.
  std::optional<DisplayMode> mode;
  SDL_DisplayMode sdl_mode{};
  bool signal_handled = false;
};

State g;

// SIGINT, SIGTERM and SIGHUP (the terminal closed) end the run like the user closing the window:
// the handler only notes the signal, and the next pump of an event loop turns it into a quit
// event, which every event loop of ours already handles. SDL keeps handlers of its own for SIGINT
// and SIGTERM; ours sits in front of them and passes the signal on.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_signal = 0;
constexpr size_t kQuitSignalCount = std::size(kQuitSignals);
bool g_signal_taken[kQuitSignalCount] = {};
void (*g_previous_handlers[kQuitSignalCount])(int) = {};  // SDL's handler, or SIG_DFL

void on_signal(int sig) {
  g_signal = sig;
  for (size_t i = 0; i < kQuitSignalCount; ++i) {
    void (*previous)(int) = g_previous_handlers[i];
    if (kQuitSignals[i] == sig && previous != SIG_DFL) previous(sig);
  }
  // SDL's handler puts itself back in place; put ours back in front of it.
  struct sigaction ours {};
  ours.sa_handler = on_signal;
  sigemptyset(&ours.sa_mask);
  sigaction(sig, &ours, nullptr);
}

// A signal the parent told us to ignore (nohup, say) stays ignored, and a handler with
// extended information is someone else's business.
void signals_take() {
  for (size_t i = 0; i < kQuitSignalCount; ++i) {
    struct sigaction old {};
    sigaction(kQuitSignals[i], nullptr, &old);
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler == SIG_IGN ||
        old.sa_handler == on_signal) {
      continue;
    }
    g_previous_handlers[i] = old.sa_handler;
    g_signal_taken[i] = true;
    struct sigaction ours {};
    ours.sa_handler = on_signal;
    sigemptyset(&ours.sa_mask);
    sigaction(kQuitSignals[i], &ours, nullptr);
  }
}

// Gives SDL its handlers back (and the others their defaults), so that quitting SDL puts the
// defaults back.
void signals_release() {
  for (size_t i = 0; i < kQuitSignalCount; ++i) {
    if (!g_signal_taken[i]) continue;
    struct sigaction previous {};
    previous.sa_handler = g_previous_handlers[i];
    sigemptyset(&previous.sa_mask);
    sigaction(kQuitSignals[i], &previous, nullptr);
    g_signal_taken[i] = false;
    g_previous_handlers[i] = nullptr;
  }
}

// The display's own calls, or the recorded display of the tests; what is saved and when it is
// given back is decided above these, the same for both.
bool device_ramp_get(Window* w, GammaRamp& ramp) {
  if (display_record::active()) {
    ramp = display_record::ramp_get();
    return true;
  }
  return SDL_GetWindowGammaRamp(w->sdl, ramp.red, ramp.green, ramp.blue) == 0;
}

bool device_ramp_set(Window* w, const GammaRamp& ramp) {
  if (display_record::active()) {
    display_record::ramp_set(ramp);
    return true;
  }
  return SDL_SetWindowGammaRamp(w->sdl, ramp.red, ramp.green, ramp.blue) == 0;
}

// Bits per pixel of a display mode's format; a 4-byte format counts as 32, and drivers that
// leave the format open use the desktop's.
int mode_bits(Uint32 format) {
  if (format == SDL_PIXELFORMAT_UNKNOWN) {
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    format = desktop.format;
  }
  return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
}

// The display's mode of exactly that size and depth, at the refresh rate asked for or else the
// display's first (its highest) for that size.
bool device_mode_find(const DisplayMode& mode, SDL_DisplayMode* found) {
  const int count = SDL_GetNumDisplayModes(0);
  bool have = false;
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != mode.width || m.h != mode.height) continue;
    if (mode_bits(m.format) != mode.bits_per_pixel) continue;
    if (!have || m.refresh_rate == mode.refresh_rate) *found = m;
    have = true;
    if (m.refresh_rate == mode.refresh_rate) break;
  }
  return have;
}

// Leaving full screen makes SDL put the desktop mode back.
void device_mode_leave() {
  if (display_record::active()) {
    display_record::mode_leave();
    return;
  }
  for (Window* w : g.windows) {
    if ((SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN) != 0)
      SDL_SetWindowFullscreen(w->sdl, 0);
  }
}

Window* find_window(Uint32 id) {
  for (Window* w : g.windows) {
    if (SDL_GetWindowID(w->sdl) == id) return w;
  }
  return nullptr;
}

void set_gl_attributes(const ContextAttributes& a) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  const int channel = a.color_bits >= 24 ? 8 : 5;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.color_bits >= 24 ? 8 : 6);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha_bits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth_bits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil_bits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, a.double_buffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples > 0 ? a.samples : 0);
}

// One attempt at a window with a context of exactly `a`; cleans up after itself on failure.
bool try_create(Window* w, const WindowDesc& desc, const ContextAttributes& a, std::string* error) {
  set_gl_attributes(a);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  flags |= desc.popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
  // The mode switch itself happens when the window is first shown.
  const bool fullscreen = desc.popup && g.mode && !display_record::active();
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  w->sdl = SDL_CreateWindow(desc.title.c_str(), desc.x, desc.y, std::max(desc.width, 1),
                            std::max(desc.height, 1), flags);
  if (w->sdl != nullptr && fullscreen) SDL_SetWindowDisplayMode(w->sdl, &g.sdl_mode);
  if (w->sdl != nullptr) w->context = SDL_GL_CreateContext(w->sdl);
  if (w->context == nullptr) {
    if (error != nullptr) *error = SDL_GetError();
    if (w->sdl != nullptr) SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
    return false;
  }
  w->attributes = a;
  return true;
}

void report_size(Window* w) {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w->sdl, &width, &height);
  if (width == w->reported_width && height == w->reported_height) return;
  w->reported_width = width;
  w->reported_height = height;
  if (w->handlers.size) w->handlers.size(width, height);
}

Key key_of(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_F1:
      return Key::F1;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_COMMA:
      return Key::Comma;
    case SDLK_PERIOD:
      return Key::Period;
    default:
      return Key::Other;
  }
}

void dispatch(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      if (g_signal != 0) request_quit(signal_exit_code());
      for (Window* w : g.windows) {
        if (w->handlers.close) {
          w->handlers.close();
          return;
        }
      }
      request_quit(0);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Window* w = find_window(e.window.windowID);
        if (w != nullptr && w->handlers.close) {
          w->handlers.close();
        } else {
          request_quit(0);
        }
      }
      break;
    case SDL_KEYDOWN: {
      Window* w = find_window(e.key.windowID);
      if (w == nullptr || !w->handlers.key_down) break;
      w->handlers.key_down(key_of(e.key.keysym.sym));
      break;
    }
    default:
      break;
  }
}

void pump(Window* window) {
  SDL_Event e{};
  // A signal is handled once, as the quit event it stands for; SDL may send its own as well.
  if (g_signal != 0 && !g.signal_handled) {
    g.signal_handled = true;
    e.type = SDL_QUIT;
    dispatch(e);
  }
  while (SDL_PollEvent(&e)) dispatch(e);
  // Sizes are compared rather than taken from events: not every driver sends resize events.
  for (Window* w : g.windows) {
    if (w == window || window == nullptr) report_size(w);
  }
}

}  // namespace

bool init(std::string* error) {
  if (g.video) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  g.video = true;
  signals_take();
  g.clock_base = static_cast<int64_t>(SDL_GetTicks64());
  g.quit = false;
  g.quit_code = 0;
  g.signal_handled = false;
  return true;
}

void shutdown() {
  gamma_restore();
  audio_close();
  display_mode_restore();
  while (!g.windows.empty()) window_destroy(g.windows.back());
  signals_release();
  if (g.video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
  g.video = false;
  g.saved_gamma.reset();
}

std::string video_driver() {
  const char* name = g.video ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? name : "";
}

Window* window_create(const WindowDesc& desc, const ContextAttributes& attributes,
                      WindowHandlers handlers, std::string* error) {
  auto* w = new Window;
  w->handlers = std::move(handlers);
  bool made = try_create(w, desc, attributes, error);
  if (!made && attributes.samples > 0) {
    // No configuration offers these samples: take what the system chooses without them.
    ContextAttributes plain = attributes;
    plain.samples = 0;
    made = try_create(w, desc, plain, error);
  }
  if (!made) {
    delete w;
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->sdl, w->context);
  g.windows.push_back(w);
  if (display_record::active() && !desc.hidden) {
    display_record::window_created(desc.width, desc.height, desc.popup);
  }
  if (w->handlers.create) w->handlers.create(w);
  return w;
}

void window_destroy(Window* window) {
  if (window == nullptr) return;
  for (size_t i = 0; i < g.windows.size(); ++i) {
    if (g.windows[i] == window) {
      g.windows.erase(g.windows.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (window->handlers.destroy) window->handlers.destroy();
  if (SDL_GL_GetCurrentContext() == window->context) SDL_GL_MakeCurrent(window->sdl, nullptr);
  SDL_GL_DeleteContext(window->context);
  SDL_DestroyWindow(window->sdl);
  delete window;
}

void window_set_title(Window* window, const std::string& title) {
  SDL_SetWindowTitle(window->sdl, title.c_str());
}

void window_set_geometry(Window* window, int x, int y, int width, int height) {
  SDL_SetWindowPosition(window->sdl, x, y);
  SDL_SetWindowSize(window->sdl, std::max(width, 1), std::max(height, 1));
}

void window_show(Window* window) {
  SDL_ShowWindow(window->sdl);
}

void window_raise(Window* window) {
  SDL_RaiseWindow(window->sdl);
}

void window_client_size(const Window* window, int* width, int* height) {
  SDL_GL_GetDrawableSize(window->sdl, width, height);
}

ContextAttributes window_attributes(const Window* window) {
  return window->attributes;
}

void make_current(Window* window) {
  SDL_GL_MakeCurrent(window->sdl, window->context);
}

void release_current(Window* window) {
  SDL_GL_MakeCurrent(window->sdl, nullptr);
}

void swap_buffers(Window* window) {
  SDL_GL_SwapWindow(window->sdl);
}

void* gl_proc_address(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

int run_event_loop(Window* window) {
  while (!g.quit) {
    pump(nullptr);
    if (g.quit) break;
    if (window->handlers.paint) window->handlers.paint();
  }
  return g.quit_code;
}

void repaint(Window* window) {
  pump(window);
  if (window->handlers.paint) window->handlers.paint();
}

void request_quit(int code) {
  if (g.quit) return;
  g.quit = true;
  g.quit_code = code;
}

bool quit_requested() {
  return g.quit;
}

int signal_exit_code() {
  return g_signal != 0 ? 128 + g_signal : 0;
}

int64_t clock_ms() {
  return static_cast<int64_t>(SDL_GetTicks64()) - g.clock_base;
}

void message_box(const std::string& text, const std::string& caption) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  // Offscreen and dummy drivers have no screen to show a box on; neither does a run before init.
  const std::string driver = video_driver();
  if (driver.empty() || driver == "offscreen" || driver == "dummy") return;
  SDL_Window* owner = g.windows.empty() ? nullptr : g.windows.front()->sdl;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), owner);
}

void desktop_size(int* width, int* height) {
  if (g.mode) {
    *width = g.mode->width;
    *height = g.mode->height;
    return;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    *width = 0;
    *height = 0;
    return;
  }
  *width = mode.w;
  *height = mode.h;
}

std::vector<DisplayMode> display_modes() {
  if (display_record::active()) return display_record::modes();
  SDL_DisplayMode desktop{};
  SDL_GetDesktopDisplayMode(0, &desktop);
  std::vector<DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    modes.push_back({m.w, m.h, mode_bits(m.format), m.refresh_rate});
  }
  // Drivers without a mode list (offscreen) still have the desktop's mode.
  if (modes.empty() && desktop.w > 0 && desktop.h > 0) {
    modes.push_back({desktop.w, desktop.h, mode_bits(desktop.format), desktop.refresh_rate});
  }
  return modes;
}

bool display_mode_set(const DisplayMode& mode) {
  if (display_record::active()) {
    if (!display_record::mode_set(mode)) return false;
  } else if (!device_mode_find(mode, &g.sdl_mode)) {
    return false;
  }
  g.mode = mode;
  return true;
}

void display_mode_restore() {
  if (!g.mode) return;
  g.mode.reset();
  device_mode_leave();
}

std::optional<GammaRamp> gamma_get(Window* window) {
  GammaRamp ramp{};
  if (!device_ramp_get(window, ramp)) return std::nullopt;
  if (!g.saved_gamma) g.saved_gamma = ramp;
  return ramp;
}

bool gamma_set(Window* window, const GammaRamp& ramp) {
  if (!g.saved_gamma) gamma_get(window);
  if (!device_ramp_set(window, ramp)) return false;
  g.gamma_changed = true;
  return true;
}

void gamma_restore() {
  if (!g.gamma_changed || !g.saved_gamma) return;
  g.gamma_changed = false;
  for (Window* w : g.windows) device_ramp_set(w, *g.saved_gamma);
}

void cursor_show(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void screensaver_inhibit() {
  SDL_DisableScreenSaver();
}

std::string window_system_extensions() {
  if (Display* dpy = glXGetCurrentDisplay(); dpy != nullptr) {
    const char* s = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    return s != nullptr ? s : "";
  }
  if (EGLDisplay dpy = eglGetCurrentDisplay(); dpy != EGL_NO_DISPLAY) {
    const char* s = eglQueryString(dpy, EGL_EXTENSIONS);
    return s != nullptr ? s : "";
  }
  return "";
}

std::vector<int> multisample_counts() {
  std::vector<int> counts;
  auto note = [&counts](int samples) {
    if (samples <= 0) return;
    for (int c : counts) {
      if (c == samples) return;
    }
    counts.push_back(samples);
  };
  if (Display* dpy = glXGetCurrentDisplay(); dpy != nullptr) {
    int n = 0;
    GLXFBConfig* configs = glXGetFBConfigs(dpy, DefaultScreen(dpy), &n);
    for (int i = 0; i < n; ++i) {
      int render = 0, drawable = 0, buffers = 0, samples = 0;
      glXGetFBConfigAttrib(dpy, configs[i], GLX_RENDER_TYPE, &render);
      glXGetFBConfigAttrib(dpy, configs[i], GLX_DRAWABLE_TYPE, &drawable);
      glXGetFBConfigAttrib(dpy, configs[i], GLX_SAMPLE_BUFFERS, &buffers);
      glXGetFBConfigAttrib(dpy, configs[i], GLX_SAMPLES, &samples);
      if ((render & GLX_RGBA_BIT) && (drawable & GLX_WINDOW_BIT) && buffers > 0) note(samples);
    }
    if (configs != nullptr) XFree(configs);
    return counts;
  }
  if (EGLDisplay dpy = eglGetCurrentDisplay(); dpy != EGL_NO_DISPLAY) {
    EGLint n = 0;
    eglGetConfigs(dpy, nullptr, 0, &n);
    std::vector<EGLConfig> configs(static_cast<size_t>(std::max(n, 0)));
    if (n > 0) eglGetConfigs(dpy, configs.data(), n, &n);
    for (EGLint i = 0; i < n; ++i) {
      EGLint renderable = 0, buffers = 0, samples = 0;
      eglGetConfigAttrib(dpy, configs[static_cast<size_t>(i)], EGL_RENDERABLE_TYPE, &renderable);
      eglGetConfigAttrib(dpy, configs[static_cast<size_t>(i)], EGL_SAMPLE_BUFFERS, &buffers);
      eglGetConfigAttrib(dpy, configs[static_cast<size_t>(i)], EGL_SAMPLES, &samples);
      if ((renderable & EGL_OPENGL_BIT) && buffers > 0) note(samples);
    }
  }
  return counts;
}

}  // namespace zarvo::platform
