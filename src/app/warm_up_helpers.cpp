/*
 * Cuts the warm-up into shares of scenes and runs every share but the player's own in a child
 * process. The share count comes first; starting then spawns the running executable once per
 * remaining share and records the process ids, which stopping uses to kill and reap the children.
 * The marker path is worked out separately, from the environment variables that place the shader
 * cache.
 */
#include "app/warm_up_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/parallel.h"

extern char** environ;

namespace zarvo::app {

// Each share ends on the same formula the next one starts with, so no scene is missed or drawn
// twice: 10 scenes in 3 parts give 0-3, 3-6 and 6-10. The 64-bit product cannot overflow.
void warm_up_part_range(int part, int parts, int scene_count, int* first, int* end) {
  if (parts <= 0 || scene_count <= 0) {
    *first = *end = 0;
    return;
  }
  *first = int(int64_t(scene_count) * part / parts);
  *end = int(int64_t(scene_count) * (part + 1) / parts);
}

// The 1 taken off is the player's own share: 2 cores give no helper, 8 give 3, and 16 or more give
// 7.
int warm_up_helper_count_default(unsigned cores) {
  // Each helper draws on a core of its own; the player keeps half the machine.
  return int(std::clamp<unsigned>(cores / 2, 1, 8)) - 1;
}

// A request skips the core and scenes-per-share limits, but not the scene count. With none asked,
// 8 cores and 10 scenes give min(4, 3) = 3 shares.
int warm_up_parts(int asked, unsigned cores, int scene_count) {
  const int parts =
      asked >= 0 ? asked + 1
                 : std::min(warm_up_helper_count_default(cores) + 1, scene_count / kScenesPerShare);
  return std::max(1, std::min(parts, scene_count));
}

unsigned usable_cores() {
  return unsigned(core::worker_count());
}

std::string shader_cache_marker(const std::string& key) {
  const auto off = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 ||
                                std::strcmp(value, "yes") == 0);
  };
  if (off("MESA_SHADER_CACHE_DISABLE") || off("MESA_GLSL_CACHE_DISABLE")) return "";
  std::string folder;
  // A variable that is set but empty counts as unset, and the next one is tried.
  if (const char* dir = std::getenv("MESA_SHADER_CACHE_DIR"); dir != nullptr && *dir != 0) {
    folder = dir;
  } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg != 0) {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    folder = std::string(home) + "/.cache";
  } else {
    return "";
  }
  char name[64];
  std::snprintf(name, sizeof name, "/mesa_shader_cache/zarvo-warm-%016zx",
                std::hash<std::string>{}(key));
  return folder + name;
}

void warm_up_helpers_start(WarmUpHelpers& helpers, const std::vector<std::string>& arguments,
                           int parts, int texture_format, const std::string& video_driver) {
  // The player's environment with its video driver named, and two drawing threads: the helpers'
  // pictures are thrown away, their compiled programs are what counts.
  std::vector<std::string> environment;
  // Inherited values are dropped first, since a duplicate name could leave the old one in effect.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 &&
        std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) {
      environment.emplace_back(*e);
    }
  }
  environment.push_back("SDL_VIDEODRIVER=" + video_driver);
  environment.push_back("LP_NUM_THREADS=2");
  std::vector<char*> envp;
  // These pointers lead into the strings, so the environment list must not change from here until
  // the last spawn.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // A helper says nothing: the player reports whatever goes wrong itself.
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  for (int part = 1; part < parts; ++part) {
    std::vector<std::string> texts = {"zarvo"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    texts.push_back("--warm-up-part");
    texts.push_back(std::to_string(part) + "," + std::to_string(parts) + "," +
                    std::to_string(texture_format));
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Only started children are recorded: a pid left at 0 would make the later kill hit the
    // player's own process group.
    if (posix_spawn(&pid, "/proc/self/exe", &files, nullptr, argv.data(), envp.data()) == 0) {
      helpers.pids.push_back(pid);
    }
  }
  posix_spawn_file_actions_destroy(&files);
}

void warm_up_helpers_stop(WarmUpHelpers& helpers) {
  // All are signalled before the first wait, so they end side by side. One that already exited
  // keeps its pid until it is waited for.
  for (pid_t pid : helpers.pids) kill(pid, SIGKILL);
  for (pid_t pid : helpers.pids) waitpid(pid, nullptr, 0);
  helpers.pids.clear();
}

void warm_up_helper_follow_parent() {
  // The setting is not inherited from the parent, so the helper has to make this call itself.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
}

}  // namespace zarvo::app
