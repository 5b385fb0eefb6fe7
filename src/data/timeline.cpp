// The timeline: sentinels and the insertion of plays, with their splitting rules. Load time.
#include "data/timeline.h"

#include <algorithm>
#include <memory>

namespace zarvo::data {
namespace {

TimelineEntry* make_entry(core::DemoContext& ctx) {
  ctx.timeline_nodes.push_back(std::make_unique<TimelineEntry>());
  return ctx.timeline_nodes.back().get();
}

void free_entry(core::DemoContext& ctx, TimelineEntry* e) {
  auto owned = std::find_if(ctx.timeline_nodes.begin(), ctx.timeline_nodes.end(),
                            [e](const std::unique_ptr<TimelineEntry>& p) { return p.get() == e; });
  if (owned != ctx.timeline_nodes.end()) ctx.timeline_nodes.erase(owned);
}

// Links a new entry in front of `n` (which has a predecessor: it is never the first sentinel).
TimelineEntry* insert_before(core::DemoContext& ctx, TimelineEntry* n) {
  TimelineEntry* e = make_entry(ctx);
  e->prev = n->prev;
  e->next = n;
  n->prev->next = e;
  n->prev = e;
  return e;
}

}  // namespace

void timeline_init(core::DemoContext& ctx) {
  ctx.timeline_nodes.clear();
  TimelineEntry* first = make_entry(ctx);
  TimelineEntry* last = make_entry(ctx);
  first->next = last;
  last->prev = first;
  last->time = ctx.duration;
  ctx.timeline_first = first;
  ctx.timeline_last = last;
}

void timeline_insert(core::DemoContext& ctx, int32_t t1, int32_t t2, int32_t t3,
                     content::Scene* scene, content::SceneCamera* camera) {
  // A play that does not move forward would put its resume entry before its own start.
  if (ctx.timeline_first == nullptr || t3 <= t2) return;
  const int64_t x64 = int64_t(t1) + t3 - t2;
  const int32_t x = int32_t(std::min<int64_t>(x64, INT32_MAX));

  // What is shown at x, to resume it there. Copied, since the entry may be overwritten or removed.
  TimelineEntry shown;
  for (const TimelineEntry* n = ctx.timeline_first; n != nullptr; n = n->next) {
    if (x > n->time && n->next != nullptr && x < n->next->time) {
      shown = *n;
      break;
    }
  }

  // Where the new entry goes: overwrite an entry starting at t1, or follow the one in force there.
  TimelineEntry* e = nullptr;
  for (TimelineEntry* n = ctx.timeline_first; n != nullptr; n = n->next) {
    if (t1 == n->time) {
      e = n;
      break;
    }
    if (t1 > n->time && n->next != nullptr && t1 < n->next->time) {
      e = insert_before(ctx, n->next);
      e->time = t1;
      break;
    }
  }
  if (e == nullptr) return;
  e->scene_time = t2;
  e->scene = scene;
  e->camera = camera;

  TimelineEntry* n = e->next;
  while (n != nullptr) {
    if (x > n->time) {
      if (n == ctx.timeline_last) break;
      TimelineEntry* next = n->next;
      n->prev->next = next;
      next->prev = n->prev;
      free_entry(ctx, n);
      n = next;
      continue;
    }
    // x == n->time: n itself begins where the play ends and stays in force after it.
    if (x < n->time) {
      TimelineEntry* resume = insert_before(ctx, n);
      resume->time = x;
      resume->scene = shown.scene;
      resume->camera = shown.camera;
      resume->scene_time = int32_t(int64_t(shown.scene_time) - shown.time + x);
    }
    break;
  }
}

const TimelineEntry* timeline_entry_at(const core::DemoContext& ctx, int32_t t) {
  const TimelineEntry* entry = ctx.timeline_first;
  while (entry != nullptr && entry->next != nullptr && entry->next->time < t) entry = entry->next;
  if (entry != nullptr && entry == ctx.timeline_last && t > entry->time) return nullptr;
  return entry;
}

}  // namespace zarvo::data
