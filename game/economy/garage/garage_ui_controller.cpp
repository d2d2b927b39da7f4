#include "game/economy/garage/garage_ui_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/action_manager.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/garage/consumable_cell.h"
#include "game/economy/garage/garage_controller.h"
#include "game/economy/garage/garage_report.h"
#include "game/economy/garage/itutorial_state.h"

namespace Vortanix {

using Consumables::Consumable;
using Consumables::ConsumableCell;
using Consumables::ConsumableType;

namespace {
/// A weighted random usable consumable of the kind; null for None or when none is left.
const Consumable* DrawOfKind(Consumables::ConsumableController& cc, ConsumableType kind) {
    switch (kind) {
        case ConsumableType::PassiveUpgrade:
            return cc.RequestRandomPassiveUpgrade();
        case ConsumableType::WeaponUpgrade:
            return cc.RequestRandomWeaponUpgrade();
        case ConsumableType::Weapon:
            return cc.RequestRandomWeapon();
        case ConsumableType::None:
            break;
    }
    return nullptr;
}
}  // namespace

void GarageUIController::Initialize() {
    UIElement::Initialize();
    if (!isInitialized) return;
    GarageReport::Of(GetWorld());
    _allCells.clear();
    for (const auto* set : {&consumableCells, &tutorialCells, &firstLevelCells})
        for (const auto& cell : *set)
            if (cell) _allCells.push_back(cell);
    _cellScales.clear();
    _cellConnections.clear();
    for (auto& cell : _allCells) {
        _cellScales.push_back(cell->GetTransform().LocalScale());
        cell->Initialize();
        ConsumableCell* picked = cell.Get();
        _cellConnections.emplace_back(cell->onConsumableSelected.Connect([this, picked] { OnCellSelected(*picked); }));
    }
    if (header) _headerScale = header->GetTransform().LocalScale();
    if (background) _backgroundAlpha = background->Alpha();
    ClearAllCells();
    if (auto* actions = Managers::ActionManager::Instance())
        _onNewLevelLoaded = actions->OnNewLevelLoaded.Connect([this] { BindToLevel(); });
    BindToLevel();
}

void GarageUIController::BindToLevel() {
    // Cards on screen show the old level's consumables; the new garage opens its offer again itself.
    if (isActive) SetActive(false);
    _garageController.Reset(GarageController::Instance());
    _consumableController.Reset(Consumables::ConsumableController::Instance());
    _onGarageOpen = {};
    if (!_garageController) return;
    _onGarageOpen = _garageController->OnGarageOpen.Connect([this] { Activate(); });
    if (_garageController->IsGarageOpen()) Activate();
}

// --- opening and closing ---------------------------------------------------------------------------

void GarageUIController::SetActive(bool activate) {
    UIElement::SetActive(activate);
    if (!isInitialized) return;
    if (!activate) {
        _closing = false;
        ClearAllCells();
        if (_garageController && _garageController->IsGarageOpen()) _garageController->CloseGarage();
        return;
    }
    if (SetupCells() == 0) {
        // Nothing left to offer: the garage must not stay shut waiting for a pick that cannot come.
        engine::Log::Warning("The garage has no consumable left to offer; it closes without an offer");
        if (_garageController) _garageController->ClearOpenOffer();
        SetActive(false);
        return;
    }
    GarageReport::Of(GetWorld()).CountOffer();
    RevealCells();
    FadeInBackground();
    if (header) ScaleIn(header->Owner(), _headerScale, headerScaleUpDuration, 0);
}

void GarageUIController::Deactivate() { SlideDownDeactivate(); }

void GarageUIController::SlideDownDeactivate() {
    if (!isActive || _closing) return;
    if (!parentRectTransform) {
        SetActive(false);
        return;
    }
    _closing = true;
    engine::ui::RectTransform* panel = parentRectTransform.Get();
    const engine::Vec2 end(panel->anchoredPosition.x, -panel->RectSize().y);
    GetWorld()
        .Service<engine::tween::TweenManager>()
        .To<engine::Vec2>([panel] { return panel->anchoredPosition; },
                          [panel](engine::Vec2 v) { panel->anchoredPosition = v; }, end, closeSlideDuration)
        .SetTarget(*panel)
        .SetUnscaled()
        .OnComplete([this, panel] {
            SetActive(false);
            panel->anchoredPosition = engine::Vec2(0, 0);
        });
}

void GarageUIController::FadeInBackground() {
    if (!background) return;
    GetWorld().Service<engine::tween::TweenManager>().Kill(*background);
    background->SetAlpha(0);
    engine::ui::DoFade(*background, _backgroundAlpha, backgroundAlphaDuration).SetUnscaled();
}

void GarageUIController::ScaleIn(engine::SceneObject& object, engine::Vec3 scale, float duration, float delay) {
    engine::Transform& t = object.GetTransform();
    engine::tween::DoKill(t);
    t.SetLocalScale(engine::Vec3(0));
    engine::tween::DoScale(t, scale, duration).SetDelay(delay).SetUnscaled();
}

void GarageUIController::RevealCells() {
    int k = 0;
    for (std::size_t i = 0; i < _allCells.size(); ++i) {
        if (!_allCells[i] || !_allCells[i]->IsActive()) continue;
        ScaleIn(_allCells[i]->Owner(), _cellScales[i], cellScaleDuration,
                animationDelayPerCell * static_cast<float>(k++) + cellActivationDelay);
    }
}

// --- the cards -------------------------------------------------------------------------------------

const std::vector<engine::Ref<ConsumableCell>>& GarageUIController::CellSet() const {
    if (ITutorialState* tutorial = ITutorialState::Current(); tutorial && tutorial->IsTutorialActive())
        return tutorialCells;
    if (Consumables::ConsumableController::NumberOfUsedConsumables() > 0) return consumableCells;
    return firstLevelCells;
}

std::vector<ConsumableCell*> GarageUIController::ActiveCells() const {
    std::vector<ConsumableCell*> active;
    for (const auto& cell : _allCells)
        if (cell && cell->IsActive()) active.push_back(cell.Get());
    return active;
}

void GarageUIController::ClearAllCells() {
    for (auto& cell : _allCells)
        if (cell) cell->Deactivate();
    _cellsActive = false;
}

int GarageUIController::SetupCells() {
    if (_cellsActive) ClearAllCells();
    if (!_consumableController) _consumableController.Reset(Consumables::ConsumableController::Instance());
    if (!_consumableController) {
        engine::Log::Warning("The garage's offer screen found no consumable controller");
        return 0;
    }
    std::vector<std::string> open = _garageController ? _garageController->OpenOffer() : std::vector<std::string>{};
    int shown = open.empty() ? 0 : RestoreOffer(open);
    if (shown == 0) shown = DrawOffer();
    if (shown == 0) return 0;
    std::vector<std::string> guids;
    for (ConsumableCell* cell : ActiveCells()) guids.push_back(cell->BindedConsumable()->guid);
    if (_garageController) _garageController->SetOpenOffer(guids);
    _cellsActive = true;
    return shown;
}

int GarageUIController::RestoreOffer(const std::vector<std::string>& guids) {
    const auto& set = CellSet();
    int shown = 0;
    std::size_t next = 0;
    for (const std::string& guid : guids) {
        while (next < set.size() && !set[next]) ++next;
        if (next >= set.size()) break;
        const Consumable* c = _consumableController->FindByGuid(guid);
        if (!c) {
            engine::Log::Warning("The garage's open offer names no consumable '" + guid + "'; card left out");
            continue;
        }
        set[next++]->Activate(*c);
        ++shown;
    }
    return shown;
}

int GarageUIController::DrawOffer() {
    auto& cc = *_consumableController;
    std::vector<const Consumable*> shownList;
    for (const auto& card : CellSet()) {
        if (!card) continue;
        const Consumable* c = nullptr;
        if (card->specificConsumable) c = cc.RequestRandomConsumableFromList(card->ChoiceList(cc), shownList);
        if (!c) c = DrawOfKind(cc, card->suggestedCellType);
        if (!c) continue;
        card->Activate(*c);
        shownList.push_back(c);
    }
    std::vector<ConsumableCell*> hidden;
    for (const auto& card : CellSet())
        if (card && !card->IsActive()) hidden.push_back(card.Get());
    if (!hidden.empty()) {
        // As many cards as there are consumables left: an offer of fewer cards still lets the player pick.
        int usable = 0;
        for (const Consumable* c : cc.AllConsumables())
            if (std::find(shownList.begin(), shownList.end(), c) == shownList.end() && c->CanUse()) ++usable;
        if (usable < static_cast<int>(hidden.size())) engine::Log::Warning("Not enough consumables");
        const int count = std::min(usable, static_cast<int>(hidden.size()));
        std::vector<const Consumable*> drawn = count > 0 ? cc.RequestConsumables(count, shownList) : std::vector<const Consumable*>{};
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            hidden[i]->Activate(*drawn[i]);
            shownList.push_back(drawn[i]);
        }
    }
    return static_cast<int>(ActiveCells().size());
}

