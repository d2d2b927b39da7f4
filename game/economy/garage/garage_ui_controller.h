#pragma once
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/screens/ui_element.h"

namespace engine::ui {
class Image;
class RectTransform;
}  // namespace engine::ui
namespace Vortanix::Consumables {
class ConsumableCell;
class ConsumableController;
}  // namespace Vortanix::Consumables

namespace Vortanix {

class GarageController;

/// The garage's offer screen. It lives in the main scene while the garage belongs to the level, so it
/// binds to the level's garage and consumable controller when it is initialised and again whenever a
/// level is loaded. It opens only when the garage opens: the backdrop fades in, the header scales in
/// and the cards are revealed one after another (all on unscaled time); a pick wears the card's
/// consumable once, and the panel slides down and the garage closes. An offer not picked from is kept
/// by the garage and shown again, card for card, the next time it opens.
class GarageUIController : public UI::UIElement {
public:
    GarageUIController() { activateWithParent = false; }

    engine::Ref<engine::ui::RectTransform> parentRectTransform;
    engine::Ref<engine::ui::RectTransform> header;
    float animationDelayPerCell = 0.1f;
    float cellActivationDelay = 0.2f;
    float cellScaleDuration = 0.2f;
    float backgroundAlphaDuration = 0.2f;
    float headerScaleUpDuration = 0.2f;
    float closeSlideDuration = 0.2f;
    engine::Ref<engine::ui::Image> background;
    std::vector<engine::Ref<Consumables::ConsumableCell>> tutorialCells;
    std::vector<engine::Ref<Consumables::ConsumableCell>> consumableCells;
    std::vector<engine::Ref<Consumables::ConsumableCell>> firstLevelCells;

    void Initialize() override;
    void SetActive(bool activate) override;
    /// Slides the panel down, then hides the screen.
    void Deactivate() override;
    /// Fills the cards of the set in use; answers how many show a consumable.
    int SetupCells();
    void ClearAllCells();
    void OnCellSelected(const Consumables::ConsumableCell& cell);
    void FadeInBackground();
    void SlideDownDeactivate();

    /// The set used now: tutorial, after a first use, or the very first.
    const std::vector<engine::Ref<Consumables::ConsumableCell>>& CellSet() const;
    /// The cards of every set that show a consumable, in reveal order.
    std::vector<Consumables::ConsumableCell*> ActiveCells() const;
    GarageController* Garage() const { return _garageController.Get(); }

private:
    /// Drops the bindings to the old level and binds to the garage now loaded.
    void BindToLevel();
    int RestoreOffer(const std::vector<std::string>& guids);
    int DrawOffer();
    void RevealCells();
    void ScaleIn(engine::SceneObject& object, engine::Vec3 scale, float duration, float delay);

    std::vector<engine::Ref<Consumables::ConsumableCell>> _allCells;
    std::vector<engine::Vec3> _cellScales;
    engine::Vec3 _headerScale{1};
    float _backgroundAlpha = 1;
    bool _cellsActive = false;
    bool _closing = false;
    engine::Ref<GarageController> _garageController;
    engine::Ref<Consumables::ConsumableController> _consumableController;
    engine::ScopedConnection _onGarageOpen, _onNewLevelLoaded;
    std::vector<engine::ScopedConnection> _cellConnections;
};

}  // namespace Vortanix
