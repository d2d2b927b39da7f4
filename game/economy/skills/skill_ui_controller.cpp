#include "game/economy/skills/skill_ui_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/consumables/weapon_consumable.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"

namespace Vortanix {

using Consumables::Consumable;
using Consumables::ConsumableController;

namespace {

/// The car's weapon controller of that type; null when the car (or the slot) is missing.
WeaponController* CarWeapon(WeaponType type) {
    PlayerController* player = PlayerController::Instance();
    ::RCarController* rig = player ? player->RCarController() : nullptr;
    if (!rig) return nullptr;
    auto it = rig->WeaponControllers.find(type);
    return it != rig->WeaponControllers.end() ? it->second : nullptr;
}

/// Adds the bar's cells to the --report summary (the guid shown in each cell, null for an empty one).
class SkillBarReport {
public:
    explicit SkillBarReport(engine::World& world) {
        world.reportWriters.push_back([&world](nlohmann::json& report) {
            SkillUIController* bar = world.FindFirst<SkillUIController>(true);
            if (!bar) return;
            auto row = [](const std::vector<engine::Ref<SkillCell>>& cells) {
                nlohmann::json out = nlohmann::json::array();
                for (const auto& cell : cells)
                    out.push_back(cell && !cell->IsLocked() ? nlohmann::json(cell->BoundGuid()) : nlohmann::json());
                return out;
            };
            report["skillBar"] = {{"weapons", row(bar->weaponCells)}, {"upgrades", row(bar->skillCells)}};
        });
    }
};

}  // namespace

void SkillUIController::OnFirstFrame() {
    GetWorld().Service<SkillBarReport>();
    if (auto* actions = Managers::ActionManager::Instance())
        _onNewLevelLoaded = actions->OnNewLevelLoaded.Connect([this] { BindToLevel(); });
    // A level already in place has its consumable controller; otherwise the level's load binds.
    if (ConsumableController::Instance()) BindToLevel();
}

void SkillUIController::BindToLevel() {
    _onConsumableUsed.Disconnect();
    ClearAll();
    _addedConsumables.clear();
    ConsumableController* controller = ConsumableController::Instance();
    if (!controller) return;
    _onConsumableUsed = controller->OnConsumableUsed.Connect([this](const Consumable& c) { OnConsumableUsed(c); });
    for (const Consumable* c : controller->GetActiveConsumables()) OnConsumableUsed(*c);
}

void SkillUIController::OnConsumableUsed(const Consumable& consumable) {
    if (consumable.skillUIGroup < 0) return;
    if (std::find(_addedConsumables.begin(), _addedConsumables.end(), &consumable) != _addedConsumables.end()) return;
    WeaponController* weapon = nullptr;
    if (consumable.Type() == Consumables::ConsumableType::Weapon) {
        const auto& weaponConsumable = static_cast<const Consumables::WeaponConsumable&>(consumable);
        weapon = CarWeapon(weaponConsumable.weaponType);
        if (!weapon) {
            engine::Log::Warning("The car carries no weapon of type " +
                                 std::to_string(static_cast<int>(weaponConsumable.weaponType)) + "; " +
                                 consumable.guid + " is not shown in the skill bar");
            return;
        }
    }
    auto& row = consumable.skillUIGroup == 0 ? weaponCells : skillCells;
    auto cell =
        std::find_if(row.begin(), row.end(), [](const engine::Ref<SkillCell>& c) { return c && c->IsLocked(); });
    if (cell == row.end()) {
        engine::Log::Error("No empty cell left at group " + std::to_string(consumable.skillUIGroup));
        return;
    }
    (*cell)->Bind(consumable, weapon);
    _addedConsumables.push_back(&consumable);
}

void SkillUIController::ClearAll() {
    for (auto* row : {&weaponCells, &skillCells})
        for (auto& cell : *row)
            if (cell) cell->ClearCell();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::SkillUIController, "Vortanix.SkillUIController") {
    using S = Vortanix::SkillUIController;
    t.Field("weaponCells", &S::weaponCells).Field("skillCells", &S::skillCells);
    t.Operation("ClearAll", &S::ClearAll).Operation("BindToLevel", &S::BindToLevel);
}
