// The GPU slots that program texts and the passes feeding them share: program environment and
// local parameter numbers, generic vertex attribute numbers, and the texture-coordinate sets and
// texture units of the material programs. The generators format these numbers into their texts
// at load time and the passes hand the same numbers to GL every frame, so a text and the code
// that feeds it cannot drift apart. The layer flag bits that decide what a layer's set carries
// are in content/layer_flags.h.
#pragma once

namespace zarvo::programs {

// ---- Vertex program environment, set per frame by the camera, shadow and depth passes ----

constexpr int kVertexEnvCamera = 0;      // camera position (x, y, z, 0)
constexpr int kVertexEnvEyeCamera = 1;   // camera in eye space (-x, y, -z, 0): view and fog
constexpr int kVertexEnvFocusPoint = 2;  // depth of field: the point distances are taken from
constexpr int kVertexEnvCaustics = 3;    // caustics projection scale (s, s, 0, 1)
constexpr int kVertexEnvDepthScale = 4;  // shadow or depth-of-field depth scale, all four
constexpr int kVertexEnvShadowArea = 5;  // shadow area (X, Y, Z, W); y: reference plane height
constexpr int kVertexEnvFog = 6;         // fog: x density, y height threshold, z height offset

// ---- Fragment program environment ----

constexpr int kFragmentEnvCamera = 0;        // as kVertexEnvCamera
constexpr int kFragmentEnvEyeCamera = 1;     // as kVertexEnvEyeCamera
constexpr int kFragmentEnvShadowOffset = 4;  // shadow-map coordinate offset (u0, v0, 0, 0)
constexpr int kFragmentEnvShadowScale = 5;   // shadow-map coordinate scale (v, v, 0, 1)
constexpr int kFragmentEnvShadowShape = 6;   // x shadow softness, y shadow floor

// ---- Vertex program locals ----

// Skinned programs: one eye-space matrix per bone, four rows each, bone w at rows 4w to 4w+3.
constexpr int kVertexLocalBones = 0;
constexpr int kBoneMatrixRows = 200;  // 50 bones
constexpr int kRowsPerBone = 4;

// Deforming programs, spine: the four control points of the spine's Bezier curve in locals 4
// to 7, and those of the offset curve beside it (its side points) in locals 8 to 11.
constexpr int kSpineLocalCurve = 4;
constexpr int kSpineLocalSide = 8;
// Deforming programs, wave: the Taylor coefficients of sine (x^3 .. x^9) and cosine (x^2 ..
// x^8), and the wave phase negated in all four components.
constexpr int kWaveLocalSine = 4;
constexpr int kWaveLocalCosine = 5;
constexpr int kWaveLocalPhase = 6;

// ---- Fragment program locals and texture units, per program kind ----

constexpr int kMaterialLocalGlow = 0;  // material: (glow, 0, 0, 1), red read

constexpr int kDepthLocalFocus = 0;  // depth-of-field depth: focal distance, all four

constexpr int kColorLocalRows = 0;  // colour matrix: rows 0, 1, 2 in locals 0 to 2

constexpr int kDofLocalTaps = 0;  // depth-of-field blur: ten tap offsets, locals 0 to 9
constexpr int kDofTapCount = 10;
constexpr int kDofLocalCoc = 10;        // constant circle of confusion, all four
constexpr int kDofLocalFstop = 11;      // lens f-stop scale, all four
constexpr int kDofLocalColorRows = 12;  // blur with the colour matrix: rows in locals 12 to 14
constexpr int kDofUnitFrame = 0;        // the copy of the frame
constexpr int kDofUnitDepth = 1;        // the depth image of the depth pass

constexpr int kGlowLocalMult = 0;   // vertical glow blur and combination: mult, all four
constexpr int kGlowLocalColor = 1;  // vertical glow blur and combination: glow colour

constexpr int kBlurLocalSize = 0;  // screen blur effect: tap spacing, all four

constexpr int kClipLocalAlpha = 0;   // clip programs: (alpha, 0, 0, 0), red read
constexpr int kClipUnitPicture = 0;  // the clip's picture; its set 0 carries the picture's UV
constexpr int kClipUnitMask = 1;     // its alpha mask, read with set 0
constexpr int kClipUnitNoise = 2;    // electro: the 3D noise texture, read with set 1
constexpr int kClipSetNoise = 1;     // electro: noise coordinates (x, y, time)
constexpr int kClipSetBolt = 2;      // electro: (across the bolt, along it)

// Light blob: set 0 carries the environment lookup (texture unit 0), the light vectors follow.
constexpr int kBlobSetEnvironment = 0;
constexpr int kBlobUnitEnvironment = 0;
constexpr int kBlobFirstLightSet = 1;
// Metaballs: set 0 carries the reflected view direction (no texture reads it), set 1 nothing,
// the light vectors from set 2.
constexpr int kMetaballSetReflection = 0;
constexpr int kMetaballFirstLightSet = 2;

// Electro glow: the band's exponent, its half-width, and the turbulence's offset and scale (each in
// all four components); the turbulence volume, the glow band and the colour map in sets 0 to 2,
// the volume on unit 0 and the colour map on unit 1.
constexpr int kElectroLocalExponent = 0;
constexpr int kElectroLocalWidth = 1;
constexpr int kElectroLocalTurbulenceOffset = 2;
constexpr int kElectroLocalTurbulenceScale = 3;
constexpr int kElectroSetTurbulence = 0;
constexpr int kElectroSetGlow = 1;
constexpr int kElectroSetColour = 2;
constexpr int kElectroUnitTurbulence = 0;
constexpr int kElectroUnitColour = 1;

// Bubbles (their program texts are fixed and name these numbers as they stand): the vertex
// program's camera axes R, -R, U, -U in locals 0 to 3, the sine and cosine series, the pulse
// phase; the fragment program's camera forward axis.
constexpr int kBubbleLocalAxes = 0;
constexpr int kBubbleLocalSine = 4;
constexpr int kBubbleLocalCosine = 5;
constexpr int kBubbleLocalPulse = 6;
constexpr int kBubbleLocalForward = 0;

// ---- Generic vertex attributes ----

// (first weight, first row index, second weight, second row index); a row index is
// kRowsPerBone x the bone's weight map.
constexpr int kAttribBones = 1;
constexpr int kAttribTangent = 14;   // bump surfaces: tangent (3 floats)
constexpr int kAttribBinormal = 15;  // bump surfaces: binormal (3 floats)

// ---- Texture-coordinate sets and texture units of the material programs ----

// Layer j reads set j (client texture unit j for its UV map) and texture unit j. After the
// layers, one set per light carries its light vector: the vertex program counts only the lights
// that have one, the fragment program every scene light, so the two agree while every light is
// distant, point or spot.
constexpr int material_light_set(int layer_count, int light) {
  return layer_count + light;
}
// The shadow map is sampled from the unit after the layers' units.
constexpr int material_shadow_unit(int layer_count) {
  return layer_count;
}

// The depth programs write their one value into set 0.
constexpr int kDepthSet = 0;

}  // namespace zarvo::programs
