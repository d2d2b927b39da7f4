#pragma once
#include <map>
#include <string>

#include "engine/core/math.h"

namespace Vortanix::Consumables {

/// Scoped, since the asset classes share these names.
enum class ConsumableType : int { None = 0, PassiveUpgrade = 1, Weapon = 2, WeaponUpgrade = 3 };

/// What a passive upgrade changes on the car.
enum PassiveUpgradeTypes : int {
    Health = 0,
    Speed = 1,
    HealthRegen = 2,
    Luck = 3,
};

/// What a weapon upgrade changes; each weapon honours some of them.
enum WeaponUpgradeTypes : int {
    FireRate = 0,
    Damage = 1,
    MultiShot = 2,
    Bigger = 3,
    MoreCount = 4,
    LongerDuration = 5,
    FasterReload = 6,
};

/// A reward offered at a car level-up; authored as a data asset (shared and read-only at run time).
/// How often each has been used lives in one table keyed by `guid`, not in the asset.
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
    std::string upgradeIcon;  ///< sprite path under the assets folder
    bool isLegendary = false;
    int skillUIGroup = 0;
    std::string notes;

    /// The use-count table entry of `guid` (0 when absent).
    int UseCount() const;
    bool IsUsed() const { return UseCount() > 0; }

    virtual ConsumableType Type() const { return ConsumableType::None; }
    /// When usable: worn through the consumable controller (if one exists), then counted once.
    /// Otherwise the error "Can't use consumable" and nothing happens.
    virtual void Use() const;
    virtual bool CanUse() const { return true; }

    /// Use count per guid, shared by every consumable; the consumable controller empties it when it goes.
    static std::map<std::string, int>& UseCounts();
};

}  // namespace Vortanix::Consumables
