#include "game/core/chronometer.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/core/action_manager.h"

namespace Helpers {

void Chronometer::OnFirstFrame() {
    if (!runOnGameplay) return;
    auto* actions = Managers::ActionManager::Instance();
    if (!actions) return;
    _started = actions->OnGameStarted.Connect([this] { StartChronometer(); });
    _win = actions->OnGameWin.Connect([this] { PauseChronometer(); });
    _lost = actions->OnGameLost.Connect([this] { PauseChronometer(); });
    _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { StopChronometer(); });
}

void Chronometer::OnFrame() {
    if (_isActive) timer += GetWorld().GetTime().DeltaTime();
}

std::string Chronometer::GetStats() {
    const long long totalMs = std::llround(static_cast<double>(timer) * 1000.0);
    const long long ms = totalMs % 1000, seconds = (totalMs / 1000) % 60, minutes = (totalMs / 60000) % 60;
    const long long hours = (totalMs / 3600000) % 24;
    return fmt::format("  {:02}:{:02}:{:02}:{:03}", hours, minutes, seconds, ms);
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::Chronometer, "Helpers.Chronometer") {
    using C = Helpers::Chronometer;
    t.Field("runOnGameplay", &C::runOnGameplay).Field("timer", &C::timer);
    t.Operation("StartChronometer", &C::StartChronometer).Operation("PauseChronometer", &C::PauseChronometer);
    t.Operation("StopChronometer", &C::StopChronometer);
}
