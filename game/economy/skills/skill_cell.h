#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine::ui {
class Image;
}
namespace Vortanix::Consumables {
class Consumable;
class WeaponConsumable;
}  // namespace Vortanix::Consumables
class WeaponController;

namespace Vortanix {

/// One icon slot of the skill bar: the consumable's icon, and for a weapon its cooldown as an overlay
/// that fills each time the weapon announces a cooldown and drains on game time.
class SkillCell : public engine::Component {
public:
    engine::Ref<engine::ui::Image> iconImage;
    /// The cooldown overlay (a filled image); hidden at creation and when the cell is cleared.
    engine::Ref<engine::ui::Image> cooldownImage;
    engine::Ref<engine::ui::Image> backgroundImage;
    /// Shown while the cell is empty.
    engine::Ref<engine::SceneObject> lockObject;
    engine::Ref<WeaponController> bindedWeapon;

    /// The cell is empty: its lock object is shown.
    bool IsLocked() const;
    /// Guid of the consumable shown; empty when none.
    const std::string& BoundGuid() const { return _boundGuid; }
    /// Seconds left of the running cooldown (0 when none runs).
    float CounterTimer() const { return _counterTimer; }

    /// A weapon consumable goes to BindWeapon with `weapon` (the car's controller of that type);
    /// anything else to BindConsumable.
    void Bind(const Consumables::Consumable& consumable, WeaponController* weapon);
    /// Follows `weapon`'s cooldowns, then shows the consumable.
    void BindWeapon(const Consumables::WeaponConsumable& consumable, WeaponController& weapon);
    /// Shows the consumable's icon and hides the lock.
    void BindConsumable(const Consumables::Consumable& skill);
    /// Back to empty: no weapon followed, no icon, no cooldown, white background, lock shown.
    void ClearCell();
    /// Starts (or restarts from full) a cooldown of `counterAmount` seconds.
    void OnCounterStarted(float counterAmount);

    void OnCreated() override;
    void OnFrame() override;

private:
    void SetCooldownVisible(bool visible);
    void SetFill(float amount);

    float _counterStartTime = 0;
    float _counterTimer = 0;
    std::string _boundGuid;
    engine::ScopedConnection _onCounterStarted;
};

}  // namespace Vortanix
