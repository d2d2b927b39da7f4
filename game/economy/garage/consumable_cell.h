#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/economy/consumables/consumable.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace Vortanix::Consumables {

class ConsumableController;

/// One card of the garage's offer: shows a consumable (name, description, category, icon, colour,
/// boost arrow, legendary badge) and wears it when tapped. A card takes one tap: after it (or once
/// SetSelectable(false) is called) taps do nothing until the card shows a consumable again.
class ConsumableCell : public engine::Component {
public:
    /// The card draws from `consumablesToChooseFrom` (guids) first.
    bool specificConsumable = false;
    std::vector<std::string> consumablesToChooseFrom;
    /// Kind drawn when the card has no own list or the list yields nothing.
    ConsumableType suggestedCellType = ConsumableType::None;
    engine::Ref<engine::SceneObject> boostArrow;
    /// [opt] Pulses while shown.
    engine::Ref<engine::ui::Image> legendary;
    engine::Ref<engine::ui::Text> consumableName;
    engine::Ref<engine::ui::Text> consumableDescription;
    /// [opt]
    engine::Ref<engine::ui::Text> category;
    engine::Ref<engine::ui::Image> iconImage;
    /// Tinted with the consumable's colour.
    std::vector<engine::Ref<engine::ui::Image>> colorImages;
    /// Raised after the card's consumable has been worn.
    engine::Event<> onConsumableSelected;

    /// Connects the card's button (on its own object) to OnConsumableSelected.
    void Initialize();
    /// Shows `consumable` and makes the card visible and selectable.
    void Activate(const Consumable& consumable);
    /// Hides the card and forgets its consumable.
    void Deactivate();
    /// Wears the card's consumable (if it has one) and raises onConsumableSelected; nothing when the
    /// card is not selectable.
    void OnConsumableSelected();
    void SetSelectable(bool selectable);
    bool IsActive() const;
    const Consumable* BindedConsumable() const { return _bindedConsumable; }

    /// The consumables of the card's own list; an unknown guid is skipped after a warning naming the
    /// card and the guid.
    std::vector<const Consumable*> ChoiceList(const ConsumableController& controller) const;

    void OnFrame() override;

private:
    const Consumable* _bindedConsumable = nullptr;
    bool _selectable = false;
    engine::Ref<engine::ui::Button> _button;
    engine::ScopedConnection _click;
};

}  // namespace Vortanix::Consumables
