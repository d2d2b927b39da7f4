/*
 * Keeps a weapon's working flag and passes each change on as an event, so behaviour components
 * react without the rig knowing them. Switching on or off also changes the object's active state,
 * while pausing and continuing touch only the flag. The death of the car's health pauses the
 * weapon through the connection made on creation.
 */
#include "game/vehicle/weapon_controller.h"

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_manager.h"
#include "game/enemies/health/health_controller.h"

void WeaponController::OnCreated() {
    // The car's health is the nearest one at or above the weapon.
    if (auto* health = Owner().GetComponentInParent<Vortanix::HealthController>())
        _killedConnection = health->OnKilled.Connect([this] { PauseWeapon(); });
}

// The handler captures this, so it must not outlive the component.
void WeaponController::OnDestroyed() { _killedConnection.Disconnect(); }

void WeaponController::SetWeaponActive(bool active) {
    engine::World& world = GetWorld();
    // The test reads game time but the retry waits in real time, for the full delay: with a delay
    // of 3, a request at game time 1 is retried 3 real seconds later, not 2. If game time is still
    // short of the delay by then, the retry schedules another.
    if (active && activateWithDelayAtStartUp && world.GetTime().GameTime() < delayAtStartUp) {
        engine::Ref<WeaponController> self(this);
        world.Service<engine::tween::TweenManager>().DelayedCall(
            delayAtStartUp,
            [self] {
                // The weapon may be destroyed during the wait, hence the checked reference instead
                // of a bare this.
                if (self) self->SetWeaponActive(true);
            },
            /*unscaled=*/true);
        return;
    }
    Owner().SetActive(active);
    // Set before the event is raised, so listeners that ask IsWorking see the new state.
    _isWorking = active;
    OnActivated.Raise(active);
}

void WeaponController::PauseWeapon() {
    _isWorking = false;
    WeaponPaused.Raise();
}

void WeaponController::ContinueWeapon() {
    _isWorking = true;
    WeaponContinue.Raise();
}

void WeaponController::UpgradeWeapon(const Vortanix::Consumables::WeaponUpgrade& upgrade) { OnUpgrade.Raise(upgrade); }

ENGINE_TYPE(WeaponController, "WeaponController") {
    t.Field("weaponType", &WeaponController::weaponType);
    t.Field("activateWithDelayAtStartUp", &WeaponController::activateWithDelayAtStartUp);
    t.Field("delayAtStartUp", &WeaponController::delayAtStartUp);
    t.Event("OnActivated", &WeaponController::OnActivated).Event("WeaponPaused", &WeaponController::WeaponPaused);
    t.Event("WeaponContinue", &WeaponController::WeaponContinue).Event("CounterStarted", &WeaponController::CounterStarted);
    t.Operation("PauseWeapon", &WeaponController::PauseWeapon).Operation("ContinueWeapon", &WeaponController::ContinueWeapon);
    t.Operation("SetWeaponActive", &WeaponController::SetWeaponActive);
}
