// The frame driver: warm-up chain and playback branch. Per frame.
#include "data/frame_driver.h"

#include <algorithm>

#include "data/release_schedule.h"
#include "data/timeline.h"

namespace zarvo::data {
namespace {

constexpr int kWarmupFrames = 2;

void restart_all(core::DemoContext& ctx) {
  for (content::Scene& s : ctx.scenes) restart_effects(s);
}

int32_t process_clock(const core::DemoContext& ctx) {
  return ctx.hooks.clock_ms ? ctx.hooks.clock_ms() : 0;
}

void render(core::DemoContext& ctx, int32_t scene_time) {
  if (ctx.hooks.render_scene_frame) ctx.hooks.render_scene_frame(ctx, scene_time);
}

int warmup_step(core::DemoContext& ctx) {
  if (ctx.warmup_frame == kWarmupFrames) {
    ctx.warmup_frame = 0;
    ++ctx.warmup_scene;
  }
  if (ctx.warmup_scene >= std::min<int64_t>(ctx.scene_count, int64_t(ctx.scenes.size()))) {
    ctx.warmup_scene = 0;
    ctx.warmup = 0;
    restart_all(ctx);
    return 0;
  }
  content::Scene& scene = ctx.scenes[size_t(ctx.warmup_scene)];
  ctx.current_scene = &scene;
  ctx.current_camera = &scene.cameras[0];
  render(ctx, ctx.warmup_frame * 1000 / 30);
  ++ctx.warmup_frame;
  if (ctx.hooks.loading_tick) ctx.hooks.loading_tick(1);
  return 0;
}

// The end of the demo: restart the clock when looping (the music plays on), else ask to quit.
void end_or_loop(core::DemoContext& ctx) {
  if (ctx.loop) {
    ctx.clock_start = process_clock(ctx);
  } else {
    ctx.quit_requested = 1;
  }
}

// Nothing released is ever loaded again, so a demo that loops or can seek releases nothing: its
// second pass, or a time before a release point reached again, shows what the first showed.
// Everything is loaded before the first frame either way, so this costs no peak memory.
void release_due(core::DemoContext& ctx, int32_t t) {
  if (ctx.loop || ctx.seekable) return;
  ReleaseEntry* due = nullptr;
  for (ReleaseEntry* r = ctx.release_first; r != nullptr && r->time < t; r = r->next) due = r;
  if (due != nullptr && due->done == 0) {
    due->done = 1;
    release_run(ctx, *due);
  }
}

}  // namespace

void restart_effects(content::Scene& scene) {
  const int count = std::clamp(scene.effect_count, 0, content::kMaxEffectSlots);
  for (int i = 0; i < count; ++i) scene.effects[i].restart = 1;
}

void frame_seek(core::DemoContext& ctx) {
  ctx.last_scene = nullptr;
}

int frame_drive(int32_t t, core::DemoContext& ctx) {
  if (ctx.warmup) return warmup_step(ctx);

  if (t > ctx.end_time) {
    end_or_loop(ctx);
    if (ctx.loop) restart_all(ctx);
    return 1;
  }
  release_due(ctx, t);

  const TimelineEntry* entry = timeline_entry_at(ctx, t);
  if (entry == nullptr && ctx.timeline_first != nullptr) {
    end_or_loop(ctx);
    return 1;
  }

  content::Scene* scene = entry != nullptr ? entry->scene : nullptr;
  ctx.current_scene = scene;
  ctx.current_camera = entry != nullptr ? entry->camera : nullptr;
  if (scene != nullptr) scene->global_time = t;
  if (scene != nullptr && scene != ctx.last_scene) {
    restart_effects(*scene);
    ctx.last_scene = scene;
  }
  if (scene != nullptr && ctx.current_camera != nullptr) {
    render(ctx, t - entry->time + entry->scene_time);
  } else if (ctx.hooks.clear_frame) {
    ctx.hooks.clear_frame();
  }
  return 1;
}

}  // namespace zarvo::data
