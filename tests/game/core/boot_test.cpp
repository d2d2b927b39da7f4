#include <thread>

#include <httplib.h>
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/launch_options.h"
#include "engine/core/paths.h"
#include "engine/core/pending_work.h"
#include "engine/assets/asset_database.h"
#include "engine/scene/scene_manager.h"

using namespace vxtest;

namespace {

/// Steps frames until the condition holds (at most 2000). Like the headless driver, it waits for the
/// fetch on its worker thread before each frame, so the answer arrives at the same frame every time.
/// Scenes in the shipped build list.
std::size_t BuildSceneCount(TestWorld& tw) {
    return tw.world.Service<engine::AssetDatabase>().Project().buildScenes.size();
}

template <class F>
bool StepUntil(TestWorld& tw, F done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        tw.world.Service<engine::PendingWork>().WaitUntilIdle();
        tw.Step();
    }
    return done();
}

RemoteConfig* StartRemoteConfig(TestWorld& tw, const std::string& url) {
    tw.world.Service<engine::LaunchOptions>().values["remote-config"] = url;
    return tw.CreateWith<RemoteConfig>("RemoteConfig");
}

}  // namespace

TEST(Boot, FetchedSettingsAreKeptForTheNextRunWithoutServer) {
    httplib::Server server;
    server.Post("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"repeatStartLevelIndex": 2, "levelFunnel": "{\"levelKeys\": [\"a\"]}"})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    std::filesystem::path dataDir;
    {
        TestWorld tw;
        dataDir = tw.dataDir;
        auto* rc = StartRemoteConfig(tw, "http://127.0.0.1:" + std::to_string(port) + "/config");
        ASSERT_TRUE(StepUntil(tw, [&] { return rc->isDataReady; }));
        EXPECT_TRUE(tw.HasInfo("New settings loaded this session; update values accordingly."));
        EXPECT_EQ(rc->GetInt("repeatStartLevelIndex", -1), 2);
    }
    server.stop();
    serving.join();
    {
        TestWorld tw;
        engine::Paths::SetDataFolder(dataDir.string());
        auto* rc = StartRemoteConfig(tw, "");
        ASSERT_TRUE(StepUntil(tw, [&] { return rc->isDataReady; }));
        EXPECT_TRUE(tw.HasInfo("No settings loaded this session; using cached values from a previous session."));
        EXPECT_EQ(rc->GetInt("repeatStartLevelIndex", -1), 2);
    }
}

TEST(Boot, BootSceneStaysForTheMinimumWaitThenGivesWayToTheMainScene) {
    TestWorld tw;
    tw.world.Service<engine::LaunchOptions>().values["autostart"] = "true";  // as --autostart does
    auto& scenes = tw.world.Service<engine::SceneManager>();
    ASSERT_NE(scenes.LoadSceneNow(0), nullptr);
    const float start = tw.world.GetTime().GameTime();
    ASSERT_TRUE(StepUntil(tw, [&] { return scenes.OpenScene(0) == nullptr; }));
    const float unloadedAt = tw.world.GetTime().GameTime();
    EXPECT_GE(unloadedAt - start, 4.5f);
    EXPECT_LT(unloadedAt - start, 4.7f);
    EXPECT_TRUE(tw.HasInfo("No settings loaded this session; using default values."));
    EXPECT_NE(scenes.OpenScene(1), nullptr);
    ASSERT_NE(RemoteConfig::Instance(), nullptr);
    EXPECT_TRUE(RemoteConfig::Instance()->isDataReady);
    ASSERT_NE(Managers::CoreManager::Instance(), nullptr);
    EXPECT_TRUE(Managers::CoreManager::Instance()->IsGameStarted());
}

TEST(Boot, AMainSceneIndexOutsideTheBuildKeepsTheBootSceneWithAnError) {
    for (int index : {9, -1}) {
        SCOPED_TRACE(index);
        TestWorld tw;
        auto& scenes = tw.world.Service<engine::SceneManager>();
        ASSERT_NE(scenes.LoadSceneNow(0), nullptr);
        ASSERT_NE(RemoteConfig::Instance(), nullptr);
        RemoteConfig::Instance()->mainSceneIndex = index;
        tw.StepSeconds(5);
        EXPECT_TRUE(RemoteConfig::Instance()->isDataReady);
        EXPECT_NE(scenes.OpenScene(0), nullptr) << "the run would be left without a scene";
        EXPECT_TRUE(tw.HasError("scenes/boot.json: RemoteConfig.mainSceneIndex on 'RemoteConfig': build index " +
                                std::to_string(index) + " is not in the build list (" + std::to_string(BuildSceneCount(tw)) +
                                " scenes); the boot scene stays"));
        EXPECT_EQ(tw.ErrorCount(), 1);
    }
}
