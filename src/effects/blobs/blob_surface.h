// The light blob's surface: a sphere of 100 rings of 50 vertices whose radius follows a uniform
// cubic B-spline surface over an 11 x 19 net of control values, roughened by a scrolling noise
// pattern; with its normals and its triangle indices. Pure: no GL, and no allocation after the
// basis tables are built (once, at the first call). Load time and per frame.
#pragma once

#include <array>
#include <cstdint>

namespace zarvo::effects {

constexpr int kBlobRings = 100;
constexpr int kBlobRingVertices = 50;
constexpr int kBlobVertices = kBlobRings * kBlobRingVertices;  // vertex b of ring a at 50 a + b
constexpr int kBlobIndexCount = 29106;                         // 99 x 49 quads, two triangles
constexpr int kBlobControlRows = 11;
constexpr int kBlobControlColumns = 19;
constexpr int kBlobPathNulls = 210;  // 209 control values (value 19 row + column), then A
constexpr int kBlobNoiseRows = 50;   // byte (i, k) at 100 i + k
constexpr int kBlobNoiseColumns = 100;
constexpr int kBlobNoiseBytes = kBlobNoiseRows * kBlobNoiseColumns;
constexpr int kBlobBasisEntries = 16392;  // per table; entry i at x = i / 16392

struct BlobVertex {
  float position[3];
  float normal[3];  // not normalised: the vertex program does it
};
static_assert(sizeof(BlobVertex) == 24, "the vertex buffer's stride");

using BlobVertices = std::array<BlobVertex, kBlobVertices>;
using BlobNoise = std::array<uint8_t, kBlobNoiseBytes>;

// N(s) for s in [0, 4), the uniform cubic B-spline basis, read from the four tables of
// kBlobBasisEntries: table trunc(s), entry trunc(16392 (s - table)). With the Bernstein
// polynomials B0 = (1-x)^3, B1 = 3x(1-x)^2, B2 = 3x^2(1-x), B3 = x^3: table 0 = B3/6,
// table 1 = B0/6 + B1/3 + (B2 + B3) 2/3, table 2 = B2/3 + B3/6 + (B0 + B1) 2/3, table 3 = B0/6.
// Arguments outside [0, 4) read the nearest end of the tables.
float blob_basis(float s);

// The noise pattern: byte (i, k) = trunc((noise(0.08 k, 0.16 i) + 1) 127.5), held to 0..255,
// then stretched to the whole range: b' = 255 (b - min) div (max - min) (all bytes equal: all 0).
using BlobNoiseFunction = float (*)(float x, float y);
void blob_noise_bytes(BlobNoiseFunction noise, BlobNoise& out);

// The scrolling of the noise pattern: one float for the whole run, advanced by 0.01 before every
// computation of a surface; the surface reads its integer part.
struct BlobPhase {
  float counter = 0;
  int32_t advance();  // the integer part after the step
};

// The surface for path values `values` (the Y positions of the 210 path nulls at the frame's
// time), noise `noise` and phase `phase`: ring a = 0..99 at longitude -pi + 0.06346652 a (ring 99
// meets ring 0 again), vertex b = 0..49 at latitude -pi/2 + 0.06411414 b, with u = 3 + 0.16 a and
// v = 3 + 0.16 b (accumulated in single precision), i0 = trunc(u - 3), j0 = trunc(v - 3):
//   r = sum over i = i0..i0+3 of N(u - i) sum over j = j0..j0+3 of N(v - j) control(j, i)
//       + A noise[100 b + (phase + a) mod 49] / 255,
// at (r cos lat cos lon, r sin lat, r cos lat sin lon). Normals, from P, Q the previous vertex of
// the ring and R the same vertex of the previous ring (for ring 0, ring 98):
// (P - Q) x (P - R), or for b = 0 ((P - R).z, 0, -(P - R).x).
void blob_surface(const float values[kBlobPathNulls], const BlobNoise& noise, int32_t phase,
                  BlobVertices& out);

// The triangle indices: for each ring a = 0..98 and column j = 0..48, the triangles
// (50a + j, 50a + j + 1, 50a + j + 51) and (50a + j + 51, 50a + j + 50, 50a + j).
void blob_indices(std::array<uint16_t, kBlobIndexCount>& out);

}  // namespace zarvo::effects
