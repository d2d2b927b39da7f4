#pragma once
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/vehicle/weapon_type.h"

namespace engine::physics {
class Rigidbody;
}
namespace engine::vehicle {
class VehicleController;
}

class WeaponController;

/// The weapon rig of an armed car (the player's and every enemy car): which weapons are mounted and
/// switched on, and the car-body services weapons need (velocity, pushes, ghosting after death, wheel slip).
class RCarController : public engine::Component {
public:
    engine::Vec3 centerOfMassOffset{0};
    std::vector<Vortanix::WeaponType> initialGuns;
    /// Types switched on through ActivateWeapon, in order; activating twice lists a type twice.
    std::vector<Vortanix::WeaponType> activeGuns;
    /// Every weapon mounted on the car, one per type.
    std::map<Vortanix::WeaponType, WeaponController*> WeaponControllers;
    /// A slipping grounded wheel's contact point at height 0, every physics step.
    engine::Event<engine::Vec3> OnWheelSlip;
    float becomeGhostAfterDieDelay = 3;
    float deadDrag = 5;
    float deadAngularDrag = 5;

    /// Registers the car's weapons and switches on the initial ones; only the first call does anything.
    /// A second weapon of a type already registered is a warning naming both, and is switched off.
    void Initialize();
    void ActivateWeapon(Vortanix::WeaponType weaponType, bool activate);
    bool IsGunActive(Vortanix::WeaponType weaponType) const;
    /// Switches every mounted weapon on or off; activeGuns stays as it is.
    void SetAllTurrets(bool activate);
    void SetTurrets(const std::vector<Vortanix::WeaponType>& turretIndices);
    /// Switches off the objects of the weapons among the car's active children (a dummy enemy car).
    void PauseAllWeapons();
    /// Switches back on the weapons PauseAllWeapons switched off, if the rig still has them active.
    void ResumeAllWeapons();
    engine::Vec3 GetVelocity() const;
    void AddArtificialVelocity(engine::Vec3 force);
    /// Dead-car drags at once, then after becomeGhostAfterDieDelay seconds every active collider of the
    /// car moves to the "CarGhost" layer.
    void MakeCarGhost();
    /// Disables the car component for `time` seconds of game time.
    void DisableCarForTime(float time);

    engine::physics::Rigidbody* Body() const { return _carBody; }
    engine::vehicle::VehicleController* Car() const { return _carController; }

    void OnCreated() override { Initialize(); }
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    engine::Routine BecomeGhost(float delay);
    engine::Routine EnableCarAfter(float time);

    engine::physics::Rigidbody* _carBody = nullptr;
    engine::vehicle::VehicleController* _carController = nullptr;
    std::vector<WeaponController*> _paused;
    bool _initialized = false;
};
