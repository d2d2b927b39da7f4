#pragma once
#include <vector>

#include "engine/core/math.h"

namespace engine::physics {

/// Sets the joint points of a chain of equal straight links to exactly `linkLength` apart, moving each
/// as little as the rule allows (inverse kinematics' reaching passes). points[0] is the root and stays;
/// with a `target` the last point reaches for it: straight at it when it is out of reach, else
/// `passes` times from the target back to the root and from the root out again (what is left open
/// is at the target). Without a target one pass from the root, each point following the one before.
/// [Limits: points.size() >= 2, linkLength > 0]
void ReachChain(std::vector<Vec3>& points, float linkLength, const Vec3* target, int passes);

}  // namespace engine::physics
