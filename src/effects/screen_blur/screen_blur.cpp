// The screen blur effect.
#include "effects/screen_blur/screen_blur.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "content/envelope.h"
#include "content/scene.h"
#include "core/gl_ext.h"
#include "programs/post_resources.h"
#include "programs/program_slots.h"
#include "programs/program_text.h"
#include "render/gl_state.h"
#include "render/screen_pass.h"

namespace zarvo::effects {

namespace {

// Builds two fragment programs at load time and each frame redraws the screen through one, then
// the other. The dialect picked in setup is kept beside the program names, because creating,
// binding, setting parameters and enabling the pass state all depend on it and must agree. Both
// passes go through one helper that copies the screen, binds, sets the size and draws, so the
// second pass filters what the first one drew.
struct ScreenBlurState {
  programs::FragmentDialect dialect = programs::FragmentDialect::ARB;
  GLuint horizontal = 0;  // fragment programs in `dialect`
  GLuint vertical = 0;
};

// The append call takes no program name, so begin, append and finish must complete for one program
// before the next is started.
void build(GLuint* name, programs::FragmentDialect dialect, bool vertical) {
  const GLenum target = programs::fragment_target(dialect);
  programs::program_begin(name, target);
  programs::program_append(programs::screen_blur_text(dialect, vertical).c_str());
  programs::program_finish(*name, target);
}

void screen_blur_setup(content::Scene& scene, content::EffectInstance& slot) {
  core::DemoContext& ctx = *scene.settings;
  ScreenBlurState& state = effect_state_create<ScreenBlurState>(slot);
  state.dialect = programs::fragment_dialect(*ctx.caps);
  build(&state.horizontal, state.dialect, false);
  build(&state.vertical, state.dialect, true);
  // The blur reads the frame's copy even in a scene that has no post pass of its own.
  programs::screen_texture_require(*ctx.post, scene.render.post_width, scene.render.post_height);
}

void set_size(const ScreenBlurState& state, GLuint program, float size) {
  if (state.dialect == programs::FragmentDialect::NV) {
    // The length passed below is 4, leaving out the terminating zero that makes this array five
    // bytes.
    static const GLubyte kName[] = "size";
    gl::glProgramNamedParameter4fNV(program, 4, kName, size, size, size, size);
  } else {
    const float v[4] = {size, size, size, size};
    // ARB local parameters go to whichever program is bound to the target, so the caller must bind
    // first; the NV call names its program instead.
    gl::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, programs::kBlurLocalSize, v);
  }
}

void blur_step(const core::DemoContext& ctx, const ScreenBlurState& state, GLuint program,
               float size) {
  // Copying before each draw is what chains the passes: without it the vertical pass would read
  // the picture from before the horizontal one.
  render::screen_copy(ctx);
  const GLenum target = programs::fragment_target(state.dialect);
  if (state.dialect == programs::FragmentDialect::NV) {
    gl::glBindProgramNV(target, program);
  } else {
    gl::glBindProgramARB(target, program);
  }
  set_size(state, program, size);
  render::screen_quad(render::screen_coords(ctx));
}

// size = position X of the null at the scene time; horizontal pass, then vertical on its result.
void screen_blur_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  const ScreenBlurState& state = effect_state<ScreenBlurState>(slot);
  slot.restart = 0;  // nothing of this effect carries over between frames
  // Evaluated once so both passes use the same size; the envelope takes seconds, so 1500 ms
  // becomes 1.5.
  const float size =
      content::envelope_evaluate(slot.channels[0], static_cast<float>(time_ms) * 0.001f);
  const uint32_t program = state.dialect == programs::FragmentDialect::NV
                               ? render::GLS_FRAGMENT_PROGRAM_NV
                               : render::GLS_FRAGMENT_PROGRAM;
  render::screen_pass_begin(ctx, program);
  blur_step(ctx, state, state.horizontal, size);
  blur_step(ctx, state, state.vertical, size);
  render::screen_pass_end();
}

}  // namespace

const EffectFamily kScreenBlurFamily = {content::EFFECT_AFTER_OVERLAYS, screen_blur_setup,
                                        screen_blur_frame};

}  // namespace zarvo::effects
