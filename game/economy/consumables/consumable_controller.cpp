/*
 * Loads the consumable assets, offers the usable ones, applies a picked one to the player's car
 * and restores the build from the use log. The first frame fills the catalog and the raw-pointer
 * lists into it, which the offers, lookups and replay read, so loading has to come first.
 * WearConsumable sends a consumable to the handler for its type, then writes it to the log, then
 * raises OnConsumableUsed. The replay runs a frame later and calls Use on each logged entry with
 * logging switched off. The use counts are static and outlive the object, so the registered
 * controller clears them when destroyed.
 */
#include "game/economy/consumables/consumable_controller.h"

#include <algorithm>
#include <set>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/economy/consumables/consumable_use_log.h"
#include "game/economy/consumables/iupgradeable.h"
#include "game/economy/economy_report.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"

namespace Vortanix::Consumables {
namespace {

// Identity is the address, not the guid, so both lists must point at the same loaded assets.
bool Contains(const std::vector<const Consumable*>& list, const Consumable* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

template <class T>
void AppendAll(std::vector<const Consumable*>& out, const std::vector<std::shared_ptr<const T>>& assets) {
    for (const auto& a : assets) out.push_back(a.get());
}

template <class T>
std::vector<const Consumable*> AsConsumables(const std::vector<const T*>& list) {
    return std::vector<const Consumable*>(list.begin(), list.end());
}

}  // namespace

// Only the instance that RegisterInstance accepts becomes the current controller. _registered
// remembers that, so destroying a refused instance leaves the shared use counts alone.
void ConsumableController::OnCreated() {
    if (!RegisterInstance()) return;
    _registered = true;
    IConsumableController::Register(this);
    EconomyReport::Of(GetWorld());
}

void ConsumableController::OnFirstFrame() {
    _playerController.Reset(PlayerController::Instance());
    // Must precede the replay, which resolves the logged guids through _allConsumables.
    LoadConsumables();
    StartRoutine(ReplayNextFrame());
}

void ConsumableController::OnDestroyed() {
    if (!_registered) return;
    // Clears the pointer only while it still names this controller, so another one registered
    // since then stays current.
    if (IConsumableController::Current() == this) IConsumableController::Register(nullptr);
    // The next scene's controller rebuilds the counts from the log.
    ConsumableUseCounts().clear();
}

engine::Routine ConsumableController::ReplayNextFrame() {
    co_await engine::NextFrame{};
    LoadConsumableData();
}

// Replaces the catalog and rebuilds all that points into it. The catalog's shared pointers own the
// assets, while _allConsumables and weaponDictionary hold raw pointers, so they have to be
// refilled whenever the catalog changes. The append order here is the order AllConsumables and
// GetActiveConsumables report.
void ConsumableController::LoadConsumables() {
    _catalog = ConsumableCatalog::Load(GetWorld().Service<engine::AssetDatabase>());
    _allConsumables.clear();
    AppendAll(_allConsumables, _catalog.weapons);
    AppendAll(_allConsumables, _catalog.passiveUpgrades);
    AppendAll(_allConsumables, _catalog.weaponUpgrades);
    weaponDictionary.clear();
    for (const auto& w : _catalog.weapons) weaponDictionary[w->weaponType] = w.get();
}

// Looks the player up again while the cached reference is empty, so a player that appears after
// the first frame is still found. The result can be null, and each caller has to check it.
PlayerController* ConsumableController::Player() const {
    if (!_playerController) _playerController.Reset(PlayerController::Instance());
    return _playerController.Get();
}

int ConsumableController::NumberOfUsedConsumables() {
    int sum = 0;
    for (const auto& [guid, count] : ConsumableUseCounts()) sum += count;
    return sum;
}

// --- wearing -----------------------------------------------------------------------------------------

void ConsumableController::WearConsumable(const Consumable& consumable) {
    // The names are keyed by address, so a consumable from outside the current catalog is logged
    // by its guid instead.
    auto name = _catalog.names.find(&consumable);
    engine::Log::Info("Wearing consumable: " + (name != _catalog.names.end() ? name->second : consumable.guid));
    // The casts are unchecked: they rely on each class returning its own ConsumableType from
    // Type().
    switch (consumable.Type()) {
        case ConsumableType::Weapon:
            WearWeapon(static_cast<const WeaponConsumable&>(consumable));
            break;
        case ConsumableType::PassiveUpgrade:
            WearPassiveUpgrade(static_cast<const PassiveUpgrade&>(consumable));
            break;
        case ConsumableType::WeaponUpgrade:
            WearWeaponUpgrade(static_cast<const WeaponUpgrade&>(consumable));
            break;
        case ConsumableType::None:
            break;
    }
    // Off during a replay, whose entries are already in the log. Listeners of the event below are
    // called in both cases.
    if (!_saveDisabled) PersistConsumable(consumable);
    OnConsumableUsed.Raise(consumable);
}

void ConsumableController::WearWeapon(const WeaponConsumable& weapon) {
    if (PlayerController* player = Player())
        if (::RCarController* rig = player->RCarController()) rig->ActivateWeapon(weapon.weaponType, true);
}

void ConsumableController::WearPassiveUpgrade(const PassiveUpgrade& upgrade) {
    PlayerController* player = Player();
    if (!player) return;
    switch (upgrade.upgradeType) {
        case Health:
            player->IncreaseHealth(upgrade.upgradeValue);
            break;
        case Speed:
            player->IncreaseMaxSpeed(upgrade.upgradeValue);
            break;
        case HealthRegen:
            player->IncreaseHealthRegen(upgrade.upgradeValue);
            break;
        case Luck:
            player->IncreaseLuck(upgrade.upgradeValue);
            break;
    }
}

void ConsumableController::WearWeaponUpgrade(const WeaponUpgrade& upgrade) {
    if (PlayerController* player = Player()) player->UpgradeWeapon(upgrade);
}

// --- what the car can take -------------------------------------------------------------------------

bool ConsumableController::CanPlayerWearNewWeapon() const {
    PlayerController* player = Player();
    ::RCarController* rig = player ? player->RCarController() : nullptr;
    // Without a player or rig the answer is no, which makes limited weapons unusable rather than
    // free to take.
    if (!rig) return false;
    // A type listed twice in the rig is still one weapon.
    std::set<WeaponType> limited;
    // Active types with no loaded consumable, or with an unlimited one, take no slot. With the
    // default maximum of 3, two distinct limited types leave room for one more and three do not.
    for (WeaponType type : rig->activeGuns) {
        auto it = weaponDictionary.find(type);
        if (it != weaponDictionary.end() && it->second->limitedWeapon) limited.insert(type);
    }
    return static_cast<int>(limited.size()) < maximumWeaponAvailable;
}

bool ConsumableController::CarriesWeapon(WeaponType weaponType) const {
    PlayerController* player = Player();
    ::RCarController* rig = player ? player->RCarController() : nullptr;
    return rig && rig->WeaponControllers.count(weaponType) > 0;
}

bool ConsumableController::IsWeaponActive(WeaponType weaponType) const {
    PlayerController* player = Player();
    ::RCarController* rig = player ? player->RCarController() : nullptr;
    return rig && rig->IsGunActive(weaponType);
}

bool ConsumableController::WeaponAccepts(const WeaponUpgrade& upgrade) const {
    PlayerController* player = Player();
    ::RCarController* rig = player ? player->RCarController() : nullptr;
    if (!rig) return false;
    // The mounted weapon's controller leads to its owner object, whose components are searched for
    // an IUpgradeable. One live component that accepts the upgrade is enough; components already
    // marked destroyed are passed over.
    auto it = rig->WeaponControllers.find(upgrade.weaponType);
    if (it == rig->WeaponControllers.end() || !it->second) return false;
    for (const auto& component : it->second->Owner().Components())
        if (auto* upgradeable = dynamic_cast<const IUpgradeable*>(component.get()))
            if (!component->IsDestroyed() && upgradeable->AcceptsUpgrade(upgrade)) return true;
    return false;
}

// --- offers ----------------------------------------------------------------------------------------

const Consumable* ConsumableController::GetRandomConsumableWithWeights(
    const std::vector<const Consumable*>& consumables, int& index) {
    // Each item covers a stretch of the range as long as its weight, and the first running sum to
    // reach the draw wins. With weights 1, 3 and 6 the total is 10; a draw of 3.5 passes the sum 1
    // and stops at 4, so index 1 is returned, which happens in about 3 of 10 draws.
    index = -1;
    float total = 0;
    for (const Consumable* c : consumables) total += c->weight;
    const float r = engine::Random::Range(0.f, total);
    float sum = 0;
    int lastWeighted = -1;
    for (std::size_t i = 0; i < consumables.size(); ++i) {
        sum += consumables[i]->weight;
        // Remembered for the fallback after the loop, so that rounding cannot hand the draw to an
        // item of weight 0.
        if (consumables[i]->weight > 0) lastWeighted = static_cast<int>(i);
        if (sum >= r) {
            index = static_cast<int>(i);
            return consumables[i];
        }
    }
    // Float sums can end a hair below a draw at the very top of the range: that draw belongs to the last
    // item that has any weight, so a non-empty list always yields one.
    if (lastWeighted < 0 && !consumables.empty()) lastWeighted = 0;
    index = lastWeighted;
    return index < 0 ? nullptr : consumables[static_cast<std::size_t>(index)];
}

template <class T>
std::vector<const T*> ConsumableController::Available(const std::vector<std::shared_ptr<const T>>& assets) const {
    // CanUse is asked at call time, so the result reflects the car and the use counts of that
    // moment and should not be kept across uses.
    std::vector<const T*> out;
    for (const auto& a : assets)
        if (a->CanUse()) out.push_back(a.get());
    return out;
}

std::vector<const WeaponConsumable*> ConsumableController::RequestAvailableWeapons() const {
    return Available(_catalog.weapons);
}
std::vector<const PassiveUpgrade*> ConsumableController::RequestAvailablePassiveUpgrade() const {
    return Available(_catalog.passiveUpgrades);
}
std::vector<const WeaponUpgrade*> ConsumableController::RequestAvailableWeaponUpgrade() const {
    return Available(_catalog.weaponUpgrades);
}

const WeaponConsumable* ConsumableController::RequestRandomWeapon() {
    int index = -1;
    // The downcast holds because the list was built from weapons alone. An empty list gives null,
    // which passes through the cast.
    return static_cast<const WeaponConsumable*>(
        GetRandomConsumableWithWeights(AsConsumables(RequestAvailableWeapons()), index));
}
const PassiveUpgrade* ConsumableController::RequestRandomPassiveUpgrade() {
    int index = -1;
    return static_cast<const PassiveUpgrade*>(
        GetRandomConsumableWithWeights(AsConsumables(RequestAvailablePassiveUpgrade()), index));
}
const WeaponUpgrade* ConsumableController::RequestRandomWeaponUpgrade() {
    int index = -1;
    return static_cast<const WeaponUpgrade*>(
        GetRandomConsumableWithWeights(AsConsumables(RequestAvailableWeaponUpgrade()), index));
}

const Consumable* ConsumableController::RequestRandomConsumableFromList(
    const std::vector<const Consumable*>& consumables, const std::vector<const Consumable*>& forbiddenCells) {
    std::vector<const Consumable*> left;
    // Null entries in the caller's list are skipped. Weights play no part here, unlike in the
    // other random requests.
    for (const Consumable* c : consumables)
        if (c && !Contains(forbiddenCells, c) && c->CanUse()) left.push_back(c);
    if (left.empty()) return nullptr;
    return left[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(left.size())))];
}

