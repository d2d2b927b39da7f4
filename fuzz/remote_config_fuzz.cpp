// The remote-configuration answer. An answer that is a JSON object is kept as the cache file and read
// from it on later runs; the harness puts the input there and lets a fetch without a network answer
// from it, then reads every key the way the game's getters and the level funnel do.
#include <memory>

#include "engine/services/remote_config_client.h"
#include "engine/store/settings_store.h"
#include "fuzz/support/game_world.h"
#include "fuzz/support/sandbox.h"
#include "game/core/level_manager.h"
#include "game/core/remote_config.h"
#include "game/core/save_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    box.ClearData();
    const std::string_view text = vxfuzz::AsText(data, size);
    box.WriteData(engine::services::RemoteConfigClient::kCacheFile, text);

    engine::World world;
    vxfuzz::PrepareWorld(world);
    auto& client = world.Service<engine::services::RemoteConfigClient>();
    client.SetUrl("");
    client.FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
    vxfuzz::StepFrames(world, 1);
    // An answer that could not be used is named and kept aside, never lost.
    const std::string cache = (box.Data() / engine::services::RemoteConfigClient::kCacheFile).string();
    if (client.Origin() != engine::services::ConfigOrigin::Cached) {
        if (!box.Log().HasContaining(engine::LogLevel::Error, cache)) vxfuzz::Fail("an unusable answer was not named");
        if (!vxfuzz::HeldInFolder(box.Data(), text)) vxfuzz::Fail("an unusable answer was lost");
    }

    auto* remote = world.CreateObject("remote").AddComponent<RemoteConfig>();
    remote->isDataReady = true;
    remote->showDebugLogs = true;
    std::string seen = remote->GetStats();
    for (const std::string& key : client.GetKeys()) {
        seen += std::to_string(remote->GetInt(key, -1)) + std::to_string(remote->GetFloat(key, 0.5f));
        seen += remote->GetBool(key, true) ? "t" : "f";
        seen += remote->GetString(key, "") + client.GetJson(key) + client.GetRawValue(key);
        engine::Vec3 v = remote->GetVector3(key, engine::Vec3(0));
        seen += std::to_string(v.x + v.y + v.z);
    }
    // The level funnel over the shipped levels, as the level manager applies it at start, then a
    // counter past the end of the list, which repeats levels by the remote start index. The store
    // holds what an earlier session with the whole list left: its last random level, not yet won.
    auto& store = world.Service<engine::SettingsStore>();
    store.SetInt(Managers::SaveKeys::LastLoadedLevelIndex.name, 2);
    store.SetInt(Managers::SaveKeys::GameLevel.name, 7);
    auto* levels = world.CreateObject("levels").AddComponent<Managers::LevelManager>();
    // Levels named as the shipped ones, without content to copy: the funnel and the repeat rule only
    // choose among them.
    for (const char* name : {"level_1", "level_2", "level_3"}) {
        auto level = std::make_shared<LevelData>();
        level->name = name;
        levels->AllLevels.push_back(level);
    }
    levels->Levels = levels->AllLevels;
    levels->RetrieveRemoteFunnel();
    levels->LoadLevel(static_cast<int>(levels->Levels.size()));
    return 0;
}
