#include "game/economy/garage/garage_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/store/settings_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/action_manager.h"
#include "game/core/array_store.h"
#include "game/core/core_manager.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/garage/garage_report.h"

namespace Vortanix {

namespace {
engine::SettingsStore& Store(const engine::Component& c) { return c.GetWorld().Service<engine::SettingsStore>(); }
}  // namespace

float GarageController::DepositedMoney() const { return Store(*this).GetFloat(DepositedMoneyKey, 0.f); }
void GarageController::SetDepositedMoney(float value) { Store(*this).SetFloat(DepositedMoneyKey, value); }
int GarageController::CurrentLevel() const { return Store(*this).GetInt(CarLevelKey, 0); }
void GarageController::SetCurrentLevel(int value) { Store(*this).SetInt(CarLevelKey, value); }

float GarageController::NextPrice() const {
    const int level = CurrentLevel();
    if (level < 0 || IsMaxLevel()) return -1;
    return levelUpCosts[static_cast<std::size_t>(level)];
}

void GarageController::OnCreated() {
    if (!RegisterInstance()) return;
    _consumableController.Reset(Owner().GetComponent<Consumables::ConsumableController>());
    GarageReport::Of(GetWorld());
}

void GarageController::RepairStoredState() {
    // A value no play can write (a damaged or hand-edited store) must not reach the price list or the bar.
    auto& store = Store(*this);
    if (const int level = store.GetInt(CarLevelKey, 0); level < 0) {
        engine::Log::Error(fmt::format("{} in the settings store: {} is not a car level; 0 is used", CarLevelKey, level));
        SetCurrentLevel(0);
    }
    if (const float money = store.GetFloat(DepositedMoneyKey, 0.f); !(money >= 0) || !std::isfinite(money)) {
        engine::Log::Error(fmt::format("{} in the settings store: {} is not an amount; 0 is used", DepositedMoneyKey, money));
        SetDepositedMoney(0);
    }
}

void GarageController::OnFirstFrame() {
    _coreManager.Reset(Managers::CoreManager::Request());
    RepairStoredState();
    UpdateProgress();
    if (auto* actions = Managers::ActionManager::Instance())
        _onGameMoneyChanged = actions->OnGameMoneyChanged.Connect([this](float money) { UpdateNotification(money); });
    UpdateNotification(_coreManager ? _coreManager->GameMoney() : 0.f);
    if (!OpenOffer().empty()) StartRoutine(ReopenOpenOffer());
}

void GarageController::OnDisabled() {
    // Routines end with the object; a refused deposit must not keep the garage shut when it comes back.
    StopDeposit();
    _carCollidersInside = 0;
}

engine::Routine GarageController::ReopenOpenOffer() {
    // The consumable controller replays its log one frame after its first frame: the offer's set of
    // cards depends on what the car already wears.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    co_await engine::WaitUntil{[this] { return !_coreManager || _coreManager->IsGameStarted(); }};
    if (!OpenOffer().empty()) OpenGarage();
}

// --- money -----------------------------------------------------------------------------------------

bool GarageController::IsMoneyEnoughForNextLevel() const {
    if (IsMaxLevel() || !_coreManager) return false;
    return _coreManager->GameMoney() >= NextPrice() - DepositedMoney();
}

bool GarageController::CanAffordNewLevelUp(float money) const {
    if (IsMaxLevel()) return false;
    return NextPrice() <= DepositedMoney() + money;
}

void GarageController::UpdateNotification(float money) {
    if (newUpgradeAvailableNotification) newUpgradeAvailableNotification->SetActive(CanAffordNewLevelUp(money));
}

void GarageController::UpdateProgress() {
    if (IsMaxLevel()) {
        if (progressBar) progressBar->SetFillAmount(1);
        if (progressText) progressText->Owner().SetActive(true);
        return;
    }
    const float price = NextPrice();
    const float deposited = DepositedMoney();
    if (progressBar) progressBar->SetFillAmount(deposited / price);
    if (progressText)
        progressText->SetText(fmt::format("{}$/{}$", static_cast<long long>(std::floor(deposited)), price));
}

// --- contact with the car ----------------------------------------------------------------------------

bool GarageController::IsCar(const engine::physics::Collider& collider) {
    return !collider.isTrigger && collider.Owner().CompareTag(PlayerTag);
}

void GarageController::OnTriggerEnter(engine::physics::Collider& other) {
    if (!IsCar(other)) return;
    if (_carCollidersInside++ == 0) PlayerEnteredGarage.Raise();
}

void GarageController::OnTriggerStay(engine::physics::Collider& other) {
    // At the top level the garage takes no more money: driving over its pad then is no fault.
    if (!IsCar(other) || _isGarageOpen || _depositRunning || IsMaxLevel()) return;
    _depositRunning = true;
    _deposit = StartRoutine(Deposit(_coreManager ? _coreManager->GameMoney() : 0.f));
}

void GarageController::OnTriggerExit(engine::physics::Collider& other) {
    if (!IsCar(other) || _carCollidersInside == 0) return;
    if (--_carCollidersInside > 0) return;
    StopDeposit();
    PlayerExitedGarage.Raise();
}

void GarageController::StopDeposit() {
    _deposit.Stop();
    _depositRunning = false;
}

engine::Routine GarageController::Deposit(float amount) {
    if (!_coreManager || amount > _coreManager->GameMoney()) {
        engine::Log::Error("Not enough money to deposit");
        co_return;
    }
    if (IsMaxLevel()) {
        engine::Log::Error("Max level reached");
        co_return;
    }
    const float price = NextPrice();
    const float start = DepositedMoney();
    // The balance falls in many small float steps, so it may end a few ulps off a whole sum; that much
    // counts as the sum, or the car could stop a hair below a price with no money left to finish it.
    const float rounding = 1e-5f * std::max(1.f, price);
    const bool reachesPrice = amount >= price - start - rounding;
    if (reachesPrice) amount = price - start;
    const float duration = std::min(amount * depositDurationPerMoney, depositMoneyDuration);
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += GetWorld().GetTime().DeltaTime();
        const float before = DepositedMoney();
        const float t = std::clamp(elapsed / duration, 0.f, 1.f);
        // The last step lands on the price itself, so the level-up test below cannot miss by a rounding.
        float target = (t >= 1 && reachesPrice) ? price : start + amount * t;
        float step = std::max(0.f, target - before);
        Managers::CoreManager* core = _coreManager.Get();
        if (!core) break;
        const float held = core->GameMoney();
        if (step > held) {
            if (step - held > rounding) target = before + held;
            step = held;
        }
        SetDepositedMoney(std::max(before, target));
        if (step > 0) core->SpendMoney(step);
        UpdateProgress();
        co_await engine::NextFrame{};
    }
    if (DepositedMoney() / price >= 1) LevelUp();
    _depositRunning = false;
}

