// Images decoded ahead on worker threads: the images one object (or one image sequence) is about
// to load start decoding together, while the loader goes on with other work, and each is taken
// where the sequential load would decode it. Opens, uploads, texture names and the texture table
// stay exactly those of a sequential load. A decode that fails, refuses its file or reports a
// problem is not kept: the loader decodes that image again itself, so that every message comes
// at the point of the load it always came. Load time only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/image.h"
#include "data/archive.h"

namespace zarvo::content {

// A decode made on a worker: the picture and the size fields its decoder set.
struct PrefetchedImage {
  ImageKind kind = IMAGE_UNKNOWN;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  PixelBuffer pixels;
};

class ImagePrefetch {
 public:
  // Starts decoding the archive's files at `paths` (those not in the archive are left out) on up
  // to `threads` workers (0: one fewer than the processors, at most 8). Fewer than two files are
  // not worth a thread: nothing is started and every take gives none.
  explicit ImagePrefetch(const std::vector<std::string>& paths, int threads = 0);
  // Waits for the workers; decodes not taken are dropped.
  ~ImagePrefetch();
  ImagePrefetch(const ImagePrefetch&) = delete;
  ImagePrefetch& operator=(const ImagePrefetch&) = delete;

  // The decode of `path` when one was started here and came out clean, waiting for it; once per
  // started path. None when there was none, or when it failed or reported.
  std::optional<PrefetchedImage> take(const std::string& path);

 private:
  enum State : int { PENDING = 0, RUNNING, DONE, TAKEN };  // PENDING: a new atomic's value
  struct Slot {
    std::string path;
    data::ArchiveEntry file;  // a copy: the worker's own read position
    std::optional<PrefetchedImage> result;
  };

  void work();

  std::vector<Slot> slots_;
  std::vector<std::atomic<int>> states_;
  std::atomic<size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
};

// Decodes `file` as image_kind and image_decode would, without reporting anything: none when the
// file is refused, fails or would report a problem. Safe on any thread while the archive stays
// loaded, for a file (a copy of an entry) that no other thread reads.
std::optional<PrefetchedImage> image_decode_quietly(data::ArchiveEntry& file);

}  // namespace zarvo::content
