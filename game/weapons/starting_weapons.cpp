/*
 * Arms the player's car once, either at the game-start event or directly on the first frame. Both
 * ways end in Arm, which looks up the player and the car at that moment and then goes through the
 * listed types one by one.
 */
#include "game/weapons/starting_weapons.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"

namespace Vortanix {

void StartingWeapons::OnFirstFrame() {
    // Only a session that is still to start (a core manager that has not started it) is waited for.
    auto* core = Managers::CoreManager::Instance();
    auto* actions = Managers::ActionManager::Instance();
    if (core && actions && !core->IsGameStarted())
        _gameStarted = actions->OnGameStarted.Connect([this] { Arm(); });
    else
        Arm();
}

// The handler captures this, so it must not stay connected once the component is gone.
void StartingWeapons::OnDestroyed() { _gameStarted.Disconnect(); }

void StartingWeapons::Arm() {
    PlayerController* player = PlayerController::Instance();
    ::RCarController* rig = player ? player->RCarController() : nullptr;
    // Covers a missing player as well as a player without a car; nothing is armed then, and Arm
    // does not try again by itself.
    if (!rig) {
        engine::Log::Warning(fmt::format("StartingWeapons on \"{}\" finds no player's car to arm", Owner().Name()));
        return;
    }
    for (WeaponType type : weaponTypes) {
        auto it = rig->WeaponControllers.find(type);
        if (it == rig->WeaponControllers.end()) {
            // A type the car does not carry is reported and skipped, so the types after it are
            // still armed.
            engine::Log::Warning(fmt::format("StartingWeapons on \"{}\": the player's car carries no weapon of type {}",
                                             Owner().Name(), static_cast<int>(type)));
            continue;
        }
        if (rig->IsGunActive(type))
            it->second->SetWeaponActive(true);  // listed already, maybe switched off for wave play
        else
            rig->ActivateWeapon(type, true);
    }
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::StartingWeapons, "Vortanix.StartingWeapons") {
    t.Field("weaponTypes", &Vortanix::StartingWeapons::weaponTypes);
    t.Operation("Arm", &Vortanix::StartingWeapons::Arm);
}
