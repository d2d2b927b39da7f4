#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/istats.h"

namespace Helpers {

/// A game-time stopwatch; with runOnGameplay it runs while a game runs and resets when a level loads.
class Chronometer : public engine::Component, public Core::Interfaces::IStats {
public:
    bool runOnGameplay = true;
    float timer = 0;

    void StartChronometer() { _isActive = true; }
    void PauseChronometer() { _isActive = false; }
    void StopChronometer() {
        _isActive = false;
        timer = 0;
    }
    bool IsActive() const { return _isActive; }
    /// "  HH:MM:SS:mmm" (hours 0-23).
    std::string GetStats() override;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool _isActive = false;
    engine::ScopedConnection _started, _win, _lost, _levelLoaded;
};

}  // namespace Helpers
