#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/economy/skills/skill_cell.h"

namespace Vortanix {

/// The in-game strip of what the car carries: a row of weapon cells (consumables of skill group 0)
/// and a row for upgrades (any other non-negative group). Each consumable is shown once, in the first
/// empty cell of its row, when it is worn. The bar lives in the main scene while the consumable
/// controller and the car belong to the level, so it binds to them again on every level load and
/// starts that level's bar empty (the new controller's replay of the use log fills it).
class SkillUIController : public engine::Component {
public:
    std::vector<engine::Ref<SkillCell>> weaponCells;
    std::vector<engine::Ref<SkillCell>> skillCells;

    /// Places a consumable worn on the car (once; group -1 never). A weapon the car has no controller
    /// for is left out with a warning; a full row is the error "No empty cell left at group <n>".
    void OnConsumableUsed(const Consumables::Consumable& consumable);
    /// Clears every cell of both rows; consumables placed before stay out of the bar.
    void ClearAll();
    /// Drops the bindings to the level in place before, empties the bar and binds to the consumable
    /// controller of the level now loaded, placing what it has in use already.
    void BindToLevel();

    void OnFirstFrame() override;

private:
    std::vector<const Consumables::Consumable*> _addedConsumables;
    engine::ScopedConnection _onConsumableUsed, _onNewLevelLoaded;
};

}  // namespace Vortanix