// --- levels ------------------------------------------------------------------------------------------

void GarageController::LevelUp() {
    SetDepositedMoney(0);
    SetCurrentLevel(CurrentLevel() + 1);
    OpenGarage();
    UpdateProgress();
    // The next price is higher: the badge may have to go.
    if (_coreManager) UpdateNotification(_coreManager->GameMoney());
}

void GarageController::OpenGarage() {
    if (_isGarageOpen) return;
    _isGarageOpen = true;
    OnGarageOpen.Raise();
}

void GarageController::CloseGarage() {
    if (!_isGarageOpen) return;
    _isGarageOpen = false;
    OnGarageClose.Raise();
}

std::vector<std::string> GarageController::OpenOffer() const {
    if (!Store(*this).HasKey(OpenOfferKey)) return {};
    return Helpers::ArrayStore::GetStringArray(Store(*this), OpenOfferKey);
}

void GarageController::SetOpenOffer(const std::vector<std::string>& guids) {
    Helpers::ArrayStore::SetStringArray(Store(*this), OpenOfferKey, guids);
}

void GarageController::ClearOpenOffer() { Store(*this).DeleteKey(OpenOfferKey); }

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::GarageController, "Vortanix.GarageController") {
    using C = Vortanix::GarageController;
    t.Field("depositMoneyDuration", &C::depositMoneyDuration).AtLeast(0);
    t.Field("depositDurationPerMoney", &C::depositDurationPerMoney).AtLeast(0);
    t.Field("levelUpCosts", &C::levelUpCosts);
    t.Field("progressBar", &C::progressBar).Field("progressText", &C::progressText);
    t.Field("newUpgradeAvailableNotification", &C::newUpgradeAvailableNotification);
    t.Event("OnGarageOpen", &C::OnGarageOpen).Event("OnGarageClose", &C::OnGarageClose);
    t.Event("PlayerEnteredGarage", &C::PlayerEnteredGarage).Event("PlayerExitedGarage", &C::PlayerExitedGarage);
    t.Operation("LevelUp", &C::LevelUp).Operation("OpenGarage", &C::OpenGarage).Operation("CloseGarage", &C::CloseGarage);
    t.Operation("UpdateProgress", &C::UpdateProgress);
}
