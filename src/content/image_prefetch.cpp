// Images decoded ahead on worker threads, taken in the order the loader reads them.
#include "content/image_prefetch.h"

#include <algorithm>

#include "content/texture.h"
#include "core/parallel.h"

namespace zarvo::content {

std::optional<PrefetchedImage> image_decode_quietly(data::ArchiveEntry& file) {
  bool reported = false;
  image_quiet_reports(&reported);
  std::optional<PrefetchedImage> out;
  try {
    PrefetchedImage image;
    TextureEntry sizes;
    image.kind = image_kind(&file);
    std::optional<PixelBuffer> pixels = image_decode(sizes, &file, image.kind);
    if (pixels && !reported) {
      image.width = sizes.width;
      image.height = sizes.height;
      image.bits = sizes.bits;
      image.pixels = std::move(*pixels);
      out = std::move(image);
    }
  } catch (...) {
    // Refused or out of memory: the loader's own decode meets the same and says so.
  }
  image_quiet_reports(nullptr);
  return out;
}

ImagePrefetch::ImagePrefetch(const std::vector<std::string>& paths, int threads) {
  if (paths.size() < 2) return;
  for (const std::string& path : paths) {
    // Looked up without opening: an open is a step of the loading bar, which the loader takes.
    const data::ArchiveEntry* entry = data::archive_find(path.c_str());
    if (entry == nullptr) continue;
    Slot slot{path, *entry, std::nullopt};
    slot.file.scan_stream = nullptr;  // the copy never scans; the stream stays the entry's
    slots_.push_back(std::move(slot));
  }
  states_ = std::vector<std::atomic<int>>(slots_.size());  // all PENDING (0)
  if (threads <= 0) threads = std::clamp(core::worker_count() - 1, 1, 8);
  threads = std::min<int>(threads, int(slots_.size()));
  for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
}

ImagePrefetch::~ImagePrefetch() {
  // Slots not begun yet are claimed here, so that the workers stop after what they hold.
  for (std::atomic<int>& s : states_) {
    int expected = PENDING;
    s.compare_exchange_strong(expected, TAKEN);
  }
  for (std::thread& t : threads_) t.join();
}

void ImagePrefetch::work() {
  for (size_t i = next_++; i < slots_.size(); i = next_++) {
    int expected = PENDING;
    if (!states_[i].compare_exchange_strong(expected, RUNNING)) continue;
    std::optional<PrefetchedImage> result = image_decode_quietly(slots_[i].file);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slots_[i].result = std::move(result);
      states_[i].store(DONE);
    }
    done_.notify_all();
  }
}

std::optional<PrefetchedImage> ImagePrefetch::take(const std::string& path) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].path != path) continue;
    if (states_[i].load() == TAKEN) continue;  // taken before: a later slot of the same path
    // Workers take the slots in order, as the loader does: one not begun is next in line.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return states_[i].load() == DONE; });
    states_[i].store(TAKEN);
    return std::move(slots_[i].result);
  }
  return std::nullopt;
}

}  // namespace zarvo::content
