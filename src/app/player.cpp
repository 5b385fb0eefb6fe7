#include "app/player.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/benchmark.h"
#include "app/capture.h"
#include "app/engine_state.h"
#include "app/extension_loader.h"
#include "app/fatal.h"
#include "app/frame_rate.h"
#include "app/gamma.h"
#include "app/loading.h"
#include "app/music.h"
#include "app/options.h"
#include "app/picture.h"
#include "app/playback.h"
#include "app/setup_dialog.h"
#include "app/setup_logic.h"
#include "content/image_writer.h"
#include "core/demo_context.h"
#include "core/error.h"
#include "core/gl_names.h"
#include "core/load_times.h"
#include "data/archive.h"
#include "data/clip_script.h"
#include "data/demo_script.h"
#include "data/frame_driver.h"
#include "data/timeline.h"
#include "effects/binding_table.h"
#include "effects/bubbles/bubbles.h"
#include "platform/platform.h"
#include "render/object_pass.h"
#include "render/scene_frame.h"

namespace zarvo::app {

namespace {

// Escape or a closed window while loading: the load is abandoned on the way out.
struct RunCancelled {};

struct Player {
  core::DemoContext ctx;
  EngineState engine;
  platform::Window* window = nullptr;
  GammaState gamma;
  SetupChoices choices;
  FrameRateCounter frame_rate;
  bool shut_down = false;
  PlayerOptions options;
  // The process clock, or in capture the frame counter's time.
  std::function<int64_t()> clock = [] { return platform::clock_ms(); };
  int64_t captured = 0;  // playback frames captured
  VideoEncoder video;
  // A capture's read-back and its writer threads, from its first frame to its end.
  FrameReader reader;
  std::unique_ptr<FrameWriter> writer;
  std::chrono::steady_clock::time_point capture_started;
  std::string capture_error;  // set when a capture fails; the run ends with it
  Benchmark benchmark;
  int32_t music_from_ms = 0;  // where the music starts: the --start time, else its beginning
  ProgressLine progress;
  size_t frames_written = 0;               // Frame: pictures written
  bool playing = false;                    // the first frame of playback has started the clock
  bool first_frame_shown = false;          // its swap is the last mark of the load's times
  PlaybackControl playback;                // pause and seeks
  std::string title = "ZarvoEngine";       // the window title set last
  std::string rate_title = "ZarvoEngine";  // the frame-rate title, once one was measured
  WarmUpHelpers helpers;                   // running while the warm-up goes on
  std::string cache_marker;                // written when the warm-up is done; empty: none
};

// Returns false when no display answered and SDL fell back to the offscreen driver by itself,
// so that nothing would appear on screen; a driver asked for by name is taken as meant.
bool start_video(bool headless) {
  if (headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  if (!platform::init(&error)) throw core::DemoError("", "no video driver: " + error);
  return platform::video_driver() != "offscreen" || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

// --start, --frame, --end and --duration name times the demo reaches: the frame driver ends the
// demo at the first frame after the earlier of its end and its timeline's last time. Returns the
// time playback ends after: --end, --start (or the script's start) plus --duration, or the
// script's end.
int32_t check_times_in_demo(const core::DemoContext& ctx, const PlayerOptions& options) {
  const int32_t end = std::min(ctx.end_time, ctx.duration);
  auto refuse = [end](const std::string& option, int32_t asked) {
    throw core::DemoError("",
                          option + " " + format_time(asked) +
                              " is after the end of the demo, which lasts " + format_time(end),
                          "Error", 2);
  };
  if (options.mode == PlayerMode::Frame) {
    for (int32_t t : options.frame_times) {
      if (t > end) refuse("--frame", t);
    }
    return ctx.end_time;
  }
  if (options.start_ms > end) refuse("--start", options.start_ms);
  const int32_t start = options.start_ms >= 0 ? options.start_ms : ctx.start_time;
  if (options.end_ms < 0 && options.duration_ms < 0) return ctx.end_time;
  const bool by_end = options.end_ms >= 0;
  const int64_t stop = by_end ? options.end_ms : int64_t(start) + options.duration_ms;
  const std::string option = by_end ? "--end" : "--duration";
  if (stop > end) refuse(option, static_cast<int32_t>(std::min<int64_t>(stop, INT32_MAX)));
  if (stop <= start) {
    throw core::DemoError("",
                          option + " " +
                              format_time(by_end ? options.end_ms : options.duration_ms) +
                              " ends playback before it starts at " + format_time(start),
                          "Error", 2);
  }
  return static_cast<int32_t>(stop);
}

// Builds the capability table on a throw-away hidden window; also reads the display's gamma.
void probe(Player& p) {
  platform::WindowDesc desc;
  desc.title = "TempWindow";
  desc.width = 1;
  desc.height = 1;
  desc.hidden = true;
  platform::ContextAttributes attributes;
  attributes.depth_bits = 16;
  std::string error;
  platform::Window* window = platform::window_create(desc, attributes, {}, &error);
  if (window == nullptr) throw core::DemoError("", "no OpenGL context: " + error);
  const std::optional<platform::GammaRamp> saved = platform::gamma_get(window);
  gamma_state_init(p.gamma, saved ? gamma_estimate(*saved) : 1.0f);
  extensions_probe(p.ctx, platform_extension_source(), window);
  platform::window_destroy(window);
}

// --gl-info: what the diagnostics window shows, on the terminal.
int print_gl_info(Player& p) {
  probe(p);
  const core::CapabilityTable& caps = *p.ctx.caps;
  std::printf("renderer: %s\nvendor: %s\nversion: %s\n", caps.renderer.c_str(), caps.vendor.c_str(),
              caps.version.c_str());
  for (const DiagnosticsRow& row : diagnostics_rows(caps)) {
    std::printf("%s: %s\n", row.label.c_str(), row.status_text);
  }
  std::printf("max anisotropy: %d\ntexture units: %d\n", p.ctx.max_anisotropy, p.ctx.texture_units);
  return 0;
}

// The orderly way out: gamma, music, display mode, then the end of the event loop.
void shutdown(Player& p) {
  if (p.shut_down) return;
  p.shut_down = true;
  platform::gamma_restore();
  music_release();
  if (p.ctx.fullscreen) {
    platform::display_mode_restore();
    platform::cursor_show(true);
  }
  platform::request_quit(0);
}

// Every GL name of the run is deleted with the context that made it current, whichever way the
// run ended; without a main window no name was made.
void release_gl_names(Player& p) {
  effects::bubble_shared_forget();  // the streams' shared texture and programs go with the rest
  if (p.window == nullptr) {
    core::gl_names::forget_all();
    return;
  }
  platform::make_current(p.window);
  core::gl_names::release_all();
}

// A helper process that draws a share of the warm-up only (warm_up_helpers.h).
bool warm_up_helper(const Player& p) {
  return p.options.warm_up_part.parts > 0;
}

// Window creation: everything is loaded here, behind the loading bar.
void load(Player& p) {
  core::DemoContext& ctx = p.ctx;
  ctx.clock_start = -1;
  ctx.progress = 0;
  ctx.progress_total = kLoadingSteps;
  ctx.warmup = 0;
  ctx.loading = 1;
  const bool shown = !warm_up_helper(p);  // a helper's window stays hidden
  if (shown) platform::window_raise(p.window);
  platform::window_set_geometry(p.window, (ctx.screen_width - ctx.width) / 2,
                                (ctx.screen_height - ctx.height) / 2, ctx.width, ctx.height + 1);
  if (shown) platform::window_show(p.window);
  platform::repaint(p.window);
  platform::make_current(p.window);
  core::load_mark("probe_and_window");
  gamma_ramp_build(p.gamma.gamma, p.gamma.ramp);
  if (shown) platform::gamma_set(p.window, p.gamma.ramp);
  gl_state_init(ctx, p.engine);
  core::load_mark("gl_state");
  data::script_load_scenes(data::kDemoScriptPath, ctx);
  core::load_mark("scenes_and_objects");
  data::clip_script_read(data::kClipScriptPath, ctx);
  core::load_mark("clip_script");
  effects::effects_bind(ctx);
  core::load_mark("effects_bind");
  if (warm_up_helper(p)) {
    const WarmUpPart& part = p.options.warm_up_part;
    int first = 0, end = 0;
    warm_up_part_range(part.part, part.parts,
                       int(std::min<int64_t>(ctx.scene_count, int64_t(ctx.scenes.size()))), &first,
                       &end);
    ctx.warmup_scene = first;
    ctx.scene_count = end;  // the warm-up ends there; the helper ends with it
  }
  ctx.loading = 0;
  ctx.warmup = 1;
}

// Headless runs follow a frame clock instead of the process clock.
bool headless(const Player& p);
bool headless(const Player& p) {
  return p.options.mode == PlayerMode::Frame || p.options.mode == PlayerMode::Capture ||
         p.options.mode == PlayerMode::Benchmark || warm_up_helper(p);
}

// Ends a capture: the frames still in flight are written, then the encoder finishes. The first
// failure is the run's error: the encoder's own (it says why ffmpeg stopped) before the writer's.
void finish_capture(Player& p) {
  if (!p.writer) return;
  std::string error;
  if (p.reader.is_open()) {
    p.reader.flush(*p.writer);
    p.reader.release();
  }
  const bool written = p.writer->finish(&error);
  p.writer.reset();
  std::string encoder_error;
  if (p.video.is_open() && !p.video.close(&encoder_error)) error = encoder_error;
  if ((!written || !encoder_error.empty()) && p.capture_error.empty()) {
    p.capture_error = (p.options.frames_dir.empty() ? p.options.out_path + ": " : "") + error;
  }
  p.progress.end();
  // A video's speed, for the user and for benchmarks; numbered pictures end silently.
  if (p.options.quiet || !p.options.frames_dir.empty()) return;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - p.capture_started).count();
  const double demo = static_cast<double>(p.captured) / p.options.fps;
  std::fprintf(
      stderr, "zarvo: captured %lld frames (%.1f s of demo) in %.1f s: %.1f fps, %.2fx real time\n",
      static_cast<long long>(p.captured), demo, wall, wall > 0 ? p.captured / wall : 0.0,
      wall > 0 ? demo / wall : 0.0);
}

// The picture as a PNG file, from RGBA rows. Its alpha is the renderer's scratch value, not
// coverage: only the colours are kept. `rgb` is the caller's scratch buffer.
bool png_write_rgb(const std::string& path, const uint8_t* rgba, int width, int height,
                   std::vector<uint8_t>& rgb, std::string* error) {
  const size_t pixels = static_cast<size_t>(width) * height;
  rgb.resize(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
  return content::png_write_file(path, rgb.data(), width, height, 3, error);
}

// A still: false and the run's error when it cannot be written.
bool write_picture(Player& p, const std::string& path, const std::vector<uint8_t>& rgba, int width,
                   int height) {
  std::vector<uint8_t> rgb;
  std::string error;
  if (png_write_rgb(path, rgba.data(), width, height, rgb, &error)) return true;
  p.capture_error = path + ": " + error;
  return false;
}

// The progress of frame-by-frame work: where in the demo it is and how fast it goes.
void show_frame_progress(Player& p, int32_t t) {
  if (!p.progress.enabled()) return;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - p.capture_started).count();
  const double demo = static_cast<double>(p.captured) / p.options.fps;
  char line[160];
  std::snprintf(line, sizeof line, "zarvo: %6.1f s of %.1f s, %lld frames, %.2fx real time",
                t / 1000.0, std::min(p.ctx.end_time, p.ctx.duration) / 1000.0,
                static_cast<long long>(p.captured), wall > 0 ? demo / wall : 0.0);
  p.progress.show(line);
}

// Frame: writes the picture of the time in force, then seeks to the next time asked for, as the
// seek keys of a window do, or ends the run after the last.
void keep_still(Player& p, const std::vector<uint8_t>& rgba, int width, int height) {
  const std::vector<int32_t>& times = p.options.frame_times;
  const int index = static_cast<int>(p.frames_written);
  const bool numbered = out_pattern_valid(p.options.out_path);
  const std::string path =
      numbered ? out_pattern_name(p.options.out_path, index) : p.options.out_path;
  if (!write_picture(p, path, rgba, width, height) || ++p.frames_written == times.size()) {
    p.progress.end();
    shutdown(p);
    return;
  }
  if (times.size() > 1) {
    char line[96];
    std::snprintf(line, sizeof line, "zarvo: frame %zu of %zu", p.frames_written + 1, times.size());
    p.progress.show(line);
  }
  playback_seek(p.playback, p.ctx, p.clock(), times[p.frames_written]);
}

// Starts the read-back and the writers of a capture at its first frame: numbered pictures from
// several threads, or one thread feeding ffmpeg. False and the run's error when ffmpeg cannot be
// started.
bool start_capture(Player& p, const Rect& picture) {
  // Frames in flight: enough that a driver copying on its own is never waited for.
  constexpr int kInFlight = 3;
  const ReadBackSupport support = read_back_support();
  if (!p.options.frames_dir.empty()) {
    // PNG compression is slower than a frame: a few threads keep up with the renderer.
    constexpr int kPictureThreads = 4;
    const std::string folder = p.options.frames_dir;
    p.writer = std::make_unique<FrameWriter>(
        picture.width, picture.height, kPictureThreads + 2, kPictureThreads,
        [folder, picture](const CaptureFrame& frame, std::string* error) {
          thread_local std::vector<uint8_t> rgb;
          char name[32];
          std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(frame.index));
          const std::string path = (std::filesystem::path(folder) / name).string();
          if (png_write_rgb(path, frame.pixels.data(), picture.width, picture.height, rgb, error)) {
            return true;
          }
          *error = path + ": " + *error;
          return false;
        });
    p.reader.open(picture.x, picture.y, picture.width, picture.height, GL_RGBA, kInFlight, support);
    p.capture_started = std::chrono::steady_clock::now();
    return true;
  }
  std::string error;
  const std::string music = access("demo.mp3", R_OK) == 0 ? "demo.mp3" : "";
  // The driver's own byte order, so the read-back copies rows as they are.
  if (!p.video.open(p.options.out_path, picture.width, picture.height, p.options.fps, music,
                    p.music_from_ms, p.options.crf, "bgra", &error)) {
    p.capture_error = p.options.out_path + ": " + error;
    return false;
  }
  VideoEncoder* video = &p.video;
  // A few frames of slack for the moments the encoder falls behind.
  p.writer = std::make_unique<FrameWriter>(
      picture.width, picture.height, 4, 1, [video](const CaptureFrame& frame, std::string* error) {
        if (video->write(frame.pixels.data(), frame.pixels.size())) return true;
        *error = "ffmpeg stopped";
        return false;
      });
  p.reader.open(picture.x, picture.y, picture.width, picture.height, GL_BGRA, kInFlight, support);
  p.capture_started = std::chrono::steady_clock::now();
  return true;
}

// Keeps the frame just drawn (before the swap), as the mode asks, and moves the frame clock on.
// A benchmark swaps the frame itself, inside its timing; every other mode leaves that to paint.
void capture(Player& p, int32_t t, std::chrono::steady_clock::time_point frame_start,
             std::chrono::steady_clock::time_point issued) {
  if (!headless(p)) return;
  const core::DemoContext& ctx = p.ctx;
  if (p.captured == 0) p.capture_started = std::chrono::steady_clock::now();
  ++p.captured;
  if (p.options.mode == PlayerMode::Benchmark) {
    benchmark_frame(p.benchmark, ctx, t, frame_start, issued,
                    [&p] { platform::swap_buffers(p.window); });
    show_frame_progress(p, t);
    return;
  }
  // The client area below the window's extra row (see the size handler): exactly --size.
  const Rect picture = {0, 0, ctx.client_width, ctx.client_height};
  if (p.options.mode == PlayerMode::Frame) {
    const std::vector<uint8_t> rgba =
        read_frame(picture.x, picture.y, picture.width, picture.height);
    keep_still(p, rgba, picture.width, picture.height);
    return;
  }
  if (!p.writer && !start_capture(p, picture)) {
    shutdown(p);
    return;
  }
  if (!p.reader.read(*p.writer)) {
    finish_capture(p);
    if (p.capture_error.empty()) p.capture_error = "a frame could not be read back";
    shutdown(p);
    return;
  }
  show_frame_progress(p, t);
}

void paint(Player& p) {
  core::DemoContext& ctx = p.ctx;
  const auto frame_start = std::chrono::steady_clock::now();
  if (ctx.loading || ctx.warmup) {
    platform::make_current(p.window);
    draw_loading_bar(ctx);
    platform::swap_buffers(p.window);
    if (!ctx.warmup) return;
  }
  int32_t t = playback_time(p.playback, ctx, p.clock());
  // Seeks move `clock_start` anywhere, -1 included: the player keeps its own note of the start.
  if (!ctx.warmup && !ctx.loading && !p.playing) {
    if (warm_up_helper(p)) {
      shutdown(p);
      return;
    }
    p.playing = true;
    // The loading bar switches lighting back on, and only the end of a played frame switches it
    // off: without this the first frame would be drawn lit where every later one is not, and the
    // picture at a time would depend on whether it was the first.
    glDisable(GL_LIGHTING);
    warm_up_helpers_stop(p.helpers);
    if (!p.cache_marker.empty()) {
      if (FILE* f = std::fopen(p.cache_marker.c_str(), "w")) std::fclose(f);
    }
    music_start(ctx.music_off != 0, p.music_from_ms);
    p.playback.music = !headless(p) && ctx.music_off == 0;
    p.playback.music_offset = p.music_from_ms - ctx.start_time;
    p.playback.step_ms = 1000 / std::max(p.options.fps, 1);
    ctx.clock_start = static_cast<int32_t>(p.clock());
    t = ctx.start_time;
    data::archive_close();
    core::load_mark("warm_up");
  }
  platform::make_current(p.window);
  const Rect viewport = picture_viewport(ctx);
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  if (data::frame_drive(t, ctx) == 0) return;
  if (ctx.quit_requested) {
    p.progress.end();
    finish_capture(p);
    shutdown(p);
    return;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  draw_black_bars(ctx);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  const auto issued = std::chrono::steady_clock::now();  // the frame's GL calls are all issued
  glFlush();
  if (p.options.load_times && !p.first_frame_shown) {
    glFinish();  // the first frame is drawn, not only handed to the driver
  }
  if (!ctx.fullscreen) {
    if (std::optional<std::string> rate = p.frame_rate.frame(platform::clock_ms())) {
      p.rate_title = *rate;
    }
    // Paused, the title says where; playing, it shows the last frame rate measured.
    const std::string title = playback_title(p.playback).value_or(p.rate_title);
    if (title != p.title) {
      p.title = title;
      platform::window_set_title(p.window, title);
    }
  }
  capture(p, t, frame_start, issued);
  if (p.options.mode != PlayerMode::Benchmark) platform::swap_buffers(p.window);
  if (!p.first_frame_shown) {
    p.first_frame_shown = true;
    core::load_mark("first_frame");
  }
}

void install_hooks(Player& p) {
  core::DemoContext& ctx = p.ctx;
  ctx.hooks.loading_tick = [&p](int32_t steps) {
    if (platform::quit_requested()) throw RunCancelled{};
    loading_tick(p.ctx, steps, [&p] { platform::repaint(p.window); });
    if (headless(p) && p.ctx.progress_total > 0) {
      char line[64];
      std::snprintf(line, sizeof line, "zarvo: loading %d%%",
                    std::min(100, p.ctx.progress * 100 / p.ctx.progress_total));
      p.progress.show(line);
    }
  };
  ctx.hooks.clock_ms = [&p] { return static_cast<int32_t>(p.clock()); };
  ctx.hooks.calendar_seconds = [&p] { return calendar_seconds(p.options.mode); };
  ctx.hooks.load_scene = [&p](core::DemoContext& ctx, content::Scene& scene, const char* path) {
    engine_load_scene(ctx, p.engine, scene, path);
  };
  ctx.hooks.texture_table_count = [&ctx] { return ctx.textures.count; };
  ctx.hooks.object_table_count = [&ctx] {
    return static_cast<int32_t>(ctx.objects.objects.size());
  };
  ctx.hooks.surface_layer_textures = [](const content::SurfaceMesh& mesh) {
    return std::span<const int32_t>(mesh.layer_textures, static_cast<size_t>(mesh.layer_count));
  };
  gl_hooks_install(ctx);
  content::image_set_failure_hook([&p](const std::string& file, const std::string& message) {
    (void)file;
    // The player shows the same failure; its helper keeps quiet.
    if (!warm_up_helper(p)) platform::message_box(message, content::kImageFailureCaption);
  });
  ctx.hooks.render_scene_frame = [](core::DemoContext& ctx, int32_t time_ms) {
    if (!ctx.warmup) {
      render::render_scene_frame(ctx, time_ms);
      return;
    }
    // A warm-up frame is drawn for the programs its draws compile; the loading bar is drawn over
    // its picture at once. Nothing reads it back, so the rasteriser need not fill it.
    glEnable(GL_RASTERIZER_DISCARD);
    render::render_scene_frame(ctx, time_ms);
    glDisable(GL_RASTERIZER_DISCARD);
  };
  render::render_passes().objects = render::draw_scene_objects;
  data::archive_set_open_hook([&p](int steps) {
    if (!p.ctx.warmup && p.ctx.hooks.loading_tick) p.ctx.hooks.loading_tick(steps);
  });
}

}  // namespace

int64_t calendar_seconds(PlayerMode mode) {
  if (mode == PlayerMode::Play) return static_cast<int64_t>(std::time(nullptr));
  return kHeadlessCalendarSeconds;
}

namespace {

// With the shader cache lacking this run's programs, helpers compile the later scenes' programs
// while the player loads and warms up the first ones (warm_up_helpers.h).
void start_warm_up_helpers(Player& p) {
  const core::DemoContext& ctx = p.ctx;
  const PlayerOptions& o = p.options;
  const int parts = warm_up_parts(o.warm_up_helpers, usable_cores(), ctx.scene_count);
  if (parts <= 1) return;
  std::error_code error;
  const auto demo_size = std::filesystem::file_size("demo.dat", error);
  const auto demo_time = std::filesystem::last_write_time("demo.dat", error);
  const auto program_time = std::filesystem::last_write_time("/proc/self/exe", error);
  char settings[160];
  std::snprintf(settings, sizeof settings, "%dx%d s%d a%d t%d p%u %s %llu %lld %lld", ctx.width,
                ctx.height, ctx.samples, ctx.texture_settings.anisotropy,
                ctx.texture_settings.texture_format, ctx.post_passes,
                platform::video_driver().c_str(), static_cast<unsigned long long>(demo_size),
                static_cast<long long>(demo_time.time_since_epoch().count()),
                static_cast<long long>(program_time.time_since_epoch().count()));
  p.cache_marker =
      shader_cache_marker(ctx.caps->renderer + "|" + ctx.caps->version + "|" + settings);
  if (p.cache_marker.empty() || std::filesystem::exists(p.cache_marker, error)) return;
  std::vector<std::string> arguments = {
      "--data",
      ".",
      "--quiet",
      "--size",
      std::to_string(ctx.width) + "x" + std::to_string(ctx.height),
      "--samples",
      std::to_string(ctx.samples),
      "--anisotropy",
      std::to_string(ctx.texture_settings.anisotropy)};
  if (ctx.post_passes == 0) arguments.push_back("--no-post");
  warm_up_helpers_start(p.helpers, arguments, parts, ctx.texture_settings.texture_format,
                        platform::video_driver());
}

int run(Player& p, const PlayerOptions& options) {
  core::DemoContext& ctx = p.ctx;
  p.options = options;
  p.progress = ProgressLine(options.quiet);
  core::load_times_start();
  if (warm_up_helper(p)) warm_up_helper_follow_parent();
  // A helper draws with the driver its player named for it.
  const bool display = start_video(headless(p) && !warm_up_helper(p));
  if (!display && options.mode == PlayerMode::Play) {
    throw core::DemoError("",
                          "no display to play on (neither DISPLAY nor WAYLAND_DISPLAY answers); "
                          "--capture FILE.mp4 or --frame M:S:MS --out FILE.png render the demo "
                          "without one");
  }
  if (!display && !options.quiet) std::fprintf(stderr, "zarvo: no display, running offscreen\n");
  if (options.mode == PlayerMode::GlInfo) return print_gl_info(p);
  if (!options.data_dir.empty() && chdir(options.data_dir.c_str()) != 0) {
    throw core::DemoError(options.data_dir, "cannot enter the folder");
  }
  data::archive_load("demo.dat");
  data::script_read_settings(data::kDemoScriptPath, ctx);
  core::load_mark("archive_and_settings");
  if (ctx.quit_requested) {
    throw core::DemoError(data::kDemoScriptPath, "the demo ends before it starts");
  }
  const int32_t end_time = check_times_in_demo(ctx, options);
  // Headless runs never play sound, so they open no audio device; a video takes the file itself.
  if (!headless(p)) music_open("demo.mp3");
  probe(p);

  if (options.start_ms >= 0) {
    ctx.start_time = options.start_ms;
    p.music_from_ms = options.start_ms;
  }
  ctx.end_time = end_time;
  if (options.mode == PlayerMode::Frame) {
    // The first time starts playback; a seek takes the run to each of the others, in the order
    // given, so a time before one already drawn must still find all it shows.
    ctx.start_time = options.frame_times[0];
    if (options.frame_times.size() > 1) ctx.seekable = 1;
  }
  if (!options.frames_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.frames_dir, error);
    if (error)
      throw core::DemoError(options.frames_dir, "cannot make the folder: " + error.message());
  }
  ctx.post_passes = options.post_passes ? core::POST_ALL : 0u;
  // A window's keys seek, backwards too.
  if (options.mode == PlayerMode::Play) ctx.seekable = 1;
  if (headless(p)) {
    // The clock follows the frames, so the music cannot play along; a video gets the file.
    p.clock = [&p] { return p.captured * 1000 / std::max(p.options.fps, 1); };
    ctx.loop = 0;
  }
  // Nobody can answer a dialog on a display that does not exist.
  if (options.no_setup || headless(p) || platform::video_driver() == "offscreen") {
    ctx.fullscreen = options.windowed || headless(p) ? 0 : 1;
    ctx.width = options.width;
    ctx.height = options.height;
    ctx.samples = options.samples;
    ctx.texture_settings.anisotropy = std::min(options.anisotropy, ctx.max_anisotropy);
    ctx.refresh_rate =
        refresh_rate_for(platform::display_modes(), ctx.color_bits, ctx.width, ctx.height);
    ctx.music_off = options.music_off || headless(p) ? 1 : 0;
    if (options.loop >= 0 && !headless(p)) ctx.loop = options.loop;
  } else if (!setup_dialog(ctx, p.choices, p.gamma)) {
    music_release();
    return platform::signal_exit_code();
  } else {
    ctx.loop = p.choices.loop;
    ctx.texture_settings.texture_format = p.choices.texture_format;
    ctx.texture_settings.anisotropy = p.choices.anisotropy;
  }
  if (warm_up_helper(p)) {
    ctx.texture_settings.texture_format = options.warm_up_part.texture_format;
  } else {
    start_warm_up_helpers(p);
  }

