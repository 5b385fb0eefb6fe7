// The soft-body segment's objects: closed, welded triangle meshes of a few hundred points (one
// vertex per point, so that every particle of the simulation is tied to its neighbours), with
// UVs that are a continuous function of the position, so the texture stretches and squeezes with
// the body and no seam splits it. Generator only; the tests and the step benchmark build their
// bodies from the same meshes.
#pragma once

#include "tools/lightwave/lwo_writer.h"
#include "tools/sample/segments.h"

namespace zarvo::tools::sample {

// The soft bodies' segment: a ball that drops, slides into a wall and bounces while three drops
// swing from their threads ("Demo/SoftBody.lws"), then a blob swelling in a turning glass box
// ("Demo/SoftSkrzynia.lws").
Segment softbody_segment();

// "Demo/SoftBody.lwo": a ball of radius 1, 642 points.
lightwave::LwoObjectDesc softbody_ball();
// "Demo/SoftBody2.lwo": a drop hanging from its first point, the tip at the top (0, 1, 0); 162
// points.
lightwave::LwoObjectDesc softbody_drop();
// "Demo/Meta.lwo": a blob of four merged lobes about radius 1, 642 points.
lightwave::LwoObjectDesc softbody_meta();

}  // namespace zarvo::tools::sample
