#pragma once
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/services/remote_config_client.h"
#include "game/core/istats.h"
#include "game/core/singleton.h"

/// The game's access to remotely tuned values. Lives in the boot scene: fetches the configuration, loads
/// the main scene on top once an answer is there, keeps the boot scene up for minimumWaitDuration from
/// the start of the fetch, unloads it, and survives scene loads. Every getter falls back to the
/// caller's default (with a warning) when the key is missing.
class RemoteConfig : public Helpers::Singleton<RemoteConfig>, public Core::Interfaces::IStats {
public:
    bool isDataReady = false;
    bool increaseSceneOnLoad = false;
    bool mainSceneIsLast = false;
    int mainSceneIndex = 1;
    float minimumWaitDuration = 4.5f;
    bool showDebugLogs = false;

    int GetInt(const std::string& key, int defaultValue);
    bool GetBool(const std::string& key, bool defaultValue);
    std::string GetString(const std::string& key, const std::string& defaultValue);
    float GetFloat(const std::string& key, float defaultValue);
    engine::Vec3 GetVector3(const std::string& key, engine::Vec3 defaultValue);
    bool HasKey(const std::string& key);
    std::string GetStats() override;

    /// Handler of the service's fetch-completed.
    void ApplyRemoteSettings(const engine::services::ConfigResponse& configResponse);

    void OnFirstFrame() override;

private:
    engine::services::RemoteConfigClient& Service() const;
    bool Missing(const std::string& key);
    engine::Routine LoadMainScene();
    /// Path of the boot scene's file, for messages.
    std::string BootSceneName(int bootIndex) const;

    float _bornTime = 0;
    engine::ScopedConnection _fetchCompleted;
};
