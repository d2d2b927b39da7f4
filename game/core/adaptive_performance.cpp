#include "game/core/adaptive_performance.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_quality.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/save_keys.h"

namespace {

using Tiers = AdaptivePerformance::PerformanceTiers;

/// Adds the tier in force to the --report summary, once per world.
class QualityReport {
public:
    explicit QualityReport(engine::World& world) {
        world.reportWriters.push_back([](nlohmann::json& report) {
            if (AdaptivePerformance::Exists())
                report["quality"] = AdaptivePerformance::TierName(AdaptivePerformance::Instance()->ActivePerformanceTier());
        });
    }
};

}  // namespace

const char* AdaptivePerformance::TierName(PerformanceTiers tier) {
    switch (tier) {
        case Tiers::Low: return "Low";
        case Tiers::Mid: return "Mid";
        case Tiers::High: return "High";
    }
    return "High";
}

void AdaptivePerformance::OnFirstFrame() {
    GetWorld().Service<QualityReport>();
    StartRoutine(StartUp());
}

engine::Routine AdaptivePerformance::StartUp() {
    co_await engine::NextFrame{};
    _coreManager.Reset(Managers::CoreManager::Request());
    GetWorld().GetTime().SetTargetFrameRate(aimFPS);
    // Start from where an earlier run ended up, or from the richest tier, and put it in force: a tier
    // that is only remembered would leave the project's quality level on screen.
    _activePerformanceTier = persistentPerformanceTier ? StoredTier() : Tiers::High;
    UpdateQualitySettings();
    _started = true;
}

Tiers AdaptivePerformance::StoredTier() const {
    const auto& key = Managers::SaveKeys::PerformanceTier;
    const int stored = GetWorld().Service<engine::SettingsStore>().GetInt(key.name, key.fallback);
    if (stored >= static_cast<int>(Tiers::Low) && stored <= static_cast<int>(Tiers::High)) return static_cast<Tiers>(stored);
    engine::Log::Warning(fmt::format("Settings store: \"{}\" is {}, not a tier from 0 to 2; starting at High",
                                     key.name, stored));
    return Tiers::High;
}

void AdaptivePerformance::UpdateQualitySettings() {
    GetWorld().Service<engine::render::RenderQuality>().SetLevel(static_cast<int>(_activePerformanceTier));
}

void AdaptivePerformance::OnAfterFrame() {
    if (!_started || !useAdaptivePerformance) return;
    engine::Time& time = GetWorld().GetTime();
    if (time.TimeSinceSceneLoad() < detectionDelay || !_coreManager) return;
    const float fps = _coreManager->FPS();
    if (_activePerformanceTier == Tiers::Low) {
        if (time.TargetFrameRate() == lowFPS) return;
        if (DropHeldLongEnough(fps)) time.SetTargetFrameRate(lowFPS);
        return;
    }
    if (DropHeldLongEnough(fps)) StepDown();
}

bool AdaptivePerformance::DropHeldLongEnough(float fps) {
    if (!(fps < static_cast<float>(fpsDropDetectionThreshold))) {
        _fpsDropTimer = 0;
        return false;
    }
    _fpsDropTimer += GetWorld().GetTime().UnscaledDeltaTime();
    if (_fpsDropTimer <= fpsDropDetectionDuration) return false;
    _fpsDropTimer = 0;
    return true;
}

void AdaptivePerformance::StepDown() {
    auto* actions = Managers::ActionManager::Instance();
    if (_activePerformanceTier == Tiers::High) {
        _activePerformanceTier = Tiers::Mid;
        if (actions) actions->OnPerformanceDropMid.Raise();
    } else {
        _activePerformanceTier = Tiers::Low;
        if (actions) actions->OnPerformanceDropLow.Raise();
    }
    UpdateQualitySettings();
}

std::string AdaptivePerformance::GetStats() {
    return std::string("Performance Tier: ") + TierName(_activePerformanceTier) + "\n" +
           "Locked FPS: " + std::to_string(GetWorld().GetTime().TargetFrameRate());
}

void AdaptivePerformance::OnDestroyed() {
    if (persistentPerformanceTier && _started)
        GetWorld().Service<engine::SettingsStore>().SetInt(Managers::SaveKeys::PerformanceTier.name,
                                                           static_cast<int>(_activePerformanceTier));
}

ENGINE_TYPE(AdaptivePerformance, "AdaptivePerformance") {
    using A = AdaptivePerformance;
    t.Field("useAdaptivePerformance", &A::useAdaptivePerformance).Field("aimFPS", &A::aimFPS).Field("lowFPS", &A::lowFPS);
    t.Field("fpsDropDetectionThreshold", &A::fpsDropDetectionThreshold);
    t.Field("fpsDropDetectionDuration", &A::fpsDropDetectionDuration);
    t.Field("persistentPerformanceTier", &A::persistentPerformanceTier).Field("detectionDelay", &A::detectionDelay);
    t.Operation("UpdateQualitySettings", &A::UpdateQualitySettings);
}
