#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/singleton.h"
#include "game/economy/consumables/consumable_catalog.h"
#include "game/economy/consumables/iconsumable_controller.h"

namespace Vortanix {
class PlayerController;
}

namespace Vortanix::Consumables {

/// Loads the consumables of the three folders, offers random usable ones (weighted), wears a picked one
/// on the player's car, counts the uses and keeps the use log in the settings store. One frame after
/// its first frame it replays the log, so the car's build comes back whenever the level loads.
class ConsumableController : public Helpers::Singleton<ConsumableController>, public IConsumableController {
public:
    static constexpr const char* SaveKey = "consumables";

    /// Most limited weapons the car may carry at once.
    int maximumWeaponAvailable = 3;
    /// The weapon consumable of each weapon type.
    std::map<WeaponType, const WeaponConsumable*> weaponDictionary;
    /// Raised after a consumable has been worn (before its use is counted).
    engine::Event<const Consumable&> OnConsumableUsed;

    /// Use count per guid, shared by every consumable; emptied when the controller is destroyed.
    static std::map<std::string, int>& ConsumableUseCounts() { return Consumable::UseCounts(); }
    /// The sum of all use counts.
    static int NumberOfUsedConsumables();

    void WearConsumable(const Consumable& consumable) override;
    void WearWeapon(const WeaponConsumable& weapon);
    void WearPassiveUpgrade(const PassiveUpgrade& upgrade);
    void WearWeaponUpgrade(const WeaponUpgrade& upgrade);
    bool CanPlayerWearNewWeapon() const override;
    bool CarriesWeapon(WeaponType weaponType) const override;
    bool IsWeaponActive(WeaponType weaponType) const override;
    bool WeaponAccepts(const WeaponUpgrade& upgrade) const override;

    /// `count` distinct usable consumables not in `forbiddenCells`, drawn by weight; empty (with the
    /// error "Not enough consumables") when fewer are left.
    std::vector<const Consumable*> RequestConsumables(int count,
                                                      const std::vector<const Consumable*>& forbiddenCells = {});
    /// One of the usable entries of `consumables` not in `forbiddenCells`, uniformly; null when none.
    const Consumable* RequestRandomConsumableFromList(const std::vector<const Consumable*>& consumables,
                                                      const std::vector<const Consumable*>& forbiddenCells = {});
    const WeaponConsumable* RequestRandomWeapon();
    const PassiveUpgrade* RequestRandomPassiveUpgrade();
    const WeaponUpgrade* RequestRandomWeaponUpgrade();
    std::vector<const WeaponConsumable*> RequestAvailableWeapons() const;
    std::vector<const PassiveUpgrade*> RequestAvailablePassiveUpgrade() const;
    std::vector<const WeaponUpgrade*> RequestAvailableWeaponUpgrade() const;
    /// A weighted pick; `index` is its position, -1 (and null) only for an empty list.
    static const Consumable* GetRandomConsumableWithWeights(const std::vector<const Consumable*>& consumables,
                                                            int& index);
    /// The used consumables, weapons first, then passive upgrades, then weapon upgrades.
    std::vector<const Consumable*> GetActiveConsumables() const;
    /// Every loaded consumable in that order.
    const std::vector<const Consumable*>& AllConsumables() const { return _allConsumables; }
    /// The one with that guid; null when none.
    const Consumable* FindByGuid(const std::string& guid) const;

    /// Appends the guid to the use log.
    void PersistConsumable(const Consumable& consumable);
    /// Replays the use log: every entry's consumable is used again, in order, without logging it anew.
    void LoadConsumableData();
    /// Authoring check over the three folders: "Duplicate guid found: <guid>" or "No duplicate guid found".
    void CheckGuidDuplicate();
    /// Loads (or reloads) the three folders; done on the first frame.
    void LoadConsumables();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine ReplayNextFrame();
    PlayerController* Player() const;
    template <class T>
    std::vector<const T*> Available(const std::vector<std::shared_ptr<const T>>& assets) const;

    ConsumableCatalog _catalog;
    std::vector<const Consumable*> _allConsumables;
    mutable engine::Ref<PlayerController> _playerController;
    bool _saveDisabled = false;
    bool _registered = false;
};

}  // namespace Vortanix::Consumables
