// The release schedule: adding and filling release points at load time, carrying them out during
// playback.
#include "data/release_schedule.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "data/timeline.h"

namespace zarvo::data {
namespace {

// Sizes of the marks; the texture and object tables stay within them.
constexpr int kTextureMarks = 128;
constexpr int kObjectMarks = 256;

struct Marks {
  std::bitset<kTextureMarks> textures;
  std::bitset<kObjectMarks> objects;
};

int32_t table_count(const std::function<int32_t()>& count) {
  return count ? std::max(count(), 0) : 0;
}

bool in_marks(int32_t index, int limit) {
  return index >= 0 && index < limit;
}

// Calls `use` with every texture index the item's surfaces draw with.
template <typename F>
void for_each_texture(const core::DemoContext& ctx, const content::SceneItem& item, F&& use) {
  if (!ctx.hooks.surface_layer_textures) return;
  for (const content::SurfaceBinding& b : item.surfaces) {
    if (b.mesh == nullptr) continue;
    for (int32_t t : ctx.hooks.surface_layer_textures(*b.mesh)) use(t);
  }
}

// A null item draws no object: its `object_index` means nothing.
bool has_object(const content::SceneItem& item) {
  return !item.is_null && in_marks(item.object_index, kObjectMarks);
}

void mark_needed(const core::DemoContext& ctx, const content::Scene& scene, Marks& marks) {
  for (const content::SceneItem& item : scene.items) {
    if (!has_object(item) || marks.objects.test(size_t(item.object_index))) continue;
    for_each_texture(ctx, item, [&](int32_t t) {
      if (in_marks(t, kTextureMarks)) marks.textures.set(size_t(t));
    });
    marks.objects.set(size_t(item.object_index));
  }
}

void collect_unneeded(const core::DemoContext& ctx, const content::Scene& scene, Marks& marks,
                      ReleaseEntry& point) {
  const size_t texture_room = point.textures.capacity();
  const size_t object_room = point.objects.capacity();
  for (const content::SceneItem& item : scene.items) {
    if (!has_object(item) || marks.objects.test(size_t(item.object_index))) continue;
    for_each_texture(ctx, item, [&](int32_t t) {
      if (!in_marks(t, kTextureMarks) || size_t(t) >= texture_room) return;
      if (marks.textures.test(size_t(t))) return;
      point.textures.push_back(t);
      marks.textures.set(size_t(t));
    });
    if (size_t(item.object_index) < object_room) point.objects.push_back(item.object_index);
    marks.objects.set(size_t(item.object_index));
  }
}

// Program names of one kind, a short list: a few per surface setup of the scenes still to come.
using ProgramName = decltype(content::SurfaceBinding::vertex_program);
using ProgramNames = std::vector<ProgramName>;

bool listed(const ProgramNames& names, ProgramName name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The material programs of every item of every scene that an entry in force at or after `time`
// shows. Read when the point is carried out, not when it is collected: the program cache gives
// one name to every surface of the same setup, whatever its object, and effect setup (after the
// script is read) may still give bindings programs of its own.
void programs_in_use(const core::DemoContext& ctx, int32_t time, ProgramNames& vertex,
                     ProgramNames& fragment) {
  for (const TimelineEntry* e = timeline_entry_at(ctx, time); e != nullptr; e = e->next) {
    if (e->scene == nullptr) continue;
    for (const content::SceneItem& item : e->scene->items) {
      for (const content::SurfaceBinding& b : item.surfaces) {
        vertex.push_back(b.vertex_program);
        fragment.push_back(b.fragment_program);
      }
    }
  }
}

// Forgets a released item's program and deletes it, unless a scene still to come draws with the
// same name or it went already.
void release_program(core::DemoContext& ctx, core::ProgramKind kind, ProgramName& name,
                     ProgramNames& keep) {
  const ProgramName released = name;
  name = 0;
  if (released == 0 || listed(keep, released)) return;
  keep.push_back(released);
  if (ctx.hooks.release_program) ctx.hooks.release_program(kind, released);
}

}  // namespace

void release_add(core::DemoContext& ctx, int32_t time) {
  if (ctx.release_last != nullptr) {
    if (ctx.release_last->time > time) {
      throw core::DemoError("",
                            "release point at " + std::to_string(time) +
                                " ms comes before the one at " +
                                std::to_string(ctx.release_last->time) + " ms",
                            "Error", kReleaseScheduleExit);
    }
    if (ctx.release_last->time == time) return;
  }
  ctx.release_nodes.push_back(std::make_unique<ReleaseEntry>());
  ReleaseEntry* point = ctx.release_nodes.back().get();
  point->time = time;
  point->prev = ctx.release_last;
  if (ctx.release_last != nullptr) ctx.release_last->next = point;
  if (ctx.release_first == nullptr) ctx.release_first = point;
  ctx.release_last = point;
  release_collect(ctx, *point);
}

void release_collect(core::DemoContext& ctx, ReleaseEntry& point) {
  const int32_t time = point.time;
  const int32_t previous = point.prev != nullptr ? point.prev->time : 0;
  point.textures.clear();
  point.objects.clear();
  point.textures.reserve(size_t(table_count(ctx.hooks.texture_table_count)));
  point.objects.reserve(size_t(table_count(ctx.hooks.object_table_count)));
  point.texture_count = point.object_count = point.done = 0;
  Marks marks;

  const TimelineEntry* at = ctx.timeline_first;
  while (at != nullptr && at->time < time) at = at->next;
  if (at == nullptr) {
    throw core::DemoError(
        "", "release point at " + std::to_string(time) + " ms lies after the end of the timeline",
        "Error", kReleaseScheduleExit);
  }
  if (at != ctx.timeline_first) {
    for (const TimelineEntry* e = at->prev; e != nullptr; e = e->next) {
      if (e->scene != nullptr) mark_needed(ctx, *e->scene, marks);
    }
  }

  const TimelineEntry* e = ctx.timeline_first;
  while (e != nullptr && e->time < previous) e = e->next;
  for (; e != nullptr && e->next != nullptr && e->next->time < time; e = e->next) {
    if (e->scene != nullptr) collect_unneeded(ctx, *e->scene, marks, point);
  }
  point.texture_count = int32_t(point.textures.size());
  point.object_count = int32_t(point.objects.size());
}

void release_run(core::DemoContext& ctx, ReleaseEntry& point) {
  for (int32_t i = 0; i < point.texture_count; ++i) {
    if (ctx.hooks.release_texture) ctx.hooks.release_texture(point.textures[size_t(i)]);
  }
  if (point.object_count <= 0) return;
  // Names deleted here join the lists too, so a name shared by released items goes once.
  ProgramNames keep_vertex, keep_fragment;
  programs_in_use(ctx, point.time, keep_vertex, keep_fragment);
  for (int32_t i = 0; i < point.object_count; ++i) {
    const int32_t object = point.objects[size_t(i)];
    if (ctx.hooks.release_object_buffers) ctx.hooks.release_object_buffers(object);
    for (content::Scene& scene : ctx.scenes) {
      for (content::SceneItem& item : scene.items) {
        if (item.object_index != object) continue;
        for (content::SurfaceBinding& b : item.surfaces) {
          release_program(ctx, core::ProgramKind::vertex, b.vertex_program, keep_vertex);
          release_program(ctx, core::ProgramKind::fragment, b.fragment_program, keep_fragment);
        }
      }
    }
  }
}

}  // namespace zarvo::data
