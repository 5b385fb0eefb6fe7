// The sample's blob segment: the three light blobs breathing round the metaballs in a glowing,
// foggy scene, with the path scenes that drive the blobs. Generator only.
#pragma once

#include <functional>

#include "tools/lightwave/scene_writer.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {

// A light blob's path scene: 210 nulls whose Y positions drive the blob. Null n < 209 is the
// value at row n / 19, column n % 19 of the blob's control net, `radius(longitude, latitude, t)`
// at the point of the surface where that value weighs most; null 209 is the noise amplitude
// `roughness(t)`. Both are sampled over the scene's time.
lightwave::SceneFile blob_path_scene(const std::function<float(float, float, float)>& radius,
                                     const std::function<float(float)>& roughness);

Segment blobs_segment();

}  // namespace zarvo::tools::sample
