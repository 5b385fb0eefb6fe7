// DemoContext: the one engine record, owned by the application and passed down by reference.
// Each group of fields says which module writes it and when; everyone else only reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "content/mesh.h"
#include "content/scene.h"
#include "content/texture.h"
#include "core/capabilities.h"

namespace zarvo::programs {
struct ProgramCaches;
struct PostResources;
}  // namespace zarvo::programs

namespace zarvo::core {

struct DemoContext;

// One stretch of the timeline: from global time `time` on (exclusive) up to the next entry's time
// (inclusive), `scene` is shown through `camera` at scene time t - `time` + `scene_time`. The list
// is kept in increasing `time` order between two sentinels at 0 and `duration`.
struct TimelineEntry {
  TimelineEntry* next = nullptr;    // none for the last sentinel
  TimelineEntry* prev = nullptr;    // none for the first sentinel
  int32_t time = 0;                 // ms, global
  int32_t scene_time = 0;           // ms, scene time shown at `time`
  content::Scene* scene = nullptr;  // none: nothing is shown
  content::SceneCamera* camera = nullptr;
};

// A release point: at global time `time` the frame driver deletes the listed textures and objects,
// which no later timeline entry shows. Kept in increasing `time` order.
struct ReleaseEntry {
  ReleaseEntry* next = nullptr;
  ReleaseEntry* prev = nullptr;
  std::vector<int32_t> textures;  // object-texture-table indices; room for the table's count
  std::vector<int32_t> objects;   // loaded-object-table indices; room for the table's count
  int32_t texture_count = 0;      // entries used in `textures`
  int32_t object_count = 0;       // entries used in `objects`
  int32_t time = 0;               // ms, global
  int32_t done = 0;               // 1 once carried out; never carried out while looping
};

// A flat picture laid over the frames of a time window (the clip script's "play clip"), drawn by
// the clip overlay pass after the object pass. Written by the clip script's reader.
struct Clip {
  float rect[4] = {};  // x, y, width, height; (0, 0) lower left, (1, 1) upper right of the picture
  float uv[4] = {};    // u at the left edge, v at the top, u at the right, v at the bottom
  const content::Envelope* offset_x_envelope = nullptr;  // added to x; none: 0
  const content::Envelope* offset_y_envelope = nullptr;  // added to y; none: 0
  const content::Envelope* alpha_envelope = nullptr;     // opacity factor; none: 1
  const content::Envelope* scale_envelope = nullptr;     // size factor about the centre; none: 1
  uint32_t start_ms = 0;                                 // global-time window, both ends included
  uint32_t end_ms = 0;
  uint8_t electro = 0;                                  // 1: crossed by the animated bolt
  const content::TextureEntry* texture = nullptr;       // the picture; none: the clip shows nothing
  const content::TextureEntry* mask_texture = nullptr;  // its red channel is the alpha; or none
};

constexpr int kMaxClips = 128;
constexpr int kMaxClipTextures = 16;
constexpr int kMaxClipEnvelopes = 64;
constexpr int kClipEnvelopeNameSize = 64;  // aliases of at most 63 characters

// The two kinds of material program a surface binding names.
enum class ProgramKind { vertex, fragment };

// What the data modules call in modules built above them. Installed by the application before
// window creation (tests install their own); each one left unset does nothing (reads 0).
struct DemoHooks {
  // Pass 2's load of one "load scene" command: the per-scene settings, the scene file with its
  // objects, the parent links and the scene's post-processing resources.
  std::function<void(DemoContext& ctx, content::Scene& scene, const char* path)> load_scene;
  // Draws `ctx.current_scene` through `ctx.current_camera` at the scene time in ms.
  std::function<void(DemoContext& ctx, int32_t scene_time)> render_scene_frame;
  // Advances the loading bar and repaints it at once (re-entering the frame driver while warming
  // up).
  std::function<void(int32_t steps)> loading_tick;
  // The process clock in ms, the one the paint handler takes global times from.
  std::function<int32_t()> clock_ms;
  // The calendar time in seconds, read once by the typed login text to seed its changing digits;
  // headless runs install a fixed one, so that their pictures do not depend on when they ran.
  std::function<int64_t()> calendar_seconds;
  // Sizes of the object texture table and the loaded-object table.
  std::function<int32_t()> texture_table_count;
  std::function<int32_t()> object_table_count;
  // The texture-table indices of a surface's layers (the first `layer_count` `layer_textures`).
  std::function<std::span<const int32_t>(const content::SurfaceMesh& mesh)> surface_layer_textures;
  // Delete the first texture name of texture-table entry `index`, and the vertex and index buffers
  // of every surface mesh of loaded object `index`; each sets the deleted names to 0.
  std::function<void(int32_t index)> release_texture;
  std::function<void(int32_t index)> release_object_buffers;
  // Deletes one program name (never 0) of the given kind and leaves that program target disabled.
  std::function<void(ProgramKind kind, uint32_t name)> release_program;
  // Clears the colour and depth buffers to black with alpha 0: a frame that shows nothing.
  std::function<void()> clear_frame;
  // The clip script's loads: the image at `entry.prefix` as a clip picture (one still image,
  // clamped and mipmapped), and the envelope file at `path`; then the three clip programs and the
  // noise texture of the clip overlay pass.
  std::function<void(content::TextureEntry& entry)> load_clip_texture;
  std::function<void(content::Envelope& envelope, const char* path)> load_clip_envelope;
  std::function<void(DemoContext& ctx)> build_clip_resources;
};

enum PostPass : uint32_t {
  POST_GLOW = 1,
  POST_DEPTH_OF_FIELD = 2,
  POST_COLOR_MATRIX = 4,
  POST_ALL = 7,
};

struct DemoContext {
  // ---- Window and picture; written by the application shell ----
  uint8_t projection_dirty = 0;  // 1 after a size change; the renderer rebuilds its projection
  int32_t fullscreen = 0;        // 1 = full-screen mode
  int32_t music_off = 0;         // 1 = do not play the music
  int32_t width = 400;           // picture size in pixels: the largest 4:3 area in the client area
  int32_t height = 300;
  int32_t client_width = 0;  // client area in pixels
  int32_t client_height = 0;
  int32_t screen_width = 0;  // desktop size in pixels, after the display mode change
  int32_t screen_height = 0;
  int32_t color_bits = 32;  // requested colour and depth buffer bits
  int32_t depth_bits = 24;
  int32_t max_anisotropy = 0;  // largest texture anisotropy the device offers (probe)
  int32_t texture_units = 0;   // texture units the device offers (probe)
  int32_t samples = 0;         // samples per pixel, 0 = no multisampling
  int32_t refresh_rate = 0;    // Hz, full-screen only
  // The screen passes drawn, POST_* bits: all of them, as the demo draws them, unless an option
  // of ours asks to see or time the scenes without them.
  uint32_t post_passes = POST_ALL;

