#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include <httplib.h>
#include <gtest/gtest.h>

#include "engine/core/paths.h"
#include "engine/core/pending_work.h"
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
        // As the headless loop does: wait for the fetch, then the next frame delivers its answer.
        tw.world.Service<engine::PendingWork>().WaitUntilIdle();
        tw.Step();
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
        engine::LogLevel level;  // of the line that names the URL and the cause
        const char* cause;
    };
    using engine::LogLevel;
    const std::vector<Case> cases = {
        {"server error", 500, R"({"a": 1})", false, LogLevel::Warning, "answered with status 500"},
        {"not json", 200, "<html>busy</html>", false, LogLevel::Error,
         "the answer is not a JSON object: parse error at line 1, column 1: syntax error"},
        {"json but not an object", 200, "[1, 2]", false, LogLevel::Error,
         "the answer is not a JSON object: a JSON array, not an object"},
        {"timeout", 200, R"({"a": 1})", true, LogLevel::Warning, "request failed: Timeout was reached"},
        // Found by the remote-config fuzzer: a number beyond a double's range was thrown past the reader.
        {"number out of range", 200, R"({"a": 1e999})", false, LogLevel::Error,
         "the answer is not a JSON object: number overflow parsing '1e999'"},
        {"over the size cap", 200, "{\"a\": \"" + std::string(9u << 20, 'x') + "\"}", false, LogLevel::Error,
         "the answer is larger than the 8 MB limit"},
    };
    for (const Case& k : cases) {
        for (bool withCache : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (withCache ? ", with a kept answer" : ""));
            Loopback server([&k](const httplib::Request&, httplib::Response& res) {
                if (k.slow) std::this_thread::sleep_for(std::chrono::milliseconds(600));
                res.status = k.status;
                res.set_content(k.body, "application/json");
            });
            Fetch f;
            // Short only where the timeout is the case: a loaded machine can take longer than that to
            // pass a 9 MB answer through, which would turn the size-cap case into a timeout.
            f.client.SetTimeout(k.slow ? std::chrono::milliseconds(150) : std::chrono::milliseconds(10000));
            if (withCache) std::ofstream(f.Cache()) << R"({"kept": 7})";
            ConfigResponse r = f.Run(server.Url());
            EXPECT_EQ(r.requestOrigin, withCache ? ConfigOrigin::Cached : ConfigOrigin::Default);
            EXPECT_FALSE(r.failure.empty());
            EXPECT_TRUE(f.tw.log->HasContaining(k.level, "Remote config " + server.Url() + ": " + k.cause))
                << (f.tw.log->Lines().empty() ? std::string("no log line") : f.tw.log->Lines().back().text);
            EXPECT_EQ(f.client.GetInt("kept", -1), withCache ? 7 : -1);
            EXPECT_EQ(f.client.HasKey("a"), false);
            if (!withCache) {
                EXPECT_TRUE(f.client.HasKey("touchToolsEnabled"));  // the shipped defaults
                EXPECT_FALSE(std::filesystem::exists(f.Cache()));
            }
        }
    }
}

TEST(RemoteConfigClient, NoUrlMeansNoRequestAndAnUnreadableCacheIsKeptAside) {
    // The second, a number beyond a double's range, was found by the remote-config fuzzer.
    for (const char* kept : {"{broken", R"({"levelFunnel": "{}", "repeatStartLevelIndex": 21e999})"}) {
        SCOPED_TRACE(kept);
        Fetch f;
        std::ofstream(f.Cache()) << kept;
        ConfigResponse r = f.Run("");
        EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default);
        EXPECT_TRUE(r.failure.empty());
        EXPECT_TRUE(f.tw.log->HasContaining(engine::LogLevel::Error, "is unreadable"));
        EXPECT_EQ(engine::services::ReadWholeFile(f.Cache().string() + ".unreadable"), std::string(kept));
    }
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

TEST(RemoteConfigClient, AFetchIsPendingWorkUntilItsAnswerIsQueuedForTheNextFrame) {
    Loopback server([](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content(R"({"a": 1})", "application/json");
    });
    Fetch f;
    f.client.SetUrl(server.Url());
    f.client.FetchConfigs({}, {});
    auto& pending = f.tw.world.Service<engine::PendingWork>();
    EXPECT_EQ(pending.Count(), 1u);
    EXPECT_TRUE(pending.WaitUntilIdle());
    EXPECT_EQ(pending.Count(), 0u);
    EXPECT_TRUE(f.responses.empty()) << "answers reach listeners only at the start of a frame";
    f.tw.Step();
    ASSERT_EQ(f.responses.size(), 1u);
    EXPECT_EQ(f.responses[0].requestOrigin, ConfigOrigin::Remote);
}

TEST(PendingWork, WaitingStopsAtTheDeadlineOfWorkThatOverruns) {
    vxtest::TestWorld tw;
    auto& pending = tw.world.Service<engine::PendingWork>();
    engine::PendingWork::Ticket overrunning = pending.Begin(std::chrono::milliseconds(20));
    EXPECT_FALSE(pending.WaitUntilIdle());
    EXPECT_EQ(pending.Count(), 1u);

    overrunning.Release();
    engine::PendingWork::Ticket held = pending.Begin(std::chrono::seconds(20));
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        held.Release();
    });
    EXPECT_TRUE(pending.WaitUntilIdle());  // woken by the release on the other thread, not the deadline
    worker.join();
    EXPECT_EQ(pending.Count(), 0u);
}

TEST(RemoteConfigClient, DestructionDuringATransferDoesNotWaitForTheTimeout) {
    // The server holds the request until the test lets it go (at most 20 s), far past the client's timeout.
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, released = false;
    Loopback server([&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        res.set_content("{}", "application/json");
    });
    const auto timeout = std::chrono::seconds(8);
    auto tw = std::make_unique<vxtest::TestWorld>();
    auto& client = tw->world.Service<RemoteConfigClient>();
    client.SetTimeout(timeout);
    client.SetUrl(server.Url());
    client.FetchConfigs({}, {});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return arrived; }));
    }
    EXPECT_TRUE(client.Busy());

    const auto start = std::chrono::steady_clock::now();
    tw.reset();  // aborts the transfer and joins the worker; nothing is delivered to a world that is gone
    const auto took = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    EXPECT_LT(took, timeout / 4) << "destruction waited "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}
