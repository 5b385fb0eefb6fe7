// The deforming programs: vertex programs that bend a model along a boid's spine or ripple it with
// a travelling wave on the card, and the per-pixel lighting fragment programs drawn with them.
// Every surface of every effect instance gets its own pair, generated at set-up (load time).
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>

#include "content/mesh.h"
#include "content/scene.h"
#include "programs/material_setup.h"

namespace zarvo::programs {

// How the vertex program moves a vertex. The first texture coordinate u of a vertex is its place
// along the body, 0 at the head. Spine: placed on the Bezier curve of four control points at u,
// its y and z taken along the curve's frame. Waves: lifted in y by 0.15 u^2 sin(a u^2 - phase),
// with a = 0.25 (slow) or 1.25 (fast).
enum class Deformation : uint8_t { spine, wave_slow, wave_fast };

// What the wave programs' locals hold besides the phase: the Taylor coefficients of sine
// (1/3!, 1/5!, 1/7!, 1/9! with alternating signs) and of cosine (1/2! .. 1/8!).
constexpr float kWaveSineTaylor[4] = {-0.16666667f, 0.0083333338f, -0.00019841270f,
                                      0.0000027557319f};
constexpr float kWaveCosineTaylor[4] = {-0.5f, 0.041666668f, -0.0013888889f, 0.000024801588f};

struct DeformSetup {
  // The surface and its scene: fog, lights, layers, specularity, glow, bump. Shadows and
  // skinning are not read: deformed models have neither.
  MaterialSetup surface;
  std::array<float, 4> fog{};  // (density, threshold, offset, 0), written into the text with fog
  float caustics_scale = 0;    // written into the text for caustics layers
};

// The setup of `mesh`, a surface of an effect's private model, in `scene`, with the height-fog
// shaping the renderer gives the scene's material programs.
DeformSetup deform_setup_for(const content::Scene& scene, const content::SurfaceMesh& mesh,
                             const std::array<float, 4>& fog);

// The programs between their header line and "END\n". Every light of type distant, point or spot
// gets a light vector, one texture-coordinate set per light after the layers' sets, in the order
// the fragment programs read them.
std::string deforming_vertex_text(const DeformSetup& setup, Deformation deformation);
std::string spine_fragment_text(const DeformSetup& setup);
std::string wave_fragment_text(const DeformSetup& setup);

// The same texts assembled and loaded (ARB programs, whatever the material dialect); new names,
// never shared.
GLuint deforming_vertex_program(const DeformSetup& setup, Deformation deformation);
GLuint spine_fragment_program(const DeformSetup& setup);
GLuint wave_fragment_program(const DeformSetup& setup);

}  // namespace zarvo::programs
