// The sample demo's shapes as LWO2 object descriptions: one layer of triangles, a UV map named
// "Texture" and one surface; the caller fills in the surface's look. Triangles are wound as
// LightWave winds them, clockwise seen from outside.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lightwave/lwo_writer.h"

namespace zarvo::tools::sample {

// A flat square of side `size` on the ground (y = 0), `cells` quads a side, facing up; the
// texture repeats `repeat` times across it.
lightwave::LwoObjectDesc floor_grid(float size, int cells, float repeat);
// The main programme's floor (24 units, 24 cells a side, the texture 6 times across) as the
// one surface `surface` of colour `color` with the tiles picture ("Demo/Tiles.jpg") alone as
// its colour layer: the floor of a scene that cannot afford the main floor's other layers.
lightwave::LwoObjectDesc tiled_floor(const char* surface, std::array<float, 3> color);
// An upright cylinder of `radius` from y = 0 to `height`, with a cap on top.
lightwave::LwoObjectDesc column(float radius, float height, int segments);
// A sphere of `radius` around the origin.
lightwave::LwoObjectDesc sphere(float radius, int segments, int rings);
// A (2, 3) torus knot: a tube of `tube` radius around a knot of about `radius`.
lightwave::LwoObjectDesc torus_knot(float radius, float tube, int segments, int sides);
// An upright panel of `width` by `height` centred on the origin, facing -z (towards a camera in
// front of it), and its back facing +z.
lightwave::LwoObjectDesc panel(float width, float height);
// A cube of side `size` around the origin.
lightwave::LwoObjectDesc cube(float size);
// A closed body along +z from 0 (the tail) to `length` (the head), at most about `radius` thick,
// with one weight map per bone ("Bone0" ...) for `bones` equal bones laid end to end; each point
// is weighted by at most the two nearest bones.
lightwave::LwoObjectDesc serpent(float length, float radius, int bones);

// The sample's serpent: its length and bones, shared by the object and the skeleton that the
// serpent scene lays along it.
constexpr float kSerpentLength = 3.0f;
constexpr int kSerpentBones = 5;

}  // namespace zarvo::tools::sample
