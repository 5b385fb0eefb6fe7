// The sample's swimming things as LWO2 object descriptions: fish for the swarms, laid out for the
// spine-bending program (the texture's u runs along the body, 0 at the nose, 1 at the tip of the
// tail, and the body lies along +x from the nose), and the wave objects, whose u grows from the
// front so that the wave runs along them. One surface each, one UV map named "Texture"; the
// caller gives the surface its look. And the skins they wear. Generator only.
#pragma once

#include "tools/lightwave/lwo_writer.h"
#include "tools/sample/image_encoders.h"

namespace zarvo::tools::sample {

struct FishShape {
  float length = 1;      // nose to tail tip, along +x (the spine stretches it to the boid's)
  float height = 0.12f;  // half-height of the body at its thickest
  float width = 0.05f;   // half-width
  float tail = 0.12f;    // half-height of the tail fin at its tips
  float dorsal = 0.06f;  // height of the back fin; 0 for none
  float fins = 0.05f;    // length of the side fins; 0 for none
  float squareness = 0;  // 0 round cross-sections, towards 1 boxy (the mechanical boids)
  int rings = 10;        // body sections along the length
  int sides = 10;        // points around each section
};

lightwave::LwoObjectDesc fish(const FishShape& shape);

// A whale of `length` along +x from its head: u from 0 at the head to 2.6 at the flukes, which
// lie flat (the wave lifts them).
lightwave::LwoObjectDesc whale(float length);
// A ball of `radius` whose u runs 0 to 2 from its -x side to its +x side.
lightwave::LwoObjectDesc wave_ball(float radius);
// A box of side `size`, every face a grid, u running 0 to 2 across x.
lightwave::LwoObjectDesc wave_box(float size);

// Skins: the fish's is pale below and dark above (v = 1 on the back), with stripes along it and
// an eye near u = 0.06; the others tile.
Picture fish_skin(int size);
Picture whale_skin(int size);
Picture metal_plates(int size);
// Rippled sand for the sea floor, mottled stone for the rocks.
Picture sand(int size);
Picture rock(int size);

}  // namespace zarvo::tools::sample
