#include "game/core/remote_config.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "game/core/quillo_settings.h"

using engine::services::ConfigOrigin;

engine::services::RemoteConfigClient& RemoteConfig::Service() const {
    return GetWorld().Service<engine::services::RemoteConfigClient>();
}

void RemoteConfig::OnFirstFrame() {
    auto& scenes = GetWorld().Service<engine::SceneManager>();
    if (mainSceneIsLast) mainSceneIndex = scenes.SceneCountInBuild() - 1;
    auto& service = Service();
    _fetchCompleted = service.FetchCompleted.Connect(
        [this](const engine::services::ConfigResponse& r) { ApplyRemoteSettings(r); });
    auto settings = GetWorld().Service<engine::AssetDatabase>().LoadResource<QuilloSettings>("QuilloSettings");
    service.SetEnvironmentId(settings ? settings->remoteConfigEnvironmentID : std::string());
    const nlohmann::json user = {{"expansionFlag", false}};
    const nlohmann::json app = {{"level", 0}, {"score", 0}, {"appVersion", nullptr}};
    service.FetchConfigs(user, app);
    _bornTime = GetWorld().GetTime().GameTime();
    GetTransform().SetParent(nullptr);
    GetWorld().KeepAcrossLoads(Owner());
}

void RemoteConfig::ApplyRemoteSettings(const engine::services::ConfigResponse& configResponse) {
    switch (configResponse.requestOrigin) {
        case ConfigOrigin::Remote:
            engine::Log::Info("New settings loaded this session; update values accordingly.");
            break;
        case ConfigOrigin::Cached:
            engine::Log::Info("No settings loaded this session; using cached values from a previous session.");
            break;
        case ConfigOrigin::Default:
            engine::Log::Info("No settings loaded this session; using default values.");
            break;
    }
    isDataReady = true;
    if (increaseSceneOnLoad) StartRoutine(LoadMainScene());
}

std::string RemoteConfig::BootSceneName(int bootIndex) const {
    const auto& project = GetWorld().Service<engine::AssetDatabase>().Project();
    if (bootIndex >= 0 && bootIndex < static_cast<int>(project.buildScenes.size())) return project.buildScenes[bootIndex];
    return "the boot scene";
}

engine::Routine RemoteConfig::LoadMainScene() {
    auto& scenes = GetWorld().Service<engine::SceneManager>();
    const int bootIndex = scenes.ActiveSceneBuildIndex();
    const int sceneCount = scenes.SceneCountInBuild();
    // Without a main scene to go to, unloading the boot scene would leave the run with no scene at all.
    if (mainSceneIndex < 0 || mainSceneIndex >= sceneCount) {
        engine::Log::Error(fmt::format("{}: RemoteConfig.mainSceneIndex on '{}': build index {} is not in the "
                                       "build list ({} scenes); the boot scene stays",
                                       BootSceneName(bootIndex), Owner().Name(), mainSceneIndex, sceneCount));
        co_return;
    }
    // A second answer finds the main scene already open: loading it again would duplicate the game.
    std::shared_ptr<engine::SceneLoadOperation> load;
    if (!scenes.OpenScene(mainSceneIndex)) load = scenes.LoadSceneAdded(mainSceneIndex);
    while (GetWorld().GetTime().GameTime() - _bornTime < minimumWaitDuration) co_await engine::NextFrame{};
    while (load && !load->IsDone()) co_await engine::NextFrame{};
    if (load && !load->Result()) {
        engine::Log::Error(fmt::format("RemoteConfig: the main scene (build index {}) did not load; {} stays",
                                       mainSceneIndex, BootSceneName(bootIndex)));
        co_return;
    }
    if (bootIndex >= 0 && bootIndex != mainSceneIndex && scenes.OpenScene(bootIndex)) scenes.UnloadScene(bootIndex);
}

bool RemoteConfig::Missing(const std::string& key) {
    if (Service().HasKey(key)) return false;
    engine::Log::Warning("Key not found: " + key);
    return true;
}

int RemoteConfig::GetInt(const std::string& key, int defaultValue) {
    return Missing(key) ? defaultValue : Service().GetInt(key, 0);
}

bool RemoteConfig::GetBool(const std::string& key, bool defaultValue) {
    return Missing(key) ? defaultValue : Service().GetBool(key, false);
}

std::string RemoteConfig::GetString(const std::string& key, const std::string& defaultValue) {
    return Missing(key) ? defaultValue : Service().GetString(key, "");
}

float RemoteConfig::GetFloat(const std::string& key, float defaultValue) {
    return Missing(key) ? defaultValue : Service().GetFloat(key, defaultValue);
}

engine::Vec3 RemoteConfig::GetVector3(const std::string& key, engine::Vec3 defaultValue) {
    if (Missing(key)) return defaultValue;
    nlohmann::json j = nlohmann::json::parse(Service().GetJson(key, ""), nullptr, false);
    auto number = [&](const char* m) { return j.is_object() && j.contains(m) && j[m].is_number(); };
    if (!number("x") || !number("y") || !number("z")) {
        engine::Log::Error("Vector data is not valid: " + key);
        return defaultValue;
    }
    return {j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>()};
}

bool RemoteConfig::HasKey(const std::string& key) { return Service().HasKey(key); }

std::string RemoteConfig::GetStats() {
    if (!showDebugLogs) return {};
    if (!isDataReady) return "<color=#FF0000> Remote config is not ready! </color>";
    std::string out;
    auto& service = Service();
    for (const std::string& key : service.GetKeys()) out += key + ": " + service.GetRawValue(key) + "\n";
    return out;
}

ENGINE_TYPE(RemoteConfig, "RemoteConfig") {
    t.Field("isDataReady", &RemoteConfig::isDataReady).Field("increaseSceneOnLoad", &RemoteConfig::increaseSceneOnLoad);
    t.Field("mainSceneIsLast", &RemoteConfig::mainSceneIsLast).Field("mainSceneIndex", &RemoteConfig::mainSceneIndex);
    t.Field("minimumWaitDuration", &RemoteConfig::minimumWaitDuration).Field("showDebugLogs", &RemoteConfig::showDebugLogs);
}
