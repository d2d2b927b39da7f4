#pragma once
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/iaction.h"
#include "game/core/singleton.h"
#include "game/economy/garage/level_up_costs.h"

namespace engine {
class SceneObject;
namespace physics {
class Collider;
}
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine
namespace Managers {
class CoreManager;
}
namespace Vortanix::Consumables {
class ConsumableController;
}

namespace Vortanix {

/// The garage in the arena: while the player's car stands in its trigger volume the money the player
/// holds drains into it, toward the price of the next car level. At the price the car levels up and
/// the garage opens (the offer screen listens to OnGarageOpen); no money moves until it closes again.
/// The deposit, the car level and an offer not yet picked from are kept in the settings store, so a
/// restart or a new launch carries on where the player was. Its events are named game events, so scene
/// triggers can react to a level-up (OnGarageOpen).
class GarageController : public Helpers::Singleton<GarageController>, public Core::Interfaces::IAction {
public:
    static constexpr const char* DepositedMoneyKey = "deposited_money";
    static constexpr const char* CarLevelKey = "car_level";
    /// The guids on the cards of an offer not picked from yet, in card order (string-array format).
    static constexpr const char* OpenOfferKey = "garage_open_offer";
    static constexpr const char* PlayerTag = "Player";

    /// [Limits: >= 0] Longest time one deposit takes, in game seconds.
    float depositMoneyDuration = 0.5f;
    /// [Limits: >= 0] Game seconds per unit of money; a deposit of a takes min(a x this, depositMoneyDuration).
    float depositDurationPerMoney = 1;
    LevelUpCosts levelUpCosts;
    /// [opt] Filled to deposited / price.
    engine::Ref<engine::ui::Image> progressBar;
    /// [opt] "37$/150$".
    engine::Ref<engine::ui::Text> progressText;
    /// [opt] Shown while carried plus deposited money would pay for the next level.
    engine::Ref<engine::SceneObject> newUpgradeAvailableNotification;

    engine::Event<> OnGarageOpen;
    engine::Event<> OnGarageClose;
    engine::Event<> PlayerEnteredGarage;
    engine::Event<> PlayerExitedGarage;

    float DepositedMoney() const;
    void SetDepositedMoney(float value);
    int CurrentLevel() const;
    void SetCurrentLevel(int value);
    bool IsGarageOpen() const { return _isGarageOpen; }
    bool IsMaxLevel() const { return CurrentLevel() >= static_cast<int>(levelUpCosts.size()); }
    /// Price of the next level; negative at the maximum level.
    float NextPrice() const;
    /// The consumable controller on the same object (null when there is none).
    Consumables::ConsumableController* consumableController() const { return _consumableController.Get(); }

    /// The balance pays for the rest of the next level's price. False at the maximum level.
    bool IsMoneyEnoughForNextLevel() const;
    /// Deposited plus `money` pays for the next level. False at the maximum level.
    bool CanAffordNewLevelUp(float money) const;
    /// Shows the badge exactly when CanAffordNewLevelUp(money).
    void UpdateNotification(float money);
    /// Bar and text from the deposit and the next price; at the maximum level the bar is full.
    void UpdateProgress();
    void LevelUp();
    void OpenGarage();
    void CloseGarage();

    /// The offer not picked from yet (empty when none).
    std::vector<std::string> OpenOffer() const;
    void SetOpenOffer(const std::vector<std::string>& guids);
    void ClearOpenOffer();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDisabled() override;
    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnTriggerStay(engine::physics::Collider& other) override;
    void OnTriggerExit(engine::physics::Collider& other) override;

private:
    /// The car's solid body; its trigger volumes (weapon ranges, blades) do not stand in the garage.
    static bool IsCar(const engine::physics::Collider& collider);
    /// A negative level or a deposit that is not a finite amount >= 0 is reported and reset to 0.
    void RepairStoredState();
    engine::Routine Deposit(float amount);
    /// Opens an offer left from an earlier run once the car's consumables are back and the game runs.
    engine::Routine ReopenOpenOffer();
    void StopDeposit();

    engine::Ref<Managers::CoreManager> _coreManager;
    engine::Ref<Consumables::ConsumableController> _consumableController;
    engine::ScopedConnection _onGameMoneyChanged;
    engine::RoutineHandle _deposit;
    bool _depositRunning = false;  // stays set after a refused deposit until the car leaves
    bool _isGarageOpen = false;
    int _carCollidersInside = 0;
};

}  // namespace Vortanix
