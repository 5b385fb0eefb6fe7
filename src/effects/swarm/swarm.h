// The boid swarms: schools of fish that follow their null item's path. Each slot owns one flock
// and one private copy of its fish model, and draws the model once per boid, bent along the
// boid's spine on the card. Set up at load time; advanced and drawn per frame in the object pass
// (kind 2).
#pragma once

#include <array>

#include "effects/boids/flock.h"
#include "effects/effect_family.h"

namespace zarvo::effects {

extern const EffectFamily kBoidSwarmFamily;

// A species routine, the variant of a swarm row: writes its species' parameters, boid count and
// obstacles into `flock` and resets it on the slot's path (its first three channels) at the
// slot's start time param[17] with the step param[16].
using SwarmSpecies = void(content::EffectInstance& slot, FlockState& flock);
SwarmSpecies species_herring;        // "Herring_Boids"
SwarmSpecies species_herring_small;  // "Herring_Boids_3"
SwarmSpecies species_herring_large;  // "Herring_Boids_2"
SwarmSpecies species_yellow;         // "Yellow_Boids"
SwarmSpecies species_yellow_few;     // "Yellow_Boids_2"
SwarmSpecies species_blue;           // "Blue_Boids"
SwarmSpecies species_blue_small;     // "Blue_Boids_2"
SwarmSpecies species_mechanical;     // "MechanicalBoids", "Green_Boids_2"
SwarmSpecies species_green;          // "Green_Boids_3"
SwarmSpecies species_herring_shoal;  // "Lots_of_Herrings"
SwarmSpecies species_small;          // "BoidsSmall"
SwarmSpecies species_medium;         // "BoidsMedium", "BoidsMedium2"

// The side vector of a spine segment of unit direction `d`: the z axis turned by the shortest
// rotation that takes the x axis onto d; (0, 0, -1) along -x and (0, 0, 1) along +x (within
// 0.0001), and (0, 0, 1) for a segment without a direction.
std::array<float, 3> spine_side(const float d[3]);

// The eight vertex-program locals that bend the model along `boid`'s spine, from
// programs::kSpineLocalCurve on: the four spine points, then the points of the offset curve
// (P0 + u1, P1 + u2, P2 + u2, P3 + u3, u_k the side vector of segment k); w = 0 in all.
using SpineLocals = std::array<std::array<float, 4>, 8>;
SpineLocals spine_locals(const Boid& boid);

// The view volume of a projection and a model-view matrix (column-major, as GL keeps them): six
// planes in the model-view's object space, normalised, a point p inside when every
// (a, b, c) . p + d >= 0.
struct ViewVolume {
  float planes[6][4];
};
ViewVolume view_volume_of(const float projection[16], const float modelview[16]);

// Whether a fish bent along `boid`'s spine, none of its vertices farther than `reach` from the
// curve, may show in `view`. A fish for which it says no leaves every pixel as it is, and is not
// drawn.
bool spine_may_show(const ViewVolume& view, const Boid& boid, float reach);

// The flock of a swarm slot that was set up.
const FlockState& swarm_flock(content::EffectInstance& slot);

}  // namespace zarvo::effects
