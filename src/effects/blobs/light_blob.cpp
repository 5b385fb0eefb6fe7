// The light blob effect.
#include "effects/blobs/light_blob.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstring>
#include <span>

#include "content/envelope.h"
#include "content/scene.h"
#include "content/texture.h"
#include "core/gl_ext.h"
#include "core/gl_names.h"
#include "effects/blobs/blob_common.h"
#include "effects/blobs/blob_path.h"
#include "effects/blobs/blob_surface.h"
#include "procedural/noise.h"
#include "programs/blob_programs.h"
#include "render/gl_state.h"
#include "render/object_pass.h"

namespace zarvo::effects {

namespace {

// Animates, uploads and draws the light blob. Setup reads the path into the slot's state, prepares
// the shared noise and environment texture, computes a first surface to fill the vertex buffer,
// and builds the index buffer and both programs. Each frame evaluates the path at the given time,
// rebuilds the vertices on the CPU, copies them into the buffer and draws with the slot's
// placement and material. The scroll phase is shared, so a surface depends on how many
// computations ran before it as well as on the time.
constexpr const char* kEnvironmentPath = "Demo/Env1.png";

// Made by the first light blob of the run and shared by all.
struct SharedBlobResources {
  bool noise_ready = false;
  BlobNoise noise{};
  content::TextureEntry environment;
  BlobPhase phase;  // advanced by every surface computation of every blob
};

SharedBlobResources& shared() {
  static SharedBlobResources resources;
  return resources;
}

// Kept per slot, so blobs with different path files do not disturb each other; `vertices` is the
// CPU copy that each frame uploads.
struct LightBlobState {
  BlobPath path;  // Y position of each path null
  float values[kBlobPathNulls] = {};
  BlobVertices vertices{};
};

float blob_noise(float x, float y) {
  return procedural::turbulence2(x, y, 8, 8, 4);
}

// The noise pattern and the environment texture, once per run. A texture released behind the
// blobs' back (every name is, when a player's engine shuts down and another starts in the same
// process) is loaded again; the noise pattern stays.
void shared_setup(const core::DemoContext& ctx) {
  SharedBlobResources& s = shared();
  if (!s.noise_ready) {
    procedural::noise_init();
    blob_noise_bytes(blob_noise, s.noise);
    s.noise_ready = true;
  }
  if (!s.environment.textures.empty() &&
      core::gl_names::owns(core::gl_names::TEXTURE, s.environment.textures[0])) {
    // A live texture keeps the filters and anisotropy of the setup that loaded it; the current
    // settings are not applied again.
    return;
  }
  s.environment = content::TextureEntry{};
  std::strncpy(s.environment.prefix, kEnvironmentPath, sizeof s.environment.prefix - 1);
  content::texture_load(s.environment, ctx.texture_settings);
  glBindTexture(GL_TEXTURE_2D, s.environment.textures[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (ctx.texture_settings.anisotropy != 0) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    static_cast<float>(ctx.texture_settings.anisotropy));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The surface at `time_ms` into the state's vertices.
void compute(LightBlobState& state, int32_t time_ms) {
  const float t = static_cast<float>(time_ms) * 0.001f;
  for (int i = 0; i < kBlobPathNulls; ++i) {
    state.values[i] = content::envelope_evaluate(state.path[static_cast<size_t>(i)], t);
  }
  SharedBlobResources& s = shared();
  // Two blobs drawn at 60 frames a second advance the phase 120 times, which scrolls the noise 1.2
  // columns per second.
  blob_surface(state.values, s.noise, s.phase.advance(), state.vertices);
}

void light_blob_setup(content::Scene& scene, content::EffectInstance& slot) {
  core::DemoContext& ctx = *scene.settings;
  LightBlobState& state = effect_state_create<LightBlobState>(slot);
  // Comes before this slot's buffers and programs are made, so a path file that throws leaves none
  // of them behind.
  blob_path_read(slot.file_name, state.path);
  shared_setup(ctx);

  // Must follow shared_setup, which fills the noise this reads.
  compute(state, 0);
  slot.vertex_buffer = core::gl_names::buffer();
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, slot.vertex_buffer);
  gl::glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof state.vertices, state.vertices.data(),
                      GL_DYNAMIC_DRAW_ARB);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  std::array<uint16_t, kBlobIndexCount> indices{};
  blob_indices(indices);
  slot.index_buffer = core::gl_names::buffer();
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, slot.index_buffer);
  gl::glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof indices, indices.data(),
                      GL_STATIC_DRAW_ARB);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);

  const SceneLightTypes lights = scene_light_types(scene);
  // The program texts are fixed to the light types and count found now; lights added or retyped
  // later need a new setup.
  blob_program(&slot.vertex_program, GL_VERTEX_PROGRAM_ARB,
               programs::light_blob_vertex_text(
                   std::span<const int32_t>(lights.types, size_t(lights.count))));
  blob_program(&slot.fragment_program, GL_FRAGMENT_PROGRAM_ARB,
               programs::light_blob_fragment_text(lights.count));
}

