// The list of the sample's effect segments.
#include "tools/sample/segments.h"

#include "tools/sample/segment_blobs.h"
#include "tools/sample/segment_softbody.h"

namespace zarvo::tools::sample {

Segment fractal_segment();  // segment_fractals.cpp
Segment electro_segment();  // segment_electro.cpp
Segment bubbles_segment();  // segment_bubbles.cpp
Segment fish_segment();     // segment_fish.cpp

namespace {

// Each effect family adds its segment here, in the order the demo shows them.
std::vector<Segment> make_segments() {
  std::vector<Segment> out;
  out.push_back(fractal_segment());
  out.push_back(blobs_segment());
  out.push_back(softbody_segment());
  out.push_back(electro_segment());
  out.push_back(bubbles_segment());
  out.push_back(fish_segment());
  return out;
}

}  // namespace

const std::vector<Segment>& effect_segments() {
  static const std::vector<Segment> segments = make_segments();
  return segments;
}

int32_t sample_length_ms() {
  int32_t length = kSegmentsStartMs + kEndCardMs;
  for (const Segment& s : effect_segments()) length += s.length_ms;
  return length;
}

}  // namespace zarvo::tools::sample
