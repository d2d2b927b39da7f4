#include "game/core/gameplay_only_parts.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"

namespace Core::UI {

void GameplayOnlyParts::OnFirstFrame() {
    auto* core = Managers::CoreManager::Instance();
    Show(core && core->IsGameStarted());
}

void GameplayOnlyParts::OnCreated() {
    auto* actions = Managers::ActionManager::Instance();
    if (!actions) return;
    _started = actions->OnGameStarted.Connect([this] { Show(true); });
    _ended = actions->OnGameEnded.Connect([this] {
        Show(false);
        for (auto& part : closeOnEnd)
            if (part) part->SetActive(false);
    });
}

void GameplayOnlyParts::Show(bool show) {
    for (auto& part : parts)
        if (part) part->SetActive(show);
}

}  // namespace Core::UI

ENGINE_TYPE(Core::UI::GameplayOnlyParts, "Core.UI.GameplayOnlyParts") {
    t.Field("parts", &Core::UI::GameplayOnlyParts::parts).Field("closeOnEnd", &Core::UI::GameplayOnlyParts::closeOnEnd);
}
