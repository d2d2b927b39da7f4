#include "game/economy/analytics/analytic_setup.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "game/core/action_manager.h"
#include "game/core/level_manager.h"
#include "game/economy/analytics/social_event_sender.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix {

void AnalyticSetup::OnFirstFrame() {
    GetWorld().Service<engine::services::Analytics>().Initialize();
    Init();
    if (auto* actions = Managers::ActionManager::Instance()) {
        _lost = actions->OnGameLost.Connect([this] { OnGameLost(); });
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { BindLevel(); });
    }
    // A level manager brings the spawner and the player with each level; without one they are here now.
    if (!Managers::LevelManager::Instance()) BindLevel();
}

void AnalyticSetup::BindLevel() {
    _waveStarted.Disconnect();
    _waveCompleted.Disconnect();
    _newLoop.Disconnect();
    auto& world = GetWorld();
    if (auto* spawner = world.FindFirst<WaveLogic::WaveSpawner>()) {
        _waveStarted = spawner->WaveStarted.Connect([this](int wave) { OnWaveStarted(wave); });
        _waveCompleted = spawner->WaveCompleted.Connect([this] { OnWaveCompleted(); });
    } else {
        engine::Log::Warning("AnalyticSetup: there is no wave spawner; waves are not reported");
    }
    if (auto* player = world.FindFirst<PlayerController>())
        _newLoop = player->NewLoopStarted.Connect([this](int count) { OnNewLoopStarted(count); });
    else
        engine::Log::Warning("AnalyticSetup: there is no player controller; play-throughs are not reported");
}

void AnalyticSetup::Report(const std::string& name, nlohmann::json payload) {
    GetWorld().Service<engine::services::Analytics>().Send(name, std::move(payload));
}

void AnalyticSetup::OnWaveStarted(int waveIndex) {
    _waveInProgress = waveIndex;
    Report("level_started", {{"levelId", waveIndex}});
    Report("gameplay_started");
}

void AnalyticSetup::OnWaveCompleted() {
    Report("level_completed", _waveInProgress ? nlohmann::json{{"levelId", *_waveInProgress}} : nlohmann::json::object());
    _waveInProgress.reset();
}

void AnalyticSetup::OnGameLost() {
    // Only the wave being played fails; one already reported completed stays completed.
    if (!_waveInProgress) return;
    Report("level_failed", {{"levelId", *_waveInProgress}});
    _waveInProgress.reset();
}

void AnalyticSetup::OnNewLoopStarted(int loopCount) {
    Report("design_event", {{"eventName", "NewLoopStarted"}, {"value", static_cast<float>(loopCount)}});
}

void AnalyticSetup::Init() { GetWorld().Service<SocialEventSender>().Init(); }

void AnalyticSetup::SendSocialEvent(const std::string& header, const std::string& label) {
    if (engine::World* world = engine::World::Current()) world->Service<SocialEventSender>().Send(header, label);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::AnalyticSetup, "Vortanix.AnalyticSetup") {
    using A = Vortanix::AnalyticSetup;
    t.Operation("OnWaveStarted", &A::OnWaveStarted).Operation("OnWaveCompleted", &A::OnWaveCompleted);
    t.Operation("OnNewLoopStarted", &A::OnNewLoopStarted).Operation("Init", &A::Init);
}
