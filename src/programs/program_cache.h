// The program caches: every material program generated while scenes load is kept here under its
// signature, so that surfaces with the same program text share one program name for the whole
// run. Cleared once when the OpenGL state is set up; written at load time only.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo::programs {

constexpr int kProgramCacheSlots = 2081;

// A slot's key is the 32-bit signature and the program's text. The signature picks the probe
// sequence; the text decides equality, so two setups share a program exactly when their texts
// are equal, even where signatures collide. An explicit `used` mark (rather than a zero
// signature) lets a setup whose signature is 0 be shared as well.
struct ProgramCacheSlot {
  uint32_t signature = 0;
  bool used = false;
  GLuint program = 0;
  std::string text;  // the program between its header line and "END\n"
};

struct ProgramCache {
  std::array<ProgramCacheSlot, kProgramCacheSlots> slots;
  int32_t count = 0;  // used slots
};

// The two tables the scene loader fills: vertex programs and fragment programs. One instance per
// run, held by the engine record.
struct ProgramCaches {
  ProgramCache vertex;
  ProgramCache fragment;
};

// Probe sequence: start at signature mod 2081, then advance by (signature mod 97) + 1 slots,
// wrapping at 2081. As 2081 is prime, the sequence visits every slot once.
int program_cache_start_slot(uint32_t signature);
int program_cache_step(uint32_t signature);

// The slot holding this key, or null.
const ProgramCacheSlot* program_cache_find(const ProgramCache& cache, uint32_t signature,
                                           std::string_view text);

// Stores the key with its program in the first free slot of the probe sequence and returns that
// slot's index. Throws core::DemoError when all 2081 slots are in use.
int program_cache_insert(ProgramCache& cache, uint32_t signature, std::string_view text,
                         GLuint program);

void program_cache_clear(ProgramCache& cache);

// The program for this key: the cached name, or a new program assembled from `text` for
// `target` (program_begin, the text, program_finish) and inserted.
GLuint program_cache_get(ProgramCache& cache, uint32_t signature, const std::string& text,
                         GLenum target);

}  // namespace zarvo::programs
