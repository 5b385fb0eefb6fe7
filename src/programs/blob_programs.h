// The programs of the light blob and the metaballs: per-pixel lighting by every scene light in
// the style of the material programs, with the blob's environment texture and glow mask and the
// metaballs' reflection vector and fixed height fog. Generated as text at load time; the effects
// hand them to the program assembly.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zarvo::programs {

// `light_types` holds the type of every scene light in order (content::SceneLight::type). A
// light vector goes to a texture-coordinate set for each distant, point or spot light, counting
// only those; the fragment programs read one set per scene light.

// Light blob vertex program: the eye-space normal packed into the primary colour, the view
// direction (towards program.env[kVertexEnvEyeCamera]) into the secondary colour, the
// environment coordinates 0.4 n + 0.4 into set kBlobSetEnvironment and the light vectors from
// set kBlobFirstLightSet.
std::string light_blob_vertex_text(std::span<const int32_t> light_types);

// Light blob fragment program: saturated diffuse and specular (exponent the material's
// shininess) from every light, the environment texel (unit kBlobUnitEnvironment) doubling the
// diffuse colour, the specular added; alpha the glow mask (max + min of the colour) x 0.9.
std::string light_blob_fragment_text(int light_count);

// Metaball vertex program: as the blob's, with the view direction taken from
// program.env[kVertexEnvCamera], its reflection about the normal in set kMetaballSetReflection,
// with `fog` the height-fog coordinate of fixed constants, and the light vectors from set
// kMetaballFirstLightSet.
std::string metaball_vertex_text(std::span<const int32_t> light_types, bool fog);

// Metaball fragment program: the blob's lighting without the texture, alpha the glow mask x 1.3,
// with `fog` the fog colour blended in by 2^fogcoord.
std::string metaball_fragment_text(int light_count, bool fog);

}  // namespace zarvo::programs
