#pragma once
#include "engine/core/routine.h"
#include "game/core/text_controller.h"

namespace Vortanix {

/// Counts a number up from 0 on its text over `totalCountUpTime` seconds of unscaled time (so it runs
/// while the game is slowed or paused), ending exactly on the number. The number is read each time the
/// text is shown.
class CountUpText : public Core::UI::TextController {
public:
    enum Types : int {
        EnemyKilled = 0,       ///< the wave spawner's kills
        TotalMoneyEarned = 1,  ///< the lifetime money tally, truncated
        WaveCount = 2,         ///< the stored next-wave index
    };
    Types type = EnemyKilled;
    float totalCountUpTime = 2;

    void OnEnabled() override;

private:
    engine::Routine CountUp(int target);
};

}  // namespace Vortanix
