// Modal dialog windows over SDL2 with the ImGui SDL2 and OpenGL2 backends; load time.
#include "platform/dialog_window.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <utility>

#include "platform/platform.h"

namespace zarvo::platform {

namespace {

DialogScript g_script;

// Gives back the caller's ImGui and GL contexts however the dialog ends.
struct CallerContexts {
  ImGuiContext* imgui = ImGui::GetCurrentContext();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext context = SDL_GL_GetCurrentContext();

  ~CallerContexts() {
    ImGui::SetCurrentContext(imgui);
    if (context != nullptr) SDL_GL_MakeCurrent(window, context);
  }
};

// The window an input event is meant for; 0 when it concerns no window.
Uint32 event_window(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    default:
      return 0;
  }
}

// Hands this window's events to ImGui; events of other windows are dropped, which is what makes
// the dialog modal. True when the user asked to close the window.
bool pump(SDL_Window* window, bool wait) {
  const Uint32 id = SDL_GetWindowID(window);
  // A quit signal closes a dialog as the user would.
  bool close = signal_exit_code() != 0;
  SDL_Event e;
  // A user's dialog idles between events rather than redrawing flat out.
  bool have = wait ? SDL_WaitEventTimeout(&e, 15) != 0 : SDL_PollEvent(&e) != 0;
  while (have) {
    const Uint32 target = event_window(e);
    if (e.type == SDL_QUIT) {
      close = true;
    } else if (target == id || target == 0) {
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) close = true;
      ImGui_ImplSDL2_ProcessEvent(&e);
    }
    have = SDL_PollEvent(&e) != 0;
  }
  return close;
}

// The dialog's own window and contexts; closed on every way out, exceptions included.
struct DialogWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ImGuiContext* imgui = nullptr;

  ~DialogWindow() {
    if (imgui != nullptr) {
      ImGui::SetCurrentContext(imgui);
      ImGui_ImplOpenGL2_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext(imgui);
    }
    if (context != nullptr) {
      SDL_GL_MakeCurrent(window, nullptr);
      SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) SDL_DestroyWindow(window);
  }
};

}  // namespace

bool dialog_run(const DialogDesc& desc, const DialogFrame& frame, std::string* error) {
  CallerContexts caller;  // declared first, so it is given back last
  DialogWindow d;

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  d.window = SDL_CreateWindow(desc.title.c_str(), desc.x, desc.y, std::max(desc.width, 1),
                              std::max(desc.height, 1), SDL_WINDOW_OPENGL);
  if (d.window != nullptr) d.context = SDL_GL_CreateContext(d.window);
  if (d.context == nullptr) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(d.window, d.context);
  SDL_GL_SetSwapInterval(1);

  d.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(d.imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // dialogs open where they are told, never from a saved layout
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForOpenGL(d.window, d.context);
  ImGui_ImplOpenGL2_Init();
  SDL_RaiseWindow(d.window);

  // Held by value: a nested dialog may replace the script while this one runs.
  const DialogScript script = g_script;
  const bool scripted = script.before_frame || script.after_frame;
  bool done = false;
  for (int n = 0; !done; ++n) {
    const bool close = pump(d.window, !scripted && n > 0);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (script.before_frame) script.before_frame(desc.title, n);
    ImGui::NewFrame();
    done = frame(close);
    // A nested dialog gives back this dialog's contexts, but be sure before drawing.
    ImGui::SetCurrentContext(d.imgui);
    SDL_GL_MakeCurrent(d.window, d.context);
    ImGui::Render();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(d.window, &width, &height);
    glViewport(0, 0, width, height);
    // The grey of a classic dialog face.
    glClearColor(212 / 255.0f, 208 / 255.0f, 200 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    if (script.after_frame) script.after_frame(desc.title, n, width, height);
    SDL_GL_SwapWindow(d.window);
  }
  return true;
}

void dialog_set_script(DialogScript script) {
  g_script = std::move(script);
}

}  // namespace zarvo::platform
