#include "game/core/debug/debug_panel_controller.h"

#include <charconv>
#include <filesystem>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/core/core_manager.h"
#include "game/core/debug/debug_aids.h"
#include "game/core/level_manager.h"
#include "game/core/save_keys.h"
#include "game/core/utils.h"

namespace UI {

void DebugPanelController::OnFirstFrame() {
    if (!Core::UI::DebugAidsEnabled(GetWorld())) {
        GetWorld().DestroyNow(Owner());
        return;
    }
    _coreManager.Reset(Managers::CoreManager::Request());
    _levelManager.Reset(Managers::LevelManager::Request());
    if (_coreManager) ShowLevel(_coreManager->Level());
}

std::optional<int> DebugPanelController::LabelNumber() const {
    if (!debugLevelLabel) return std::nullopt;
    const std::string& text = debugLevelLabel->GetText();
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

void DebugPanelController::ShowLevel(int level) {
    if (debugLevelLabel) debugLevelLabel->SetText(std::to_string(level));
}

void DebugPanelController::IncreaseDebugLevelField() {
    if (auto n = LabelNumber()) ShowLevel(*n + 1);
}

void DebugPanelController::DecreaseDebugLevelField() {
    if (auto n = LabelNumber()) ShowLevel(*n - 1);
}

void DebugPanelController::EndRunningGame() {
    if (_coreManager && _coreManager->IsGameStarted()) _coreManager->WinGame();
}

void DebugPanelController::GoDebugLevelField() {
    auto n = LabelNumber();
    if (!n || !_coreManager) return;
    EndRunningGame();
    _coreManager->SetLevel(*n);
}

void DebugPanelController::ResetGameData() {
    if (!_coreManager) return;
    EndRunningGame();
    _coreManager->ClearSaveData();
    // The session record (plays, tutorial done) belongs to the saved data too: a reset that kept it
    // would start a fresh store with a finished tutorial.
    std::error_code ec;
    std::filesystem::remove(Helpers::Utils::SaveFilePath(Managers::SaveKeys::SessionRecordFile), ec);
    _coreManager->SetLevel(0);
    ShowLevel(0);
}

}  // namespace UI

ENGINE_TYPE(UI::DebugPanelController, "UI.DebugPanelController") {
    using D = UI::DebugPanelController;
    t.Field("debugLevelLabel", &D::debugLevelLabel);
    t.Operation("IncreaseDebugLevelField", &D::IncreaseDebugLevelField);
    t.Operation("DecreaseDebugLevelField", &D::DecreaseDebugLevelField);
    t.Operation("GoDebugLevelField", &D::GoDebugLevelField).Operation("ResetGameData", &D::ResetGameData);
}
