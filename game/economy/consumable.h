#pragma once
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "game/vehicle/weapon_type.h"

namespace engine::render {
class Texture;
}

namespace Vortanix::Consumables {

/// Scoped, since the asset classes share these names.
enum class ConsumableType : int { None = 0, PassiveUpgrade = 1, Weapon = 2, WeaponUpgrade = 3 };

enum WeaponUpgradeTypes : int {
    FireRate = 0,
    Damage = 1,
    MultiShot = 2,
    Bigger = 3,
    MoreCount = 4,
    LongerDuration = 5,
    FasterReload = 6,
};

/// A reward offered at a car level-up; authored as a data asset.
class Consumable {
public:
    virtual ~Consumable() = default;
    std::string guid;
    float weight = 1;
    std::string uiName;
    std::string description;
    bool boostArrowOpen = false;
    engine::Color upgradeColor;
    std::string upgradeLabel;
    std::string upgradeIcon;  ///< sprite path
    bool isLegendary = false;
    int skillUIGroup = 0;
    std::string notes;

    virtual ConsumableType Type() const { return ConsumableType::None; }
    virtual bool CanUse() const { return true; }
};

/// An upgrade of one weapon kind already on the car.
class WeaponUpgrade : public Consumable {
public:
    bool infiniteAmount = false;
    int maximumUsageCount = 1;
    Vortanix::WeaponType weaponType = Vortanix::WeaponType::Rifle;
    WeaponUpgradeTypes weaponUpgradeType = WeaponUpgradeTypes::FireRate;
    bool hasValue = false;
    float value = 0;
    float value2 = 0;

    ConsumableType Type() const override { return ConsumableType::WeaponUpgrade; }
};

}  // namespace Vortanix::Consumables
