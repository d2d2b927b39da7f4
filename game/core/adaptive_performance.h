#pragma once
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/istats.h"
#include "game/core/singleton.h"

namespace Managers {
class CoreManager;
}

/// Keeps the game fluid on weak devices: when the core manager's smoothed frame rate stays below
/// `fpsDropDetectionThreshold` for longer than `fpsDropDetectionDuration` (unscaled seconds, one
/// unbroken stretch), the quality steps down one tier (High -> Mid -> Low, raising OnPerformanceDropMid
/// or OnPerformanceDropLow after the change) and the engine quality level of the new tier's number is
/// applied; at Low such a stretch lowers the target frame rate from `aimFPS` to `lowFPS`, once. Watching
/// pauses for `detectionDelay` seconds after a scene load. The tier never rises within a run.
///
/// Start: one frame after it is first active it sets the target frame rate to `aimFPS`, takes the
/// stored tier ("performance_tier", with `persistentPerformanceTier`) or else High, and applies it.
/// With `persistentPerformanceTier` the tier is stored at destruction.
class AdaptivePerformance : public Helpers::Singleton<AdaptivePerformance>, public Core::Interfaces::IStats {
public:
    enum class PerformanceTiers { Low = 0, Mid = 1, High = 2 };

    bool useAdaptivePerformance = true;
    int aimFPS = 60;
    int lowFPS = 30;
    int fpsDropDetectionThreshold = 50;
    float fpsDropDetectionDuration = 5;
    bool persistentPerformanceTier = false;
    float detectionDelay = 10;

    PerformanceTiers ActivePerformanceTier() const { return _activePerformanceTier; }
    void SetActivePerformanceTier(PerformanceTiers tier) { _activePerformanceTier = tier; }
    /// Applies the engine quality level whose index is the current tier's number.
    void UpdateQualitySettings();
    /// "Low", "Mid" or "High".
    static const char* TierName(PerformanceTiers tier);
    /// "Performance Tier: <name>\nLocked FPS: <target frame rate>".
    std::string GetStats() override;

    void OnFirstFrame() override;
    void OnAfterFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine StartUp();
    PerformanceTiers StoredTier() const;
    /// Adds this frame to the drop timer; true once the stretch is long enough (the timer restarts).
    bool DropHeldLongEnough(float fps);
    void StepDown();

    engine::Ref<Managers::CoreManager> _coreManager;
    PerformanceTiers _activePerformanceTier = PerformanceTiers::High;
    float _fpsDropTimer = 0;
    bool _started = false;
};
