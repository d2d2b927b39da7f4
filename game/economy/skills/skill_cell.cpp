#include "game/economy/skills/skill_cell.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/economy/consumables/weapon_consumable.h"
#include "game/vehicle/weapon_controller.h"

namespace Vortanix {

void SkillCell::OnCreated() {
    SetCooldownVisible(false);
    if (engine::ui::Image* icon = iconImage.Get(); icon && IsLocked()) icon->SetEnabled(false);
}

bool SkillCell::IsLocked() const { return lockObject && lockObject->ActiveSelf(); }

void SkillCell::Bind(const Consumables::Consumable& consumable, WeaponController* weapon) {
    if (consumable.Type() == Consumables::ConsumableType::Weapon && weapon)
        BindWeapon(static_cast<const Consumables::WeaponConsumable&>(consumable), *weapon);
    else
        BindConsumable(consumable);
}

void SkillCell::BindWeapon(const Consumables::WeaponConsumable& consumable, WeaponController& weapon) {
    bindedWeapon.Reset(&weapon);
    _onCounterStarted = weapon.CounterStarted.Connect([this](float amount) { OnCounterStarted(amount); });
    SetFill(0);
    BindConsumable(consumable);
}

void SkillCell::BindConsumable(const Consumables::Consumable& skill) {
    if (engine::ui::Image* icon = iconImage.Get()) {
        icon->SetSprite(skill.upgradeIcon);
        icon->SetEnabled(true);
    }
    if (lockObject) lockObject->SetActive(false);
    _boundGuid = skill.guid;
}

void SkillCell::ClearCell() {
    _onCounterStarted.Disconnect();
    bindedWeapon.Reset();
    if (engine::ui::Image* icon = iconImage.Get()) {
        icon->SetSprite("");
        // An image without a sprite draws white; an empty cell shows its lock instead.
        icon->SetEnabled(false);
    }
    if (engine::ui::Image* background = backgroundImage.Get()) background->color = engine::Color(1, 1, 1, 1);
    _counterStartTime = _counterTimer = 0;
    SetFill(0);
    SetCooldownVisible(false);
    if (lockObject) lockObject->SetActive(true);
    _boundGuid.clear();
}

void SkillCell::OnCounterStarted(float counterAmount) {
    _counterStartTime = _counterTimer = counterAmount;
    SetCooldownVisible(true);
    SetFill(1);
    engine::Log::Info(fmt::format("Counter started {}", counterAmount));
}

void SkillCell::OnFrame() {
    if (_counterStartTime <= 0) return;
    _counterTimer -= GetWorld().GetTime().DeltaTime();
    SetFill(_counterTimer / _counterStartTime);
    if (_counterTimer <= 0) {
        _counterStartTime = _counterTimer = 0;
        engine::Log::Info("Counted finished");
    }
}

void SkillCell::SetCooldownVisible(bool visible) {
    if (engine::ui::Image* cooldown = cooldownImage.Get()) cooldown->SetEnabled(visible);
}

void SkillCell::SetFill(float amount) {
    if (engine::ui::Image* cooldown = cooldownImage.Get()) cooldown->SetFillAmount(amount);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::SkillCell, "Vortanix.SkillCell") {
    using C = Vortanix::SkillCell;
    t.Field("iconImage", &C::iconImage).Field("cooldownImage", &C::cooldownImage);
    t.Field("backgroundImage", &C::backgroundImage).Field("lockObject", &C::lockObject);
    t.Operation("ClearCell", &C::ClearCell);
}
