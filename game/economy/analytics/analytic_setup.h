#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "game/core/singleton.h"

namespace Vortanix {

/// Reports the game's progress to the analytics service: each wave as a level ("level_started" with
/// the wave index as "levelId", then "gameplay_started"; "level_completed"; "level_failed" when the
/// game is lost during that wave) and each new play-through as the design event "NewLoopStarted" with
/// the play count as its value. At start it initialises the service and the social channel (which
/// reports the app active), follows the lost game, and binds to the wave spawner and the player of
/// every level loaded (a warning when the level has none).
class AnalyticSetup : public Helpers::Singleton<AnalyticSetup> {
public:
    void OnWaveStarted(int waveIndex);
    void OnWaveCompleted();
    void OnNewLoopStarted(int loopCount);
    void OnGameLost();

    /// Initialises the social channel, or tells it the app is active.
    void Init();
    /// A custom event on the social channel (see SocialEventSender::Send).
    static void SendSocialEvent(const std::string& header, const std::string& label);

    void OnFirstFrame() override;

private:
    void BindLevel();
    void Report(const std::string& name, nlohmann::json payload = nlohmann::json::object());

    std::optional<int> _waveInProgress;  // started and not yet completed or failed
    engine::ScopedConnection _lost, _levelLoaded, _waveStarted, _waveCompleted, _newLoop;
};

}  // namespace Vortanix