  // ---- Driver; written once by the extension loader before the setup dialog ----
  std::unique_ptr<CapabilityTable> caps;

  // ---- Playback clock and loading bar; written by the application shell ----
  int32_t clock_start = 0;  // ms of the process clock at global time 0; -1 until playback starts
  int32_t progress = 0;     // loading-bar steps done
  int32_t progress_total = 247;
  int32_t warmup = 0;   // 1 from the end of loading until the warm-up pass has finished
  int32_t loading = 0;  // 1 while window creation loads content

  // ---- Demo script: settings written by pass 1, scenes, timeline and release schedule by pass 2;
  // never changed after loading except `done` of release points ----
  int32_t scene_count = 0;                  // scene records allocated (= max_scenes after pass 1)
  int32_t max_scenes = 8;                   // "maxscenes"
  TimelineEntry* timeline_first = nullptr;  // sentinel at 0
  TimelineEntry* timeline_last = nullptr;   // sentinel at `duration`
  int32_t duration = 60000;                 // ms; nothing is shown after it
  int32_t start_time = 0;                   // ms; global time at which playback begins
  int32_t end_time = 60000;                 // ms; playback ends (or loops) after it
  int32_t loop = 0;  // 1 = restart at the end; the setup dialog sets it again
  ReleaseEntry* release_first = nullptr;
  ReleaseEntry* release_last = nullptr;
  std::vector<content::Scene> scenes;  // scene_count records; an empty name marks a free one
  // Owners of the list nodes above; the lists link them in time order.
  std::vector<std::unique_ptr<TimelineEntry>> timeline_nodes;
  std::vector<std::unique_ptr<ReleaseEntry>> release_nodes;
  // 1 asks the application to end the run at its next chance: after pass 1 for an invalid time
  // range, and from the frame driver at the end of the demo without looping.
  int32_t quit_requested = 0;

  // ---- Loaded content and the GL resources shared by all scenes; made while loading, kept for
  // the run (the release schedule deletes some names) ----
  content::TextureTable textures;             // the object texture table
  content::TextureSettings texture_settings;  // texture format and anisotropy, setup dialog
  content::ObjectTable objects;               // the loaded-object table
  content::MeshPrograms depth_programs;       // depth-of-field and shadow depth programs
  std::shared_ptr<programs::ProgramCaches> program_caches;  // material programs, shared by setup
  std::shared_ptr<programs::PostResources> post;            // post-processing textures, programs
  // The shadow buffer: a framebuffer object drawing into the post resources' depth texture, with
  // its depth renderbuffer; made by the first shadow pass (render/shadow_map), names from gl_names.
  uint32_t shadow_framebuffer = 0;
  uint32_t shadow_depth_buffer = 0;

  // ---- Clip script; written once by its reader during window creation, then only read ----
  Clip clips[kMaxClips];                                  // script order
  content::TextureEntry clip_textures[kMaxClipTextures];  // `prefix` holds the alias once loaded
  content::Envelope clip_envelopes[kMaxClipEnvelopes];
  char clip_envelope_names[kMaxClipEnvelopes][kClipEnvelopeNameSize] = {};  // their aliases
  int32_t clip_texture_count = 0;
  int32_t clip_count = 0;
  int32_t clip_envelope_count = 0;
  // The 3D turbulence texture of the electro clips, shared with the electro effects, and the
  // three clip programs (ARB fragment); names from gl_names, 0 until built.
  uint32_t electro_noise_texture = 0;
  uint32_t clip_electro_program = 0;
  uint32_t clip_mask_program = 0;
  uint32_t clip_program = 0;

  // ---- Frame driver; written per frame ----
  content::Scene* current_scene = nullptr;  // while loading: the scene loaded last
  content::SceneCamera* current_camera = nullptr;
  int32_t warmup_scene = 0;              // scene record being warmed up
  int32_t warmup_frame = 0;              // frames already rendered for it, 0 to 2
  content::Scene* last_scene = nullptr;  // the scene whose effects were last restarted

  DemoHooks hooks;
};

}  // namespace zarvo::core
