#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/consumables/passive_upgrade.h"
#include "game/economy/consumables/weapon_consumable.h"
#include "game/economy/consumables/weapon_upgrade.h"

namespace engine {
class AssetDatabase;
}

namespace Vortanix::Consumables {

/// The consumable assets of the three folders under resources/, checked as they load. A file with a
/// missing guid, a guid another file already has, a weight of 0 or less, an enumeration value the game
/// does not know, a passive health fraction outside (0, 1] or a second weapon consumable of one weapon
/// type is an error line naming the file and the field, and that asset is left out; an icon that does
/// not exist is an error line too, and the asset stays (its icon draws with the missing-texture colour).
struct ConsumableCatalog {
    static constexpr const char* WeaponsFolder = "Consumables/Weapons";
    static constexpr const char* PassiveUpgradesFolder = "Consumables/PassiveUpgrades";
    static constexpr const char* WeaponUpgradesFolder = "Consumables/WeaponUpgrades";

    std::vector<std::shared_ptr<const WeaponConsumable>> weapons;
    std::vector<std::shared_ptr<const PassiveUpgrade>> passiveUpgrades;
    std::vector<std::shared_ptr<const WeaponUpgrade>> weaponUpgrades;
    /// Asset name (file name without extension) of each loaded consumable.
    std::map<const Consumable*, std::string> names;

    /// Loads the three folders, in path order within each.
    static ConsumableCatalog Load(engine::AssetDatabase& assets);
};

}  // namespace Vortanix::Consumables
