#include "game/screens/start_ui_controller.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/level_manager.h"

namespace Core::UI {

void StartUIController::Initialize() {
    if (IsInitialized()) return ::UI::UIElement::Initialize();  // the base logs the second call
    ::UI::UIElement::Initialize();
    if (auto* actions = Managers::ActionManager::Instance()) {
        _gameStarted = actions->OnGameStarted.Connect([this] { Deactivate(); });
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { Activate(); });
    }
    // A level already in place (the screens came late) waits for its tap as well.
    if (_levelManager && _levelManager->LevelIsLoaded() && !(_coreManager && _coreManager->IsGameStarted()))
        Activate();
}

void StartUIController::SetActive(bool activate) {
    ::UI::UIElement::SetActive(activate);
    if (!IsInitialized()) return;
    if (activate && !_fingerDown.Connected()) {
        auto& input = GetWorld().Service<engine::input::InputSystem>();
        _fingerDown = input.FingerDown.Connect([this](const engine::input::Finger& f) { HandleFingerDown(f); });
    } else if (!activate) {
        _fingerDown.Disconnect();
    }
}

void StartUIController::HandleFingerDown(const engine::input::Finger& finger) {
    if (finger.isOverGui || !_coreManager || _coreManager->IsGameStarted()) return;
    _coreManager->StartGame();
}

void StartUIController::OnDestroyed() {
    _gameStarted.Disconnect();
    _levelLoaded.Disconnect();
    _fingerDown.Disconnect();
}

}  // namespace Core::UI

ENGINE_TYPE(Core::UI::StartUIController, "Core.UI.StartUIController") { t.Base<UI::UIElement>(); }
