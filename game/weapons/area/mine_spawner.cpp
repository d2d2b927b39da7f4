/*
 * Runs a reload timer while the weapon works and, when it is full, tosses a mine from the spawn
 * point to the aim point. Setup checks the references once and sets a broken flag that stops later
 * laying; a faulty template sets the same flag at the first attempt. Upgrades change the spawner's
 * own numbers, which are copied into a mine as it is laid. The mine stays disabled until its jump
 * completes.
 */
#include "game/weapons/area/mine_spawner.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "game/vehicle/weapon_controller.h"
#include "game/vehicle/weapon_type.h"
#include "game/weapons/area/level_parent.h"
#include "game/weapons/area/mine.h"
#include "game/weapons/weapon_stats.h"

// The checks do not return early, so several missing pieces are each logged in one go. A single
// one is enough to set _broken.
void MineSpawner::OnCreated() {
    _weaponController.Reset(GetComponent<WeaponController>());
    const std::string who = fmt::format("MineSpawner on \"{}\"", Owner().Name());
    if (!_weaponController) {
        engine::Log::Error(who + " has no WeaponController on its object (_weaponController); it lays no mines");
        _broken = true;
    } else {
        _upgrade = _weaponController->OnUpgrade.Connect([this](const auto& u) { OnUpgrade(u); });
    }
    if (mineTemplate.Empty()) {
        engine::Log::Error(who + " has no mineTemplate; it lays no mines");
        _broken = true;
    }
    if (!spawnPoint || !aimPoint) {
        engine::Log::Error(who + " has no spawnPoint or aimPoint; it lays no mines");
        _broken = true;
    }
}

// The upgrade handler holds a plain pointer to this spawner, so it must be cut off before the
// spawner goes away.
void MineSpawner::OnDestroyed() { _upgrade.Disconnect(); }

void MineSpawner::OnFrame() {
    WeaponController* weapon = _weaponController.Get();
    if (_broken || !weapon || !weapon->IsWorking()) return;
    // Time adds up only past the check above: a weapon that stops working keeps its partial reload
    // and goes on from there.
    _timer += GetWorld().GetTime().DeltaTime();
    if (_timer < reloadTime) return;
    // A refusal leaves the timer full. A car that stood still through its reload therefore lays a
    // mine in the first frame in which the aim point is far enough away, without waiting for
    // another reload.
    if (!TryLayMine()) return;  // tried again next frame
    _timer = 0;
    weapon->CounterStarted.Raise(reloadTime);
}

// Does not look at or reset the reload timer, which belongs to OnFrame, so a direct call lays a
// mine out of turn and leaves the rhythm as it was.
Mine* MineSpawner::TryLayMine() {
    if (_broken) return nullptr;
    const engine::Vec3 aim = aimPoint->GetTransform().Position();
    // Compares landing points, not spawn points. With a minimum of 1, an aim 0.9 away is refused
    // and one exactly 1 away is accepted.
    if (glm::length(aim - _lastMinePosition) < minDistanceForNewMine) return nullptr;
    engine::World& world = GetWorld();
    engine::SceneObject* object = engine::Instantiate(world, mineTemplate, spawnPoint->GetTransform().Position(),
                                                      engine::Quat(1, 0, 0, 0), Vortanix::LevelParent());
    if (!object) {
        _broken = true;  // the instantiation named the template and its fault
        return nullptr;
    }
    auto* mine = object->GetComponent<Mine>();
    if (!mine) {
        engine::Log::Error(fmt::format("MineSpawner on \"{}\": mineTemplate \"{}\" has no Mine component; it lays no mines",
                                       Owner().Name(), mineTemplate.path));
        // Removes the useless instance at once; _broken then prevents another from being made and
        // logged on the next frame.
        world.DestroyNow(*object);
        _broken = true;
        return nullptr;
    }
    object->GetTransform().SetLocalScale(engine::Vec3(0.01f));  // grows in; a zero scale makes no collider shape
    // These are copies, so an upgrade taken later changes the mines laid after it and leaves those
    // already on the ground alone.
    mine->damageRadius = damageRange;
    mine->damage = damage;
    // On other vehicles statsWeapon keeps its default of -1, and Mine then connects no hit
    // counting to its blast.
    if (Vortanix::WeaponStats::OnPlayerCar(*this)) mine->statsWeapon = static_cast<int>(Vortanix::WeaponType::MineSpawner);
    _lastMinePosition = aim;
    mine->SetEnabled(false);
    engine::Transform& t = object->GetTransform();
    engine::tween::DoScale(t, mineSize, jumpDuration);
    // The mine can be destroyed during its toss, for instance along with its level, so the
    // callback holds a Ref and tests it before arming.
    engine::Ref<Mine> armed(mine);
    engine::tween::DoJump(t, aim, jumpPower, 1, jumpDuration).OnComplete([armed] {
        if (armed) armed->SetEnabled(true);
    });
    return mine;
}

void MineSpawner::OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) {
    switch (upgrade.weaponUpgradeType) {
        case Vortanix::Consumables::FasterReload:
            // Takes a fraction off the current value, so upgrades compound: with value 0.2, a
            // reload of 1 s becomes 0.8 s and then 0.64 s.
            reloadTime -= reloadTime * upgrade.value;
            break;
        case Vortanix::Consumables::Bigger:
            // Size and blast radius share one factor while damage has its own. With value 0.5 and
            // value2 0.2, a radius of 10 becomes 15 and a damage of 10 becomes 12.
            mineSize += mineSize * upgrade.value;
            damageRange += damageRange * upgrade.value;
            damage += damage * upgrade.value2;
            break;
        default:
            break;
    }
}

// Must list the same types as the cases in OnUpgrade; a type accepted here without a case there
// would fall to the default and change nothing.
bool MineSpawner::AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const {
    return upgrade.weaponUpgradeType == Vortanix::Consumables::FasterReload ||
           upgrade.weaponUpgradeType == Vortanix::Consumables::Bigger;
}

ENGINE_TYPE(MineSpawner, "MineSpawner") {
    using M = MineSpawner;
    t.Field("mineTemplate", &M::mineTemplate).Field("spawnPoint", &M::spawnPoint).Field("aimPoint", &M::aimPoint);
    t.Field("reloadTime", &M::reloadTime).Field("mineSize", &M::mineSize).Field("damage", &M::damage);
    t.Field("damageRange", &M::damageRange).Field("minDistanceForNewMine", &M::minDistanceForNewMine);
    t.Field("jumpPower", &M::jumpPower).Field("jumpDuration", &M::jumpDuration);
}