  // Full screen: the display changes before the window that fills it exists. A display without
  // the mode says so and the demo plays in a window of that size.
  if (ctx.fullscreen) {
    if (platform::display_mode_set({ctx.width, ctx.height, ctx.color_bits, ctx.refresh_rate})) {
      platform::cursor_show(false);
    } else {
      platform::message_box("The display has no " + std::to_string(ctx.width) + "x" +
                                std::to_string(ctx.height) + " mode at " +
                                std::to_string(ctx.color_bits) +
                                " bits per pixel; the demo plays in a window instead.",
                            "Error");
      ctx.fullscreen = 0;
    }
  }
  platform::desktop_size(&ctx.screen_width, &ctx.screen_height);
  install_hooks(p);
  platform::WindowHandlers handlers;
  handlers.create = [&p](platform::Window* window) {
    p.window = window;
    load(p);
  };
  // A window is one row taller than its picture size; a still or a video is exactly that size,
  // so headless runs lay the picture and its bars out below the extra row and leave it out.
  handlers.size = [&p](int w, int h) { picture_resize(p.ctx, w, headless(p) ? h - 1 : h); };
  handlers.paint = [&p] { paint(p); };
  handlers.key_down = [&p](platform::Key key) {
    if (key == platform::Key::Escape) shutdown(p);
    if (key == platform::Key::F1) platform::cursor_show(true);
    if (p.playing && !headless(p)) playback_key(p.playback, p.ctx, p.clock(), key);
  };
  handlers.close = [&p] { shutdown(p); };
  handlers.destroy = [&p] { shutdown(p); };

