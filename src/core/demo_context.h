// DemoContext: the one engine record, owned by the application and passed down by reference.
// Each group of fields says which module writes it and when; everyone else only reads.
#pragma once

#include <cstdint>
#include <memory>

#include "core/capabilities.h"

namespace zarvo::core {

struct DemoContext {
  // ---- Window and picture; written by the application shell ----
  uint8_t projection_dirty = 0;  // 1 after a size change; the renderer rebuilds its projection
  int32_t fullscreen = 0;        // 1 = full-screen mode
  int32_t music_off = 0;         // 1 = do not play the music
  int32_t width = 400;           // picture size in pixels: the largest 4:3 area in the client area
  int32_t height = 300;
  int32_t client_width = 0;  // client area in pixels
  int32_t client_height = 0;
  int32_t screen_width = 0;  // desktop size in pixels, after the display mode change
  int32_t screen_height = 0;
  int32_t color_bits = 32;  // requested colour and depth buffer bits
  int32_t depth_bits = 24;
  int32_t max_anisotropy = 0;  // largest texture anisotropy the device offers (probe)
  int32_t texture_units = 0;   // texture units the device offers (probe)
  int32_t samples = 0;         // samples per pixel, 0 = no multisampling
  int32_t refresh_rate = 0;    // Hz, full-screen only

  // ---- Driver; written once by the extension loader before the setup dialog ----
  std::unique_ptr<CapabilityTable> caps;

  // ---- Playback clock and loading bar; written by the application shell ----
  int32_t clock_start = 0;  // ms of the process clock at global time 0; -1 until playback starts
  int32_t progress = 0;     // loading-bar steps done
  int32_t progress_total = 247;
  int32_t warmup = 0;   // 1 from the end of loading until the warm-up pass has finished
  int32_t loading = 0;  // 1 while window creation loads content
};

}  // namespace zarvo::core
