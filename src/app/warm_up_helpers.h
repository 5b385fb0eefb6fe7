// Helper processes that fill the driver's shader cache ahead of the warm-up. With the cache
// empty (a first run, a new driver) the warm-up spends seconds compiling the programs of every
// scene, one after another on the one thread that draws. Each helper is this program started once
// more, headless and with the same settings, drawing the warm-up of one share of the scenes only:
// what it compiles lands in the cache, where the player's own warm-up finds it when it gets there.
// Separate processes rather than threads, because drawing a scene writes the process-wide state of
// its effects. Load time only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zarvo::app {

// The share of the scenes a helper draws: `part` of `parts` (1 <= part < parts; share 0 is the
// player's own), and the settings that decide which programs are compiled.
struct WarmUpPart {
  int part = 0;
  int parts = 0;  // 0: not a helper
  int texture_format = 0;
};

// Scenes [first, end) of `scene_count` that share `part` of `parts` covers.
void warm_up_part_range(int part, int parts, int scene_count, int* first, int* end);

// How many helpers to start when none were asked for: none on a machine of few cores, where
// they would slow the player's own loading down more than they save.
int warm_up_helper_count_default(unsigned cores);

// A helper loads the whole demo before it draws its share: by default each share has at least
// this many scenes, so that a small demo is warmed up by the player alone.
constexpr int kScenesPerShare = 3;

// Into how many shares the warm-up of `scene_count` scenes is cut (1: no helpers): `asked` + 1
// with helpers asked for (-1: none asked), else by the cores and kScenesPerShare; never more
// shares than scenes.
int warm_up_parts(int asked, unsigned cores, int scene_count);
// The cores this process may run on (its affinity, as taskset sets it), at least 1.
unsigned usable_cores();

// The file whose presence says that the shader cache already holds the programs of a run keyed
// by `key` (driver strings, settings, demo file): kept inside the driver's cache folder, so that
// emptying the cache forgets it too. Empty when the cache is switched off or has no folder.
std::string shader_cache_marker(const std::string& key);

struct WarmUpHelpers {
  std::vector<pid_t> pids;
};

// Starts helpers 1 to `parts` - 1, each with `arguments` plus its share. Failures to start are
// ignored: the warm-up then compiles by itself, as without helpers.
// The helpers draw with `video_driver`, the player's, so that their pictures have its formats.
void warm_up_helpers_start(WarmUpHelpers& helpers, const std::vector<std::string>& arguments,
                           int parts, int texture_format, const std::string& video_driver);

// Ends the helpers still running and waits for them.
void warm_up_helpers_stop(WarmUpHelpers& helpers);

// In a helper: end with the player that started it.
void warm_up_helper_follow_parent();

}  // namespace zarvo::app
