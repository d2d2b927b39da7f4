#include "game/screens/level_text.h"

#include <string>

#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"

namespace UI {

void LevelText::OnFirstFrame() {
    _coreManager.Reset(Managers::CoreManager::Request());
    if (!_coreManager) return;
    if (auto* actions = Managers::ActionManager::Instance())
        _levelChanged = actions->OnLevelChanged.Connect([this](int level) { Show(level); });
    Show(_coreManager->Level());
}

void LevelText::Show(int level) { UpdateText(std::to_string(static_cast<long long>(level) + 1)); }

void LevelText::OnDestroyed() { _levelChanged.Disconnect(); }

}  // namespace UI

ENGINE_TYPE(UI::LevelText, "UI.LevelText") { t.Base<Core::UI::TextController>(); }
