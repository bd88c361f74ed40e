// Internal side of Physics2D: the partition of layers into Box2D worlds and the bookkeeping
// that ties components to Box2D objects. Game code uses Physics2D.h; tests and benchmarks
// read the figures below.
//
// Partition. Box2D walks every overlapping pair of a world's broad phase before a filter can
// reject it, so fifteen plate layers stacked in one world pay for pairs that never collide.
// Instead every group of layers whose moving bodies can touch each other (connected through
// the collision matrix) gets its own b2World. Static colliders (no body, or a static body)
// are copied into every world holding a layer they collide with: a screw on "Screw" exists
// once per plate world, a key on "Default" too. A layer on which no body moves (Basket)
// needs no world at all; area queries never look at the worlds but at a tree of their own
// over every collider, so they see all layers, triggers and static colliders alike.
//
// Parking. A dynamic body that falls below parkingDepth() is disabled in Box2D (it keeps its
// transform, its velocity is zeroed) and costs nothing; when code moves its transform above
// that depth again it is enabled at the new pose.
#pragma once

namespace engine::physics {

struct Stats {
  int worlds = 0;        // Box2D worlds in use
  int bodies = 0;        // dynamic and kinematic bodies
  int parked = 0;        // of those, parked below the parking depth
  int awake = 0;         // awake, not parked
  int colliders = 0;     // active colliders
  int staticCopies = 0;  // static Box2D bodies made for colliders without a moving body
  int rebuilds = 0;      // full rebuilds of the partition since the last reset
};

Stats GetStats();
// World index of a layer (-1: no world), for tests of the partition.
int WorldOfLayer(int layer);

}  // namespace engine::physics
