#pragma once
#include <cstdint>

namespace Vortanix {

/// The two kinds of hostile unit. Also the index of the unit's target area in the player's
/// target-area controller.
enum EnemyType : int32_t {
    Car = 0,
    Human = 1,
};

}  // namespace Vortanix
