#include "game/core/game_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/services/haptics.h"
#include "game/core/action_manager.h"

namespace Core::Managers {

void GameManager::SetLevelMoney(float value) {
    _levelMoney = value;
    if (auto* actions = ::Managers::ActionManager::Instance()) actions->OnLevelMoneyChanged.Raise(value);
}

void GameManager::OnFirstFrame() {
    if (auto* actions = ::Managers::ActionManager::Instance()) {
        _win = actions->OnGameWin.Connect([this] { OnWin(); });
        _lost = actions->OnGameLost.Connect([this] { OnLost(); });
    }
}

void GameManager::OnWin() { GetWorld().Service<engine::services::Haptics>().Play(engine::services::HapticPreset::Success); }
void GameManager::OnLost() { GetWorld().Service<engine::services::Haptics>().Play(engine::services::HapticPreset::Failure); }

void GameManager::ApplyTimeScale(float scale) {
    auto& time = GetWorld().GetTime();
    time.SetTimeScale(scale);
    time.SetFixedDeltaTime(time.TimeScale() * 0.02f);
}

void GameManager::IncreaseTimeScale() {
    ApplyTimeScale(GetWorld().GetTime().TimeScale() + 1);
    engine::Log::Info(fmt::format("Time scale increased to {}", GetWorld().GetTime().TimeScale()));
}

void GameManager::DecreaseTimeScale() {
    ApplyTimeScale(GetWorld().GetTime().TimeScale() - 1);
    engine::Log::Info(fmt::format("Time scale decreased to {}", GetWorld().GetTime().TimeScale()));
}

}  // namespace Core::Managers

ENGINE_TYPE(Core::Managers::GameManager, "Core.Managers.GameManager") {
    using G = Core::Managers::GameManager;
    t.Operation("IncreaseTimeScale", &G::IncreaseTimeScale).Operation("DecreaseTimeScale", &G::DecreaseTimeScale);
    t.Operation("SetLevelMoney", &G::SetLevelMoney);
}