// With a buffer object bound, OpenGL reads a pointer argument as a byte offset into it: 0 for the
// position, 12 for the normal.
const void* offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

void light_blob_frame(core::DemoContext& ctx, content::EffectInstance& slot, int32_t time_ms) {
  LightBlobState& state = effect_state<LightBlobState>(slot);
  slot.restart = 0;  // the surface follows the time; only the shared noise phase runs on
  compute(state, time_ms);
  // Written in place: the buffer keeps its storage, only its bytes change.
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, slot.vertex_buffer);
  // When mapping returns null the copy is skipped and the blob is drawn from the bytes already in
  // the buffer.
  if (void* mapped = gl::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB)) {
    std::memcpy(mapped, state.vertices.data(), sizeof state.vertices);
    gl::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
  }

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();  // the pass's matrix comes back afterwards, as every effect leaves it
  blob_place(slot, time_ms);
  render::texture_units_reset(ctx);
  glBindTexture(GL_TEXTURE_2D, shared().environment.textures[0]);
  float diffuse[4], specular[4];
  // Words 40 to 43 hold the diffuse colour and 44 to 47 the specular one, all read as floats.
  for (int i = 0; i < 4; ++i) {
    diffuse[i] = slot.param[40 + i].as_float();
    specular[i] = slot.param[44 + i].as_float();
  }
  // 128 is the largest shininess OpenGL accepts.
  blob_material(diffuse, specular, 128);
  render::gl_state(render::GLS_VERTEX_PROGRAM | render::GLS_FRAGMENT_PROGRAM);
  gl::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, slot.vertex_program);
  gl::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, slot.fragment_program);

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  // The pointer calls record the buffer bound at that moment, so the vertex buffer must still be
  // bound here.
  glVertexPointer(3, GL_FLOAT, sizeof(BlobVertex), offset(offsetof(BlobVertex, position)));
  glNormalPointer(GL_FLOAT, sizeof(BlobVertex), offset(offsetof(BlobVertex, normal)));
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, slot.index_buffer);
  glDrawElements(GL_TRIANGLES, kBlobIndexCount, GL_UNSIGNED_SHORT, offset(0));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  gl::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  gl::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

  glBindTexture(GL_TEXTURE_2D, 0);
  render::texture_units_reset(ctx);
  render::gl_state(render::GLS_CLEAN);
  glPopMatrix();
}

}  // namespace

// The header's extern declaration gives this const object external linkage, so other files can
// refer to it.
const EffectFamily kLightBlobFamily = {content::EFFECT_IN_OBJECT_PASS, light_blob_setup,
                                       light_blob_frame};

void light_blob_reset() {
  SharedBlobResources& s = shared();
  for (GLuint& name : s.environment.textures) {
    if (core::gl_names::owns(core::gl_names::TEXTURE, name)) {
      core::gl_names::release(core::gl_names::TEXTURE, name);
    }
  }
  // Clearing noise_ready makes the next setup rebuild the noise. Blobs set up earlier must be set
  // up again before they draw, since their frames read this noise and texture.
  s = SharedBlobResources{};
}

}  // namespace zarvo::effects