void GarageUIController::OnCellSelected(const ConsumableCell& cell) {
    // One pick per offer: a second quick tap on another card must not wear a second consumable.
    for (auto& other : _allCells)
        if (other) other->SetSelectable(false);
    if (_garageController) _garageController->ClearOpenOffer();
    if (const Consumable* c = cell.BindedConsumable()) GarageReport::Of(GetWorld()).CountPick(c->guid);
    Deactivate();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::GarageUIController, "Vortanix.GarageUIController") {
    using C = Vortanix::GarageUIController;
    t.Base<UI::UIElement>();
    t.Field("parentRectTransform", &C::parentRectTransform).Field("header", &C::header);
    t.Field("animationDelayPerCell", &C::animationDelayPerCell).Field("cellActivationDelay", &C::cellActivationDelay);
    t.Field("cellScaleDuration", &C::cellScaleDuration).Field("backgroundAlphaDuration", &C::backgroundAlphaDuration);
    t.Field("headerScaleUpDuration", &C::headerScaleUpDuration).Field("closeSlideDuration", &C::closeSlideDuration);
    t.Field("background", &C::background);
    t.Field("tutorialCells", &C::tutorialCells).Field("consumableCells", &C::consumableCells);
    t.Field("firstLevelCells", &C::firstLevelCells);
}
