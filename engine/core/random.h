#pragma once
#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace engine {

/// The one seedable source of randomness. Integer draws exclude the upper bound; float draws
/// include both bounds.
class Random {
public:
    static void SetSeed(std::uint32_t seed);
    /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    static float Value();
    static Vec3 InsideUnitSphere();
    static Vec3 OnUnitSphere();
    static Vec2 InsideUnitCircle();

    static std::mt19937& Engine();
};

/// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfToEven(double value);

}  // namespace engine
