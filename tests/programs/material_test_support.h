// Helpers of the material generator tests: setups in one line, and a finished program's whole text
// through the assembly's sink.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <initializer_list>
#include <string>

#include "programs/material_setup.h"
#include "programs/program_text.h"

namespace zarvo::programs::test {

inline MaterialSetup setup_with(std::initializer_list<int32_t> lights,
                                std::initializer_list<uint32_t> layers) {
  MaterialSetup s;
  for (int32_t type : lights) s.light_types[static_cast<size_t>(s.light_count++)] = type;
  for (uint32_t flags : layers) s.layer_flags[static_cast<size_t>(s.layer_count++)] = flags;
  return s;
}

// Runs `make` with the assembly's sink set and returns the one text it loaded.
template <typename Make>
std::string loaded_text(Make make) {
  std::string text;
  int loads = 0;
  program_set_sink([&](GLenum, std::string_view t) {
    text = t;
    ++loads;
  });
  make();
  program_set_sink({});
  return loads == 1 ? text : "<" + std::to_string(loads) + " programs loaded>";
}

}  // namespace zarvo::programs::test
