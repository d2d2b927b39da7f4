#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.h"

namespace engine {
class World;
}

namespace Vortanix::Bot {

/// What one session (start to win or loss) looked like from the player's seat.
struct SessionRecord {
    int level = 0;  ///< one-based, as the level text shows it
    std::string result = "playing";
    int wavesCleared = 0;
    int kills = 0;
    float moneyEarned = 0;
    int carLevel = 0;
    std::vector<std::string> picked;
    double gameSeconds = 0;
    std::optional<double> firstKillSeconds;
    std::optional<double> firstLevelUpSeconds;
    float damageTaken = 0;

    nlohmann::json ToJson() const;
};

/// Follows the game's events and keeps one record per session. The level's objects (spawner, car,
/// garage, consumables) are replaced with every level, so it binds to them again whenever a level loads.
class SessionLog {
public:
    explicit SessionLog(engine::World& world);

    /// Binds to the managers once they exist; called every frame.
    void Update();
    const std::vector<SessionRecord>& Sessions() const { return _sessions; }
    int EndedSessions() const;
    bool InSession() const { return _inSession; }

private:
    void BindManagers();
    void BindLevel();
    void OnStarted();
    void OnEnded(const char* result);
    double Now() const;
    SessionRecord* Current() { return _inSession ? &_sessions.back() : nullptr; }

    engine::World& _world;
    std::vector<SessionRecord> _sessions;
    bool _inSession = false;
    bool _managersBound = false;
    double _sessionStart = 0;
    float _lastMoney = 0;
    engine::ScopedConnection _started, _won, _lost, _levelLoaded, _money;
    engine::ScopedConnection _killed, _waveDone, _damaged, _garageOpened, _consumableUsed;
};

}  // namespace Vortanix::Bot
