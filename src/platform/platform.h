// The platform layer: everything the program needs from the system (windows with an OpenGL
// context, events, clock, message boxes, display modes, gamma, cursor, entry-point lookup).
// This header is the whole contract; only platform/ talks to SDL, so a second platform is one
// new .cpp. Runs on the one thread of the event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::platform {

// Starts the video subsystem. With SDL_VIDEODRIVER=offscreen this gives a real Mesa context
// with no display server. Returns false (and a reason in `error`) when no video driver works.
bool init(std::string* error);
// Restores what the program changed (display mode, gamma) and closes everything. Safe to call
// twice.
void shutdown();
// Name of the video driver in use ("x11", "wayland", "offscreen", ...), empty before init.
std::string video_driver();

// ---- Windows and contexts ----

// What the context's default framebuffer must hold.
struct ContextAttributes {
  int color_bits = 32;
  int alpha_bits = 8;
  int depth_bits = 24;
  int stencil_bits = 0;
  bool double_buffer = true;
  int samples = 0;  // 0 = no multisampling
};

struct WindowDesc {
  std::string title;
  int x = 0, y = 0;
  int width = 400, height = 300;
  bool popup = false;   // borderless (full screen); otherwise captioned with a sizing border
  bool hidden = false;  // the probe window is never shown
};

// The keys the player answers; every other key is Other.
enum class Key { Escape, F1, Space, Left, Right, PageUp, PageDown, Home, Comma, Period, Other };

struct Window;  // opaque

// The handlers of the window; any may be empty. `create` runs inside window_create, after the
// context exists and is current, so loading can run before window_create returns; it gets the
// window, which window_create has not returned yet. `paint` draws
// one frame. `close` is the user closing the window; `destroy` runs when the window goes away.
struct WindowHandlers {
  std::function<void(Window* window)> create;
  std::function<void(int client_width, int client_height)> size;
  std::function<void()> paint;
  std::function<void(Key)> key_down;
  std::function<void()> close;
  std::function<void()> destroy;
};

// Creates a window with an OpenGL compatibility-profile context made current on it. When a
// context with the requested samples cannot be made, retries without multisampling. Returns null
// and sets `error` when no context can be made at all.
Window* window_create(const WindowDesc& desc, const ContextAttributes& attributes,
                      WindowHandlers handlers, std::string* error);
// Runs the destroy handler, deletes the context and the window.
void window_destroy(Window* window);

void window_set_title(Window* window, const std::string& title);
// Moves and resizes the outer window, without painting.
void window_set_geometry(Window* window, int x, int y, int width, int height);
void window_show(Window* window);
void window_raise(Window* window);
void window_client_size(const Window* window, int* width, int* height);
// The attributes the context really got (samples 0 after the fallback).
ContextAttributes window_attributes(const Window* window);

void make_current(Window* window);
void release_current(Window* window);
void swap_buffers(Window* window);
// The address of a GL (or platform GL binding) entry point, or null when the driver lacks it.
void* gl_proc_address(const char* name);

// ---- Events ----

// Runs until request_quit: each iteration hands every pending event to the window's handlers and
// then runs its paint handler once. Returns the code given to request_quit.
int run_event_loop(Window* window);
// Hands pending events to the handlers and runs the paint handler now, before returning; lets
// loading code redraw the loading bar synchronously. Nested calls are allowed.
void repaint(Window* window);
// Ends run_event_loop at its next iteration with `code`.
void request_quit(int code);
bool quit_requested();
// SIGINT, SIGTERM and SIGHUP (the terminal closed) arrive as a quit event, like the user closing
// the window; after one came, this is the code the run ends with (128 + the signal's number, as
// shells expect), else 0. A signal the parent ignores (nohup) stays ignored.
int signal_exit_code();

// ---- Clock ----

// Monotonic milliseconds since init (wall time, not processor time).
int64_t clock_ms();

// ---- Messages ----

// Shows `text` in a modal box titled `caption` and prints both on stderr, so headless runs keep
// the message. Never fails: without a display the box is skipped.
void message_box(const std::string& text, const std::string& caption);

// ---- Music ----

// Opens the default audio device for music at 44100 Hz. False (and a reason) when there is none.
bool audio_open(std::string* error);
// Makes the music stream from a whole file in memory; the bytes must outlive the stream. Any
// format the mixer decodes (MP3, Ogg, WAV) is accepted. False when the device is not open or the
// bytes do not decode.
bool music_load(const uint8_t* bytes, size_t size, std::string* error);
// Starts the stream once, `from_ms` milliseconds into the music; it plays in real time on its
// own. False when the stream does not start there (it then plays from its start, or not at all).
bool music_play(int32_t from_ms = 0);
bool music_playing();
// Pauses or resumes the stream where it is.
void music_pause(bool paused);
// Moves the stream to `ms` into the music, starting it again when it had played to its end, and
// keeping it paused when it was. False when there is no stream or the mixer cannot seek in it.
bool music_seek(int32_t ms);
// Where the mixer is in the stream, in ms; -1 without a stream or when the mixer cannot say.
int32_t music_position_ms();
// Frees the stream and closes the device. Safe to call twice.
void audio_close();

// ---- Display ----

struct DisplayMode {
  int width = 0, height = 0;
  int bits_per_pixel = 0;  // a 4-byte-per-pixel mode counts as 32
  int refresh_rate = 0;    // Hz, 0 when unknown
};

// The desktop's size; after display_mode_set, the size of that mode.
void desktop_size(int* width, int* height);
// The modes of the first display in the driver's order.
std::vector<DisplayMode> display_modes();
// Switches the display to `mode` for full screen, before the window that fills it exists: the
// next popup window is made full screen in that mode (the switch shows when the window is
// shown). Returns false, changing nothing, when the display offers no mode of that size and
// depth. The previous mode is restored by display_mode_restore (and by shutdown).
bool display_mode_set(const DisplayMode& mode);
void display_mode_restore();

struct GammaRamp {
  uint16_t red[256];
  uint16_t green[256];
  uint16_t blue[256];
};

// Reads the display's ramp through `window`; nullopt when the display has none to give.
std::optional<GammaRamp> gamma_get(Window* window);
// Sets the ramp through `window`; false when refused (Wayland, virtual displays): go on without.
// The ramp read by the first gamma_get is restored by gamma_restore and by shutdown.
bool gamma_set(Window* window, const GammaRamp& ramp);
void gamma_restore();
// Tests set ZARVO_DISPLAY_RECORD to a file to replace the display's ramp and modes by a recorded
// one (platform/display_record.h); everything above works the same on it.

void cursor_show(bool visible);
void screensaver_inhibit();

// ---- Platform equivalents of the original's window-system extensions ----

// The window system's own extension string (GLX or EGL) for the current context, empty if none.
std::string window_system_extensions();
// Sample counts of the multisampled framebuffer configurations, each once, in the order met.
std::vector<int> multisample_counts();

}  // namespace zarvo::platform
