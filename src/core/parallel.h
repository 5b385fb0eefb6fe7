// Load-time work split over the processors: the few computations that would keep one core busy
// for a noticeable part of loading (volumes, noise textures) hand out their independent pieces.
#pragma once

#include <functional>

namespace zarvo::core {

// Processors this process may run on (its affinity mask), at least 1.
int worker_count();

// Calls `piece(i)` once for every i from 0 to `count` - 1, on up to `threads` threads (0: one per
// processor this process may run on; the calling thread is one of them). Pieces are handed out in
// order as threads come free, so uneven pieces do not leave threads waiting. `piece` must not
// throw and must not depend on the order the pieces run in.
void parallel_for(int count, const std::function<void(int)>& piece, int threads = 0);

}  // namespace zarvo::core
