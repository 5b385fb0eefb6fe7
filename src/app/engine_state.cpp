/*
 * Prepares the OpenGL state and the shared tables that loading relies on, then fills two sets of
 * callbacks: the scene hooks in `EngineState`, which build objects and material programs during a
 * load, and the hooks in the context, through which other modules clear, load and delete GL
 * things. gl_state_init comes before engine_load_scene, because the load runs through the scene
 * hooks it installs. The lambdas hold the context by reference, so both sets are tied to its
 * lifetime. The release functions at the end do the work of two context hooks and look their
 * target up by table index.
 */
#include "app/engine_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "content/envelope.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "core/load_times.h"
#include "data/timeline.h"
#include "effects/scene_settings.h"
#include "programs/depth_programs.h"
#include "programs/post_resources.h"
#include "programs/program_cache.h"
#include "programs/surface_programs.h"
#include "render/clip_overlay.h"
#include "render/gl_state.h"

namespace zarvo::app {

// The tables are emptied before the mesh context is made from them, and the object hooks are
// installed before they are wrapped. Swapping the last two would move an object_build not yet set
// into the wrapper, or let the install replace the timed one.
void gl_state_init(core::DemoContext& ctx, EngineState& state) {
  ctx.textures.count = 0;
  ctx.objects.objects.clear();
  ctx.program_caches = std::make_shared<programs::ProgramCaches>();
  ctx.post = std::make_shared<programs::PostResources>();
  for (content::Scene& scene : ctx.scenes) {
    scene.settings = &ctx;
    for (content::SceneCamera& camera : scene.cameras) camera = content::SceneCamera{};
    // Ends the name at its first character, so it reads as empty; the remaining characters are
    // left as they were.
    scene.name[0] = '\0';
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DITHER);
  // Clockwise triangles count as front faces, the reverse of OpenGL's default, so the culling
  // enabled above drops counterclockwise ones.
  glFrontFace(GL_CW);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  // Rows of uploaded pixels follow each other without padding. A 5-pixel RGB row is 15 bytes; with
  // the default alignment of 4, GL would step 16 bytes per row and skew the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_NICEST);
  glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_NICEST);
  // With no capability table the answer is false, so the extension probe has to run first for the
  // NVIDIA path to be seen.
  render::gl_state_reset(ctx.caps != nullptr && ctx.caps->found(core::CAP_NV_FRAGMENT_PROGRAM));
  programs::depth_programs_build(ctx.depth_programs);

  // Kept in `state` because the hooks installed next are handed a reference to it.
  state.mesh.reset(new content::MeshBuildContext{ctx.objects, ctx.textures, ctx.texture_settings,
                                                 ctx.depth_programs, ctx.texture_units});
  content::object_hooks_install(state.scene_hooks, *state.mesh);
  // Timed for the benchmark's load report: an object's reading and building, its textures
  // included, and the material programs.
  state.scene_hooks.object_build = [build = std::move(state.scene_hooks.object_build)](
                                       content::Scene& scene, int32_t item) {
    // The timer lives until the lambda returns, so it spans the whole call to the moved-in
    // builder.
    const core::LoadSpanTimer timer("object_build");
    return build(scene, item);
  };
  state.scene_hooks.material_vertex_program = [&ctx](content::Scene& scene, int32_t item,
                                                     int32_t surface) {
    const core::LoadSpanTimer timer("material_programs");
    programs::surface_vertex_program(ctx, scene, item, surface);
  };
  state.scene_hooks.material_fragment_program = [&ctx](content::Scene& scene, int32_t item,
                                                       int32_t surface) {
    const core::LoadSpanTimer timer("material_programs");
    programs::surface_fragment_program(ctx, scene, item, surface);
  };
  data::timeline_init(ctx);
}

void gl_hooks_install(core::DemoContext& ctx) {
  ctx.hooks.clear_frame = [] {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  ctx.hooks.load_clip_texture = [&ctx](content::TextureEntry& entry) {
    content::clip_texture_load(entry, ctx.texture_settings);
  };
  ctx.hooks.load_clip_envelope = content::envelope_load_file;
  ctx.hooks.build_clip_resources = render::clip_overlay_resources_build;
  ctx.hooks.release_texture = [&ctx](int32_t index) { engine_release_texture(ctx, index); };
  ctx.hooks.release_object_buffers = [&ctx](int32_t index) {
    engine_release_object_buffers(ctx, index);
  };
  // Deleting the bound program leaves program 0 bound; the target is left disabled, as the object
  // pass expects between its draws.
  ctx.hooks.release_program = [](core::ProgramKind kind, uint32_t name) {
    // These pointers stay null when the extension probe did not fetch them, and then nothing is
    // deleted.
    if (gl::glBindProgramARB == nullptr || gl::glDeleteProgramsARB == nullptr) return;
    const GLenum target =
        kind == core::ProgramKind::vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    glEnable(target);
    gl::glBindProgramARB(target, name);
    // `name` is this lambda's own copy, so the caller's variable keeps its value after the
    // release.
    core::gl_names::release(core::gl_names::PROGRAM, name);
    glDisable(target);
  };
}

// The settings are applied first, so they are in place while the file loads and its hooks run.
// Parents are resolved and post-processing resources built only afterwards, on the loaded scene.
void engine_load_scene(core::DemoContext& ctx, EngineState& state, content::Scene& scene,
                       const char* path) {
  effects::scene_settings_apply(scene.render, path);
  content::scene_load(scene, path, state.scene_hooks);
  content::scene_resolve_parents(scene);
  programs::scene_post_resources_build(ctx, scene);
}

void engine_release_texture(core::DemoContext& ctx, int32_t index) {
  content::TextureEntry& entry = ctx.textures.entries[index];
  // An entry without textures is skipped; the table entry itself stays, so other indices remain
  // valid.
  if (!entry.textures.empty()) core::gl_names::release(core::gl_names::TEXTURE, entry.textures[0]);
}

// `index` must name a loaded object, since its pointer is followed unchecked. Only the GL buffers
// go; the object and its surfaces stay in the table.
void engine_release_object_buffers(core::DemoContext& ctx, int32_t index) {
  for (auto& mesh : ctx.objects.objects[static_cast<size_t>(index)]->surfaces) {
    core::gl_names::release(core::gl_names::BUFFER, mesh->vertex_buffer);
    core::gl_names::release(core::gl_names::BUFFER, mesh->index_buffer);
  }
}

}  // namespace zarvo::app
