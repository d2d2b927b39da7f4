#pragma once

#include "game/core/singleton.h"

namespace Vortanix {

/// Developer cheats: K kills every live enemy, M adds `hackMoney` to the level money; `noGuns` makes
/// every gun remove itself when it is made. Keys work only where there is a keyboard.
class GodManager : public Helpers::Singleton<GodManager> {
public:
    bool noGuns = false;
    /// Kept for scene files; nothing reads it while the game runs.
    bool everyoneInvincible = false;
    float hackMoney = 1000;

    /// Whether a god manager exists and has the guns switched off.
    static bool NoGuns() { return Exists() && Instance()->noGuns; }

    void EarnMoney();
    void KillAllEnemies();
    void OnFrame() override;
};

}  // namespace Vortanix
