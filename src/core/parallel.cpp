// Load-time work split over the processors.
#include "core/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace zarvo::core {

int worker_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }
  return std::max(1, CPU_COUNT(&set));
}

void parallel_for(int count, const std::function<void(int)>& piece, int threads) {
  if (count <= 0) return;
  if (threads <= 0) threads = worker_count();
  threads = std::min(threads, count);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) piece(i);
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads - 1));
  try {
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones running, and this one, share the pieces.
  }
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace zarvo::core
