#pragma once
// A main-scene-like set of managers built in code, and a way to put a configuration in force the
// same way a later run would see it (the kept answer in the data folder).
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/touch_input.h"
#include "engine/services/remote_config_client.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/level_data.h"
#include "game/core/level_manager.h"
#include "game/core/remote_config.h"
#include "tests/support/test_world.h"

namespace vxtest {

inline std::shared_ptr<const LevelData> MakeLevel(const std::string& name) {
    auto level = std::make_shared<LevelData>();
    level->name = name;
    return level;
}

struct CoreFixture {
    TestWorld tw;
    Managers::ActionManager* actions = nullptr;
    Managers::CoreManager* core = nullptr;

    engine::SettingsStore& Store() { return tw.world.Service<engine::SettingsStore>(); }

    /// Makes the configuration `config` the one in force, through a RemoteConfig without a URL.
    RemoteConfig* UseRemoteConfig(const nlohmann::ordered_json& config) {
        std::ofstream(tw.dataDir / engine::services::RemoteConfigClient::kCacheFile) << config.dump();
        tw.world.Service<engine::services::RemoteConfigClient>().SetUrl("");
        auto* remote = tw.CreateWith<RemoteConfig>("RemoteConfig");
        for (int i = 0; i < 5 && !remote->isDataReady; ++i) tw.Step();
        return remote;
    }

    void AddManagers(bool touch = true, bool autoStart = true) {
        actions = tw.CreateWith<Managers::ActionManager>("ActionManager");
        if (touch) tw.CreateWith<engine::input::TouchInput>("TouchInput");
        auto& o = tw.Create("CoreManager");
        engine::World::CreationBatch batch(tw.world);
        core = o.AddComponent<Managers::CoreManager>();
        core->autoStart = autoStart;
    }
};

}  // namespace vxtest
