/*
 * Steps a single 32-bit state shared by all callers, so an added or dropped call shifts every
 * later value.
 */
#include "core/demo_random.h"

namespace zarvo::core {

namespace {

uint32_t g_state = 1;

}  // namespace

// From state 1 the state becomes 2745024, and the value is 2745024 >> 16 = 41.
int demo_rand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 32767u);
}

void demo_srand(uint32_t seed) {
  g_state = seed;
}

}  // namespace zarvo::core
