#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/launch_options.h"
#include "engine/core/paths.h"
#include "engine/services/analytics.h"
#include "engine/services/http_analytics_sink.h"
#include "tests/support/test_world.h"

using engine::services::Analytics;
using engine::services::AnalyticsEvent;
using engine::services::HttpAnalyticsOptions;
using engine::services::HttpAnalyticsSink;
using namespace std::chrono_literals;

namespace {

/// A loopback collector on a free port; it keeps the names of the events it accepted, in order, and
/// answers with `status` (the test may change it).
class Collector {
public:
    Collector() {
        _server.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(_mutex);
            ++requests;
            res.status = status;
            if (status != 200) return;
            const nlohmann::json body = nlohmann::json::parse(req.body);
            for (const auto& e : body["events"]) names.push_back(e["name"].get<std::string>());
        });
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~Collector() {
        _server.stop();
        _thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/events"; }
    std::vector<std::string> Names() {
        std::lock_guard lock(_mutex);
        return names;
    }
    int port = -1;
    int status = 200;
    int requests = 0;
    std::vector<std::string> names;

private:
    std::mutex _mutex;
    httplib::Server _server;
    std::thread _thread;
};

AnalyticsEvent Event(const std::string& name) { return {"2026-01-01T00:00:00.000Z", "s", name, {{"n", name}}}; }

struct HttpFixture : ::testing::Test {
    vxtest::TestWorld tw;  // the log capture and a temporary data folder
    HttpAnalyticsOptions Options(const std::string& url) {
        HttpAnalyticsOptions o;
        o.url = url;
        o.queuePath = (tw.dataDir / "queue.jsonl").string();
        o.batchSize = 2;
        o.maxRetries = 2;
        o.timeout = 2000ms;
        o.firstRetryDelay = 10ms;
        return o;
    }
};

}  // namespace

TEST(Analytics, FileSinkWritesOneStampedLinePerEventInOrder) {
    vxtest::TestWorld tw;
    auto& analytics = tw.world.Service<Analytics>();
    analytics.Send("before_initialize");  // nothing set up yet: dropped
    ASSERT_TRUE(analytics.Initialize());
    analytics.Send("level_started", {{"levelId", 3}});
    analytics.Send("level_completed");
    std::ifstream in(tw.dataDir / Analytics::kEventsFile);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "level_started");
    EXPECT_EQ(lines[0]["payload"]["levelId"], 3);
    EXPECT_EQ(lines[0]["session"], analytics.SessionId());
    EXPECT_EQ(lines[1]["session"], analytics.SessionId());
    EXPECT_EQ(lines[1]["time"].get<std::string>().size(), 24u);  // 2026-12-24T11:30:00.123Z
    EXPECT_EQ(analytics.Counts().events, 2);
}

