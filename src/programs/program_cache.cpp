// The program caches: open addressing over 2081 slots, probed at load time only.
#include "programs/program_cache.h"

#include "core/error.h"
#include "programs/program_text.h"

namespace zarvo::programs {

// Picks the first slot of the probe sequence. Signature 5000 starts at 5000 mod 2081 = 838.
int program_cache_start_slot(uint32_t signature) {
  return static_cast<int>(signature % kProgramCacheSlots);
}

// The + 1 keeps the step between 1 and 97. A step of 0 would test the same slot on every probe.
// Signature 5000 gives 53 + 1 = 54, so its second probe is slot 892.
int program_cache_step(uint32_t signature) {
  return static_cast<int>(signature % 97u) + 1;
}

const ProgramCacheSlot* program_cache_find(const ProgramCache& cache, uint32_t signature,
                                           std::string_view text) {
  const int step = program_cache_step(signature);
  int slot = program_cache_start_slot(signature);
  // Bounded by the table size, so a full table cannot make the search run forever.
  for (int probe = 0; probe < kProgramCacheSlots; ++probe) {
    const ProgramCacheSlot& s = cache.slots[static_cast<size_t>(slot)];
    // A free slot proves the key absent: insertion takes the first free slot of this same
    // sequence, and slots are freed only all together.
    if (!s.used) return nullptr;
    if (s.signature == signature && s.text == text) return &s;
    slot = (slot + step) % kProgramCacheSlots;
  }
  return nullptr;
}

// Does not look for an equal key, so a caller must search first, as program_cache_get does, or the
// key would be stored twice.
int program_cache_insert(ProgramCache& cache, uint32_t signature, std::string_view text,
                         GLuint program) {
  const int step = program_cache_step(signature);
  int slot = program_cache_start_slot(signature);
  for (int probe = 0; probe < kProgramCacheSlots; ++probe) {
    ProgramCacheSlot& s = cache.slots[static_cast<size_t>(slot)];
    if (!s.used) {
      s.signature = signature;
      s.used = true;
      s.program = program;
      s.text = text;
      ++cache.count;
      return slot;
    }
    slot = (slot + step) % kProgramCacheSlots;
  }
  throw core::DemoError("", "more than " + std::to_string(kProgramCacheSlots) +
                                " different material programs: the program cache is full");
}

// Empties the table only; the GL programs whose names it held are not deleted here.
void program_cache_clear(ProgramCache& cache) {
  for (ProgramCacheSlot& s : cache.slots) s = ProgramCacheSlot{};
  cache.count = 0;
}

GLuint program_cache_get(ProgramCache& cache, uint32_t signature, const std::string& text,
                         GLenum target) {
  if (const ProgramCacheSlot* hit = program_cache_find(cache, signature, text)) return hit->program;
  // A full table must fail before a program is made that nothing would keep.
  if (cache.count >= kProgramCacheSlots) program_cache_insert(cache, signature, text, 0);
  GLuint program = 0;
  program_begin(&program, target);
  program_append(text.c_str());
  program_finish(program, target);
  // Stored only after program_finish returns, so a text that makes it throw leaves no entry
  // behind.
  program_cache_insert(cache, signature, text, program);
  return program;
}

}  // namespace zarvo::programs
