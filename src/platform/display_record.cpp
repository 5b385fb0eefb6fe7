// The recorded display of display_record.h.
#include "platform/display_record.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zarvo::platform::display_record {

namespace {

// Plays the part of a display with a gamma ramp held in memory and a fixed list of modes, and
// appends a line to the file for each ramp, mode or window call. The path is read from the
// environment once, and an empty value counts as unset. The logging calls need active() to be
// true, because log opens path() as it stands.
const char* path() {
  static const char* p = std::getenv("ZARVO_DISPLAY_RECORD");
  return p != nullptr && *p != '\0' ? p : nullptr;
}

// Entry 128 is 32768 in red and green but 25600 in blue.
GammaRamp initial_ramp() {
  GammaRamp r{};
  for (int i = 0; i < 256; ++i) {
    r.red[i] = static_cast<uint16_t>(i * 256);
    r.green[i] = static_cast<uint16_t>(i * 256);
    r.blue[i] = static_cast<uint16_t>(i * 200);
  }
  return r;
}

// Built on first use and returned by reference, so ramp_set can assign through it.
GammaRamp& current() {
  static GammaRamp ramp = initial_ramp();
  return ramp;
}

std::string digest(const GammaRamp& ramp) {
  uint32_t h = 2166136261u;
  for (const uint16_t* channel : {ramp.red, ramp.green, ramp.blue}) {
    for (int i = 0; i < 256; ++i) {
      // Low byte before high, so the digest does not depend on the machine's byte order: 0x8000
      // feeds 0x00, then 0x80.
      h = (h ^ (channel[i] & 0xffu)) * 16777619u;
      h = (h ^ (channel[i] >> 8)) * 16777619u;
    }
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}

// One line per change, flushed at once: the process may end right after.
void log(const std::string& line) {
  if (std::FILE* f = std::fopen(path(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

}  // namespace

bool active() {
  return path() != nullptr;
}

GammaRamp ramp_get() {
  log("ramp read " + digest(current()));
  return current();
}

void ramp_set(const GammaRamp& ramp) {
  current() = ramp;
  log("ramp set " + digest(ramp));
}

std::vector<DisplayMode> modes() {
  return {{320, 240, 32, 60}, {640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}};
}

bool mode_set(const DisplayMode& mode) {
  const std::string size = std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                           std::to_string(mode.bits_per_pixel);
  for (const DisplayMode& m : modes()) {
    // The refresh rate is not compared: 640x480x32 at 75 Hz is accepted, 640x480x16 is refused.
    if (m.width == mode.width && m.height == mode.height &&
        m.bits_per_pixel == mode.bits_per_pixel) {
      log("mode set " + size);
      return true;
    }
  }
  log("mode refused " + size);
  return false;
}

void mode_leave() {
  // No current mode is kept here, so there is nothing to reset.
  log("mode desktop");
}

void window_created(int width, int height, bool popup) {
  log("window " + std::to_string(width) + "x" + std::to_string(height) +
      (popup ? " popup" : " framed"));
}

}  // namespace zarvo::platform::display_record
