#include "game/economy/garage/consumable_cell.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/consumables/consumable_controller.h"

namespace Vortanix::Consumables {

namespace {
// The legendary badge's alpha rises from 0 to 155/255 and falls back, once every 310/255 s.
constexpr float kPulsePeak = 155.f / 255.f;
constexpr float kPulsePeriod = 310.f / 255.f;
}  // namespace

void ConsumableCell::Initialize() {
    _button.Reset(Owner().GetComponent<engine::ui::Button>());
    if (_button) _click = _button->Click.Connect([this] { OnConsumableSelected(); });
}

void ConsumableCell::Activate(const Consumable& consumable) {
    if (consumableName) consumableName->SetText(consumable.uiName);
    if (consumableDescription) consumableDescription->SetText(consumable.description);
    Owner().SetActive(true);
    _bindedConsumable = &consumable;
    if (legendary) legendary->Owner().SetActive(consumable.isLegendary);
    if (iconImage) iconImage->SetSprite(consumable.upgradeIcon);
    if (category) category->SetText(consumable.upgradeLabel);
    for (auto& image : colorImages)
        if (image) image->color = consumable.upgradeColor;
    if (boostArrow) boostArrow->SetActive(consumable.boostArrowOpen);
    SetSelectable(true);
}

void ConsumableCell::Deactivate() {
    Owner().SetActive(false);
    _bindedConsumable = nullptr;
    SetSelectable(false);
}

void ConsumableCell::OnConsumableSelected() {
    if (!_selectable) return;
    SetSelectable(false);
    if (_bindedConsumable) _bindedConsumable->Use();
    onConsumableSelected.Raise();
}

void ConsumableCell::SetSelectable(bool selectable) {
    _selectable = selectable;
    if (_button) _button->SetInteractable(selectable);
}

bool ConsumableCell::IsActive() const { return Owner().ActiveSelf(); }

std::vector<const Consumable*> ConsumableCell::ChoiceList(const ConsumableController& controller) const {
    std::vector<const Consumable*> list;
    for (const std::string& guid : consumablesToChooseFrom) {
        if (const Consumable* c = controller.FindByGuid(guid))
            list.push_back(c);
        else
            engine::Log::Warning("Offer card " + Owner().Name() + ": consumablesToChooseFrom names no consumable '" +
                                 guid + "'; skipped");
    }
    return list;
}

void ConsumableCell::OnFrame() {
    if (!legendary || !legendary->Owner().ActiveInHierarchy()) return;
    const float t = GetWorld().GetTime().UnscaledTime();
    legendary->SetAlpha(kPulsePeak - std::fabs(std::fmod(t, kPulsePeriod) - kPulsePeak));
}

}  // namespace Vortanix::Consumables

ENGINE_TYPE(Vortanix::Consumables::ConsumableCell, "Vortanix.Consumables.ConsumableCell") {
    using C = Vortanix::Consumables::ConsumableCell;
    t.Field("specificConsumable", &C::specificConsumable).Field("consumablesToChooseFrom", &C::consumablesToChooseFrom);
    t.Field("suggestedCellType", &C::suggestedCellType).Field("boostArrow", &C::boostArrow);
    t.Field("legendary", &C::legendary).Field("consumableName", &C::consumableName);
    t.Field("consumableDescription", &C::consumableDescription).Field("category", &C::category);
    t.Field("iconImage", &C::iconImage).Field("colorImages", &C::colorImages);
    t.Event("onConsumableSelected", &C::onConsumableSelected);
    t.Operation("OnConsumableSelected", &C::OnConsumableSelected);
}