  platform::WindowDesc desc;
  desc.title = "ZarvoEngine";
  desc.width = ctx.width;
  desc.height = ctx.height;
  desc.popup = ctx.fullscreen != 0;
  desc.hidden = warm_up_helper(p);
  platform::ContextAttributes attributes;
  attributes.color_bits = ctx.color_bits;
  attributes.depth_bits = ctx.depth_bits;
  attributes.samples = ctx.samples;
  std::string error;
  p.window = platform::window_create(desc, attributes, handlers, &error);
  if (p.window == nullptr) throw core::DemoError("", "no OpenGL context: " + error);
  platform::screensaver_inhibit();
  const int code = platform::run_event_loop(p.window);
  finish_capture(p);
  if (!p.capture_error.empty()) throw core::DemoError("", p.capture_error);
  if (options.mode == PlayerMode::Benchmark) {
    std::fputs(benchmark_report(p.benchmark, core::load_times()).c_str(), stdout);
  }
  if (options.load_times) std::fputs(load_report(core::load_times()).c_str(), stderr);
  return code;
}

// A failure of the run, shown to the user (a helper only ends): showing it restores the display
// and destroys every window, and with their contexts every GL name.
int fail(Player& p, const core::DemoError& error) {
  if (warm_up_helper(p)) return 1;
  const int code = report_failure(error);
  p.window = nullptr;
  return code;
}

}  // namespace

int player_run(const PlayerOptions& options) {
  Player player;
  int code = 0;
  try {
    code = run(player, options);
  } catch (const RunCancelled&) {
    code = platform::signal_exit_code();
  } catch (const core::DemoError& error) {
    code = fail(player, error);
  } catch (const std::exception& error) {
    // Whatever else a reader ran into (memory, say) ends the run the same way.
    code = fail(player, core::DemoError("", error.what()));
  }
  warm_up_helpers_stop(player.helpers);
  shutdown(player);
  release_gl_names(player);
  platform::shutdown();
  data::archive_close();
  return code;
}

}  // namespace zarvo::app
