// The demo's own random generator, process-wide: every random number of the demo comes from it, and
// the look of the demo depends on its exact sequence, so it is not the C library's rand.
#pragma once

#include <cstdint>

namespace zarvo::core {

// Next value, 0 to 32767: x = x * 214013 + 2531011 (mod 2^32), value = (x >> 16) & 32767.
int demo_rand();

// Sets the generator's state; the process starts with state 1.
void demo_srand(uint32_t seed);

}  // namespace zarvo::core
