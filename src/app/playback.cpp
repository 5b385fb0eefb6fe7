/*
 * Derives the demo's time from a running clock, so a seek or a resume works by moving clock_start.
 * Seek keys take the current time, add their step and go through playback_seek, which realigns
 * clock, scene and music together.
 */
#include "app/playback.h"

#include <algorithm>

#include "app/options.h"
#include "data/frame_driver.h"

namespace zarvo::app {

namespace {

constexpr int32_t kShortSeekMs = 5000;
constexpr int32_t kLongSeekMs = 30000;

void music_follow(const PlaybackControl& control, int32_t t) {
  // With start_time 2000 and music from 0 the offset is -2000: time 5000 is music position 3000.
  if (control.music) platform::music_seek(t + control.music_offset);
}

}  // namespace

int32_t playback_time(const PlaybackControl& control, const core::DemoContext& ctx, int64_t now) {
  if (control.paused) return control.paused_at;
  return static_cast<int32_t>(now) + ctx.start_time - ctx.clock_start;
}

void playback_seek(PlaybackControl& control, core::DemoContext& ctx, int64_t now, int32_t target) {
  const int32_t last = std::min(ctx.end_time, ctx.duration);
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  target = std::clamp(target, 0, std::max(last, 0));
  // Inverts playback_time: with now 10000, start 2000 and target 1000, clock_start becomes 11000
  // and the time reads 1000.
  ctx.clock_start = static_cast<int32_t>(now) + ctx.start_time - target;
  // While paused this moves the picture; while playing, the next pause overwrites it.
  control.paused_at = target;
  data::frame_seek(ctx);
  music_follow(control, target);
}

bool playback_key(PlaybackControl& control, core::DemoContext& ctx, int64_t now,
                  platform::Key key) {
  using platform::Key;
  const int32_t t = playback_time(control, ctx, now);
  switch (key) {
    case Key::Space:
      if (control.paused) {
        // The clock goes on from the paused time, and the music from the same moment.
        control.paused = false;
        // The clock ran on during the pause; without this the picture would jump ahead by its
        // length.
        ctx.clock_start = static_cast<int32_t>(now) + ctx.start_time - control.paused_at;
        music_follow(control, control.paused_at);
        if (control.music) platform::music_pause(false);
      } else {
        control.paused = true;
        control.paused_at = t;
        if (control.music) platform::music_pause(true);
      }
      return true;
    case Key::Left:
      playback_seek(control, ctx, now, t - kShortSeekMs);
      return true;
    case Key::Right:
      playback_seek(control, ctx, now, t + kShortSeekMs);
      return true;
    case Key::PageUp:
      playback_seek(control, ctx, now, t - kLongSeekMs);
      return true;
    case Key::PageDown:
      playback_seek(control, ctx, now, t + kLongSeekMs);
      return true;
    case Key::Home:
      playback_seek(control, ctx, now, ctx.start_time);
      return true;
    case Key::Comma:
    case Key::Period:
      if (!control.paused) return false;
      playback_seek(control, ctx, now,
                    t + (key == Key::Comma ? -control.step_ms : control.step_ms));
      return true;
    default:
      return false;
  }
}

std::optional<std::string> playback_title(const PlaybackControl& control) {
  if (!control.paused) return std::nullopt;
  return "Zarvo Engine paused at " + format_time(control.paused_at);
}

}  // namespace zarvo::app