TEST(Analytics, AnUrlThatIsNotHttpFallsBackToTheFileWithAnErrorWithoutCredentials) {
    vxtest::TestWorld tw;
    tw.world.Service<engine::LaunchOptions>().values["analytics-url"] = "ftp://user:secret@example.com/x?key=abc";
    auto& analytics = tw.world.Service<Analytics>();
    ASSERT_TRUE(analytics.Initialize());
    EXPECT_TRUE(tw.HasError("Analytics collector URL is not http(s): ftp://example.com/x; events go to analytics.jsonl"));
    for (const auto& line : tw.log->Lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    analytics.Send("e");
    EXPECT_TRUE(std::filesystem::exists(tw.dataDir / Analytics::kEventsFile));
}

TEST_F(HttpFixture, BatchesArriveInOrder) {
    Collector collector;
    HttpAnalyticsSink sink(Options(collector.Url()));
    for (const char* n : {"a", "b", "c", "d", "e"}) sink.Write(Event(n));
    ASSERT_TRUE(sink.WaitUntilIdle(5s));
    EXPECT_EQ(collector.Names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_GE(collector.requests, 3);  // batches of two
    auto c = sink.Counts();
    EXPECT_EQ(c.events, 5);
    EXPECT_EQ(c.sent, 5);
    EXPECT_EQ(c.queued, 0);
}

TEST_F(HttpFixture, EventsStayQueuedWhileTheCollectorRefusesAndARestartSendsThem) {
    {
        Collector refusing;
        refusing.status = 503;
        HttpAnalyticsSink sink(Options(refusing.Url()));
        sink.Write(Event("a"));
        sink.Write(Event("b"));
        sink.Write(Event("c"));
        sink.WaitUntilIdle(5s);  // sending pauses after two failures
        EXPECT_EQ(sink.Counts().queued, 3);
        EXPECT_EQ(sink.Counts().sent, 0);
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Warning, "(HTTP status 503); they stay queued"));
    }
    // Nothing listens on this port any more: no answer at all, the queue stays on disk.
    {
        HttpAnalyticsSink offline(Options("http://127.0.0.1:9/events"));
        offline.WaitUntilIdle(5s);
        EXPECT_EQ(offline.Counts().queued, 3);
    }
    Collector back;
    HttpAnalyticsSink restarted(Options(back.Url()));
    restarted.Write(Event("d"));
    ASSERT_TRUE(restarted.WaitUntilIdle(5s));
    EXPECT_EQ(back.Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(std::filesystem::exists(tw.dataDir / "queue.jsonl"));
}

TEST_F(HttpFixture, TheQueueCapDropsTheOldestWithOneWarning) {
    auto options = Options("http://127.0.0.1:9/events");
    options.maxQueued = 3;
    options.maxRetries = 1;
    {
        HttpAnalyticsSink sink(options);
        for (const char* n : {"a", "b", "c", "d", "e"}) sink.Write(Event(n));
        auto c = sink.Counts();
        EXPECT_EQ(c.queued, 3);
        EXPECT_EQ(c.dropped, 2);
    }
    int full = 0;
    for (const auto& line : tw.log->Lines()) full += line.text.find("is full (3 events)") != std::string::npos;
    EXPECT_EQ(full, 1);
    Collector collector;
    HttpAnalyticsSink restarted(Options(collector.Url()));
    ASSERT_TRUE(restarted.WaitUntilIdle(5s));
    EXPECT_EQ(collector.Names(), (std::vector<std::string>{"c", "d", "e"}));
}

TEST_F(HttpFixture, ASlowCollectorNeverHoldsTheWriterUp) {
    std::mutex gate;
    std::unique_lock hold(gate);
    httplib::Server slow;
    slow.Post("/events", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard wait(gate);  // answers once the test lets it
        res.set_content("garbage{{", "text/plain");
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });
    {
        HttpAnalyticsSink sink(Options("http://127.0.0.1:" + std::to_string(port) + "/events"));
        sink.Write(Event("a"));
        std::this_thread::sleep_for(50ms);  // the request is now waiting on the collector
        for (int i = 0; i < 100; ++i) sink.Write(Event("b"));  // returns at once: only queued
        EXPECT_EQ(sink.Counts().events, 101);
        hold.unlock();
        EXPECT_TRUE(sink.WaitUntilIdle(5s));  // a 200 answer is taken whatever its body says
    }
    slow.stop();
    serving.join();
}

TEST_F(HttpFixture, AnAnswerThatIsNotHttpKeepsTheEventsQueued) {
    // A listener that answers every connection with bytes that are no HTTP reply, then hangs up.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::thread garbage([listener] {
        for (int i = 0; i < 2; ++i) {
            const int c = ::accept(listener, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            (void)::recv(c, buf, sizeof buf, 0);
            const char junk[] = "\x01\x02 not a reply at all\r\n\r\n";
            (void)::send(c, junk, sizeof junk - 1, 0);
            ::close(c);
        }
    });
    {
        HttpAnalyticsSink sink(Options("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/events"));
        sink.Write(Event("a"));
        EXPECT_FALSE(sink.WaitUntilIdle(5s));  // two failed tries, then sending pauses
        EXPECT_EQ(sink.Counts().queued, 1);
        EXPECT_EQ(sink.Counts().sent, 0);
    }
    ::shutdown(listener, SHUT_RDWR);  // ends a wait in accept, should fewer tries have come
    garbage.join();
    ::close(listener);
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Warning, "did not take 1 events (request failed:"));
}

TEST_F(HttpFixture, AQueueThatCannotBeKeptIsAnErrorAndTheEventsStillGo) {
    Collector collector;
    auto options = Options(collector.Url());
    options.queuePath = (tw.dataDir / "missing-folder" / "queue.jsonl").string();
    HttpAnalyticsSink sink(options);
    sink.Write(Event("a"));
    ASSERT_TRUE(sink.WaitUntilIdle(5s));
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "Analytics: cannot keep the queue in"));
    EXPECT_EQ(collector.Names(), (std::vector<std::string>{"a"}));
}

TEST(Analytics, RedactedUrlsKeepNoCredentials) {
    EXPECT_EQ(HttpAnalyticsSink::RedactedUrl("https://u:p@host:8080/path?token=x#f"), "https://host:8080/path");
    EXPECT_EQ(HttpAnalyticsSink::RedactedUrl("http://host/a@b"), "http://host/a@b");
}