std::vector<const Consumable*> ConsumableController::RequestConsumables(
    int count, const std::vector<const Consumable*>& forbiddenCells) {
    std::vector<const Consumable*> candidates;
    for (const Consumable* c : _allConsumables)
        if (!Contains(forbiddenCells, c) && c->CanUse()) candidates.push_back(c);
    // Checked before drawing, since each draw removes one candidate. It guarantees the list is not
    // empty inside the loop, so index is never -1 when it is used to erase.
    if (static_cast<int>(candidates.size()) < count) {
        engine::Log::Error("Not enough consumables");
        return {};
    }
    std::vector<const Consumable*> drawn;
    for (int i = 0; i < count; ++i) {
        int index = -1;
        drawn.push_back(GetRandomConsumableWithWeights(candidates, index));
        // Removing the pick keeps the results distinct and renormalises the odds: after 3 is drawn
        // from weights 1, 3 and 6, the next draw runs over a total of 7.
        candidates.erase(candidates.begin() + index);
    }
    return drawn;
}

std::vector<const Consumable*> ConsumableController::GetActiveConsumables() const {
    std::vector<const Consumable*> out;
    for (const Consumable* c : _allConsumables)
        if (c->IsUsed()) out.push_back(c);
    return out;
}

const Consumable* ConsumableController::FindByGuid(const std::string& guid) const {
    for (const Consumable* c : _allConsumables)
        if (c->guid == guid) return c;
    return nullptr;
}

