// The shares of the warm-up that helpers draw, how many there are, and the cache's note.
#include "app/warm_up_helpers.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/scoped_env.h"

namespace zarvo::app {
namespace {

using test::ScopedEnv;

TEST(WarmUpHelpers, SharesCoverEverySceneOnceInOrder) {
  for (int scenes : {0, 1, 3, 7, 30}) {
    for (int parts : {2, 3, 8}) {
      SCOPED_TRACE(std::to_string(scenes) + " scenes, " + std::to_string(parts) + " parts");
      int next = 0;
      for (int part = 0; part < parts; ++part) {
        int first = -1, end = -1;
        warm_up_part_range(part, parts, scenes, &first, &end);
        EXPECT_EQ(first, next);
        EXPECT_GE(end - first, scenes / parts);
        EXPECT_LE(end - first, scenes / parts + 1);
        next = end;
      }
      EXPECT_EQ(next, scenes);
    }
  }
}

TEST(WarmUpHelpers, NoneOnFewCoresAndAtMostSeven) {
  const std::pair<unsigned, int> cases[] = {{0, 0}, {1, 0},  {3, 0}, {4, 1},
                                            {8, 3}, {16, 7}, {64, 7}};
  for (const auto& [cores, helpers] : cases) {
    EXPECT_EQ(warm_up_helper_count_default(cores), helpers) << cores << " cores";
  }
  struct Parts {
    int asked;
    unsigned cores;
    int scenes, parts;
  };
  const Parts shares[] = {
      {-1, 16, 26, 8},  // the sample: seven helpers
      {-1, 16, 9, 3},   // three scenes a share at least
      {-1, 16, 5, 1},   // a small demo: the player alone
      {-1, 2, 26, 1},   // two cores: no helpers
      {2, 2, 26, 3},    // asked for: as many as asked
      {5, 16, 3, 3},    // but never more shares than scenes
      {0, 16, 26, 1},  {-1, 16, 0, 1},
  };
  for (const Parts& c : shares) {
    EXPECT_EQ(warm_up_parts(c.asked, c.cores, c.scenes), c.parts)
        << c.asked << " asked, " << c.cores << " cores, " << c.scenes << " scenes";
  }
  // A process held to two cores (taskset) counts two, whatever the machine has.
  cpu_set_t all, two;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&two);
  for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++n;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const unsigned held = usable_cores();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(held, std::min(2u, unsigned(CPU_COUNT(&all))));
}

TEST(WarmUpHelpers, CacheNoteLivesInTheDriversCacheFolder) {
  ScopedEnv off("MESA_SHADER_CACHE_DISABLE", nullptr);
  ScopedEnv glsl_off("MESA_GLSL_CACHE_DISABLE", nullptr);
  {
    ScopedEnv dir("MESA_SHADER_CACHE_DIR", "/somewhere");
    const std::string a = shader_cache_marker("driver|settings A");
    EXPECT_EQ(a.rfind("/somewhere/mesa_shader_cache/zarvo-warm-", 0), 0u) << a;
    EXPECT_EQ(shader_cache_marker("driver|settings A"), a);
    EXPECT_NE(shader_cache_marker("driver|settings B"), a);
  }
  {
    ScopedEnv dir("MESA_SHADER_CACHE_DIR", nullptr);
    ScopedEnv xdg("XDG_CACHE_HOME", "/xdg");
    EXPECT_EQ(shader_cache_marker("k").rfind("/xdg/mesa_shader_cache/", 0), 0u);
    ScopedEnv no_xdg("XDG_CACHE_HOME", nullptr);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(shader_cache_marker("k").rfind("/home/u/.cache/mesa_shader_cache/", 0), 0u);
    ScopedEnv no_home("HOME", nullptr);
    EXPECT_EQ(shader_cache_marker("k"), "") << "no folder, no note";
  }
  ScopedEnv disabled("MESA_SHADER_CACHE_DISABLE", "true");
  EXPECT_EQ(shader_cache_marker("k"), "") << "a cache switched off gets no note";
}

}  // namespace
}  // namespace zarvo::app
