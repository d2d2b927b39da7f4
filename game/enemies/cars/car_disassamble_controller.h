#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/pool/ipoolable.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Vortanix {

class HealthController;

/// Parts of a car's model that come off together once the car's health ratio falls below
/// `disassambleHealth`.
struct ModelGroup {
    std::vector<engine::Ref<engine::SceneObject>> models;
    /// Each part's pose within its parent and the parent itself, recorded at creation.
    std::vector<engine::Vec3> localPositions;
    std::vector<engine::Vec3> localRotations;  ///< Euler angles, degrees
    std::vector<engine::Ref<engine::SceneObject>> parentTransforms;
    /// Health ratio strictly below which the group comes off.
    float disassambleHealth = 0.4f;
    bool disassambled = false;
    bool initialized = false;
};

/// Knocks parts off a car's model as its health falls: a group whose threshold lies above the health
/// ratio flies off as loose bodies on the "CarGhost" layer (cars and people pass through them); on a
/// car that heals back above the threshold, the group flies back into place. Loose parts leave play
/// after `destroyAfterDisassembleTime` when `destroyAfterDisassemble`, and at the latest when the car
/// itself goes: they are hidden back under the parent they came from, so a car reused from the object
/// pool has its whole body again.
class CarDisassambleController : public engine::Component, public engine::pool::IPoolable {
public:
    /// Impulse of a part coming off: up by `force`, sideways random within ±`force`.
    float force = 10;
    /// Each axis of a part's angular impulse, random within ±`torque`.
    float torque = 10;
    /// The car's health (its own object's or its parents' when empty).
    engine::Ref<HealthController> healthController;
    /// Parts never come back; they leave play `destroyAfterDisassembleTime` seconds after coming off.
    bool destroyAfterDisassemble = false;
    float destroyAfterDisassembleTime = 5;
    std::vector<ModelGroup> modelGroups;

    /// Knocks the group's parts off (nothing when it is already off).
    void Disassamble(ModelGroup& modelGroup);
    /// Puts the group's parts back in place over 0.5 s (nothing unless it is off).
    void Reassamble(ModelGroup& modelGroup);
    /// Applies a new health ratio: groups above it come off, groups below it (unless parts are
    /// destroyed after coming off) come back.
    void ApplyHealthRatio(float ratio);
    /// Parts of all groups that are loose in the scene now.
    int LooseCount() const;

    void OnCreated() override;
    void OnDestroyed() override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    /// One part and what was added to it to fly. Plain pointers: a part lives under the car except
    /// while loose, and a loose part is checked through its group's Ref.
    struct Part {
        engine::SceneObject* object = nullptr;
        engine::Transform* parent = nullptr;
        int layer = 0;
        bool loose = false;
        bool stowed = false;
        engine::Component* addedBody = nullptr;
        engine::Component* addedCollider = nullptr;
    };

    void Initialize(std::size_t groupIndex);
    void KnockOff(Part& part);
    void RemoveFlight(Part& part);
    void PutBack(ModelGroup& group, std::size_t index, Part& part, bool animate);
    /// Takes a loose part out of play: hidden under its parent, in its recorded pose.
    void Stow(std::size_t groupIndex, std::size_t index);
    engine::Routine StowLater(std::size_t groupIndex, std::size_t index);
    bool Alive(std::size_t groupIndex, std::size_t index) const;

    HealthController* _health = nullptr;
    engine::Connection _healthChanged;
    std::vector<std::vector<Part>> _parts;  ///< parallel to modelGroups
};

}  // namespace Vortanix