// --- the use log -----------------------------------------------------------------------------------

void ConsumableController::PersistConsumable(const Consumable& consumable) {
    ConsumableUseLog(GetWorld().Service<engine::SettingsStore>()).Append(consumable.guid);
}

// Rebuilds the car by using each logged consumable again in its original order, so a weapon is
// switched on before an upgrade that was picked after it. A guid logged three times is used three
// times, which also restores its count.
void ConsumableController::LoadConsumableData() {
    ConsumableUseLog log(GetWorld().Service<engine::SettingsStore>());
    if (!log.Exists()) return;
    const std::vector<std::string> entries = log.Read();
    std::map<std::string, const Consumable*> byGuid;
    for (const Consumable* c : _allConsumables) byGuid.emplace(c->guid, c);
    // Keeps WearConsumable from appending while the log is replayed; otherwise a log of 3 entries
    // would grow to 6 on the next load.
    _saveDisabled = true;
    for (const std::string& guid : entries) {
        auto it = byGuid.find(guid);
        // The entry stays in the log (the asset may come back); the rest of the build is still restored.
        if (it == byGuid.end()) {
            engine::Log::Warning("Consumable with guid " + guid + " not found. Invalid save data.");
            continue;
        }
        it->second->Use();
    }
    _saveDisabled = false;
}

