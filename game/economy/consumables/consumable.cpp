#include "game/economy/consumables/consumable.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/economy/consumables/iconsumable_controller.h"

namespace Vortanix::Consumables {

std::map<std::string, int>& Consumable::UseCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

int Consumable::UseCount() const {
    auto& counts = UseCounts();
    auto it = counts.find(guid);
    return it == counts.end() ? 0 : it->second;
}

void Consumable::Use() const {
    if (!CanUse()) {
        engine::Log::Error("Can't use consumable");
        return;
    }
    // Listeners of OnConsumableUsed run while this use is not counted yet.
    if (IConsumableController* controller = IConsumableController::Current()) controller->WearConsumable(*this);
    UseCounts()[guid] += 1;
}

}  // namespace Vortanix::Consumables

ENGINE_TYPE(Vortanix::Consumables::Consumable, "Vortanix.Consumables.Consumable") {
    using C = Vortanix::Consumables::Consumable;
    t.Field("guid", &C::guid).Field("weight", &C::weight).Field("uiName", &C::uiName);
    t.Field("description", &C::description).Field("boostArrowOpen", &C::boostArrowOpen);
    t.Field("upgradeColor", &C::upgradeColor).Field("upgradeLabel", &C::upgradeLabel);
    t.Field("upgradeIcon", &C::upgradeIcon).Field("isLegendary", &C::isLegendary);
    t.Field("skillUIGroup", &C::skillUIGroup).Field("notes", &C::notes);
}
