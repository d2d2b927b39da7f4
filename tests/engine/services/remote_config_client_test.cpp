#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <httplib.h>
#include <gtest/gtest.h>

#include "engine/core/paths.h"
#include "engine/services/atomic_file.h"
#include "engine/services/remote_config_client.h"
#include "tests/support/test_world.h"

using engine::services::ConfigOrigin;
using engine::services::ConfigResponse;
using engine::services::RemoteConfigClient;

namespace {

/// A loopback server on a free port whose POST /rc answer the test chooses.
class Loopback {
public:
    explicit Loopback(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        _server.Post("/rc", [this, handler](const httplib::Request& req, httplib::Response& res) {
            lastBody = req.body;
            handler(req, res);
        });
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~Loopback() {
        _server.stop();
        _thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/rc"; }
    int port = -1;
    std::string lastBody;

private:
    httplib::Server _server;
    std::thread _thread;
};

struct Fetch {
    vxtest::TestWorld tw;
    RemoteConfigClient& client = tw.world.Service<RemoteConfigClient>();
    std::vector<ConfigResponse> responses;
    engine::ScopedConnection c = client.FetchCompleted.Connect([this](const ConfigResponse& r) { responses.push_back(r); });

    ConfigResponse Run(const std::string& url) {
        client.SetUrl(url);
        client.SetEnvironmentId("test-env");
        client.FetchConfigs({{"expansionFlag", false}}, {{"level", 0}, {"score", 0}, {"appVersion", nullptr}});
        for (int i = 0; i < 1000 && responses.empty(); ++i) {
            tw.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(responses.size(), 1u);
        return responses.empty() ? ConfigResponse{} : responses.back();
    }
    std::filesystem::path Cache() const { return tw.dataDir / RemoteConfigClient::kCacheFile; }
};

}  // namespace

TEST(RemoteConfigClient, GoodAnswerIsUsedAndKept) {
    Loopback server([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"zeta": 1, "alpha": true, "funnel": {"levelKeys": ["a"]}, "speed": "2.5"})", "application/json");
    });
    Fetch f;
    ConfigResponse r = f.Run(server.Url());
    EXPECT_EQ(r.requestOrigin, ConfigOrigin::Remote);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(nlohmann::json::parse(server.lastBody),
              R"({"environment": "test-env", "user": {"expansionFlag": false},
                  "app": {"level": 0, "score": 0, "appVersion": null}})"_json);
    EXPECT_EQ(f.client.GetKeys(), (std::vector<std::string>{"zeta", "alpha", "funnel", "speed"}));
    EXPECT_TRUE(f.client.GetBool("alpha", false));
    EXPECT_EQ(f.client.GetInt("zeta", 0), 1);
    EXPECT_FLOAT_EQ(f.client.GetFloat("speed", 0), 2.5f);
    EXPECT_EQ(f.client.GetRawValue("funnel"), R"({"levelKeys":["a"]})");
    EXPECT_EQ(f.client.GetJson("missing", "{}"), "{}");
    auto kept = engine::services::ReadWholeFile(f.Cache().string());
    ASSERT_TRUE(kept);
    EXPECT_EQ(nlohmann::json::parse(*kept)["zeta"], 1);
    EXPECT_FALSE(std::filesystem::exists(f.Cache().string() + ".tmp"));
}

TEST(RemoteConfigClient, FailedFetchesFallBackToTheKeptAnswerOrTheDefaults) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool slow;
    };
    const std::vector<Case> cases = {
        {"server error", 500, R"({"a": 1})", false},
        {"not json", 200, "<html>busy</html>", false},
        {"json but not an object", 200, "[1, 2]", false},
        {"timeout", 200, R"({"a": 1})", true},
    };
    for (const Case& k : cases) {
        for (bool withCache : {false, true}) {
            Loopback server([k](const httplib::Request&, httplib::Response& res) {
                if (k.slow) std::this_thread::sleep_for(std::chrono::milliseconds(600));
                res.status = k.status;
                res.set_content(k.body, "application/json");
            });
            Fetch f;
            f.client.SetTimeout(std::chrono::milliseconds(150));
            if (withCache) std::ofstream(f.Cache()) << R"({"kept": 7})";
            ConfigResponse r = f.Run(server.Url());
            EXPECT_EQ(r.requestOrigin, withCache ? ConfigOrigin::Cached : ConfigOrigin::Default) << k.what;
            EXPECT_FALSE(r.failure.empty()) << k.what;
            EXPECT_EQ(f.client.GetInt("kept", -1), withCache ? 7 : -1) << k.what;
            EXPECT_EQ(f.client.HasKey("a"), false) << k.what;
            if (!withCache) {
                EXPECT_TRUE(f.client.HasKey("touchToolsEnabled")) << k.what;  // the shipped defaults
                EXPECT_FALSE(std::filesystem::exists(f.Cache())) << k.what;
            }
        }
    }
}

TEST(RemoteConfigClient, NoUrlMeansNoRequestAndAnUnreadableCacheIsKeptAside) {
    Fetch f;
    std::ofstream(f.Cache()) << "{broken";
    ConfigResponse r = f.Run("");
    EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default);
    EXPECT_TRUE(r.failure.empty());
    EXPECT_TRUE(f.tw.log->HasContaining(engine::LogLevel::Error, "is unreadable"));
    EXPECT_TRUE(std::filesystem::exists(f.Cache().string() + ".unreadable"));
}

TEST(RemoteConfigClient, TypedReadsOfOtherTypesGiveTheFallback) {
    Fetch f;
    std::ofstream(f.Cache()) << R"({"f": 2.5, "big": 1e12, "s": "x", "b": "true", "n": null})";
    f.Run("");
    EXPECT_EQ(f.client.GetInt("f", -1), -1);
    EXPECT_EQ(f.client.GetInt("big", -1), -1);
    EXPECT_EQ(f.client.GetInt("s", -1), -1);
    EXPECT_TRUE(f.client.GetBool("b", false));
    EXPECT_EQ(f.client.GetString("f", "fb"), "fb");
    EXPECT_EQ(f.client.GetRawValue("n"), "");
}

TEST(RemoteConfigClient, DestructionDuringATransferDoesNotWaitForTheTimeout) {
    Loopback server([](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("{}", "application/json");
    });
    auto tw = std::make_unique<vxtest::TestWorld>();
    auto& client = tw->world.Service<RemoteConfigClient>();
    client.SetUrl(server.Url());
    client.FetchConfigs({}, {});
    EXPECT_TRUE(client.Busy());
    tw.reset();  // joins the worker; nothing is delivered to a world that is gone
}