// Reads the folders directly instead of using the catalog, because the catalog leaves duplicates
// out and would hide them. One set spans the three folders, so a guid shared by a weapon and an
// upgrade is found too. It stops at the first duplicate.
void ConsumableController::CheckGuidDuplicate() {
    auto& assets = GetWorld().Service<engine::AssetDatabase>();
    std::set<std::string> seen;
    for (const char* folder : {ConsumableCatalog::WeaponsFolder, ConsumableCatalog::PassiveUpgradesFolder,
                               ConsumableCatalog::WeaponUpgradesFolder})
        for (const auto& c : assets.LoadAllResources<Consumable>(folder))
            if (!seen.insert(c->guid).second) {
                engine::Log::Error("Duplicate guid found: " + c->guid);
                return;
            }
    engine::Log::Info("No duplicate guid found");
}

}  // namespace Vortanix::Consumables

ENGINE_TYPE(Vortanix::Consumables::ConsumableController, "Vortanix.Consumables.ConsumableController") {
    using C = Vortanix::Consumables::ConsumableController;
    // The maximum is the only registered field; the dictionary and lists are derived data that
    // LoadConsumables rebuilds.
    t.Field("maximumWeaponAvailable", &C::maximumWeaponAvailable);
    t.Operation("LoadConsumableData", &C::LoadConsumableData).Operation("CheckGuidDuplicate", &C::CheckGuidDuplicate);
}
