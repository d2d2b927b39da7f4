// Runs the built game executable as a user would and reads what it prints.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <httplib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/store/settings_store.h"
#include "tests/support/test_world.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// Runs the game with `args` (already quoted where needed) on the assets folder `assets`.
RunResult RunGame(const std::string& assets, const std::string& args, const std::filesystem::path& errFile) {
    const std::string command = "VX_ASSETS=" + Quote(assets) + " " + Quote(VX_GAME_BINARY) + " " + args + " 2>" +
                                Quote(errFile.string());
    RunResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
    int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

class AppTest : public ::testing::Test {
protected:
    vxtest::TempFolder temp;
    std::filesystem::path Data() const { return temp.Path() / "data"; }
    RunResult Run(const std::string& args, const std::string& assets = VX_APP_FIXTURE) {
        return RunGame(assets, "--data-dir " + Quote(Data().string()) + " " + args, temp.Path() / "stderr.txt");
    }
};

nlohmann::json ParseReport(const RunResult& r) {
    nlohmann::json report = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_TRUE(report.is_object()) << "stdout is not a JSON report: " << r.out;
    return report.is_object() ? report : nlohmann::json::object();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(AppTest, HeadlessRunsWriteTheReportAloneOnStandardOutput) {
    struct Case {
        const char* args;
        int frames;
        double gameTime;
        const char* scene;
    };
    const Case cases[] = {
        {"--headless --frames 600 --report - --seed 7", 600, 10.0, "first"},
        {"--headless --seconds 1 --scene second --report -", 60, 1.0, "second"},
        {"--headless --report -", 600, 10.0, "first"},  // the documented default length of a headless run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Run(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        nlohmann::json report = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << "stdout is not JSON: " << r.out;
        EXPECT_EQ(report["frames"], c.frames);
        EXPECT_NEAR(report["gameTime"].get<double>(), c.gameTime, 1e-6);
        EXPECT_EQ(report["scene"], c.scene);
        EXPECT_EQ(report["errors"], 0) << r.err;
        EXPECT_EQ(report["warnings"], 0) << r.err;
        EXPECT_GE(report["realTime"].get<double>(), 0.0);
    }
}

TEST_F(AppTest, AnUnknownSceneListsTheBuildScenesAndExitsWithTwo) {
    const auto logPath = temp.Path() / "game.log";
    RunResult r = Run("--headless --frames 3 --scene nope --report - --log " + Quote(logPath.string()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Unknown scene 'nope'; the build scenes are: first, second"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    std::ifstream log(logPath);
    std::string logText{std::istreambuf_iterator<char>(log), {}};
    EXPECT_NE(logText.find("Unknown scene 'nope'"), std::string::npos) << "the --log file gets the line too";
}

TEST_F(AppTest, TheReportCanGoToAFile) {
    const auto reportPath = temp.Path() / "report.json";
    RunResult r = Run("--headless --frames 3 --report " + Quote(reportPath.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    std::ifstream file(reportPath);
    nlohmann::json report = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["frames"], 3);
}

TEST_F(AppTest, DumpSettingsPrintsEveryKeyOfTheDataFolderStore) {
    std::filesystem::create_directories(Data());
    {
        engine::SettingsStore store((Data() / "settings.db").string());
        store.SetInt("money", 1500);
        store.SetFloat("volume", 0.25f);
        store.SetString("name", "two\tparts");
    }
    RunResult r = Run("--dump-settings");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "money\tint\t1500\nname\ttext\ttwo\\tparts\nvolume\tfloat\t0.25\n");
}

TEST_F(AppTest, BadOptionsAreRefusedWithAMessage) {
    for (const char* args : {"--frames -3", "--screen 1080by1920", "--no-such-option", "--sessions 0", "--sessions -2"}) {
        SCOPED_TRACE(args);
        RunResult r = Run(std::string("--headless ") + args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

// A recording that cannot be written is said at start, and the game still runs its frames.
TEST_F(AppTest, AnUnwritableRecordingIsAnErrorLineAndTheRunGoesOn) {
    const std::string path = (temp.Path() / "no-such-folder" / "rec.json").string();
    RunResult r = Run("--headless --frames 30 --report - --record-input " + Quote(path));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "Cannot write the input recording " + path)) << r.err;
    EXPECT_EQ(ParseReport(r)["frames"], 30);
}

// The shipped content: the first build scene runs its 600 headless frames from a fresh data folder
// without an error line (a first launch has no save file yet, and that is no fault).
TEST_F(AppTest, ShippedGameRunsHeadlessWithoutErrors) {
    RunResult r = Run("--headless --autostart --frames 600 --report -", VX_SHIPPED_ASSETS);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out;
    EXPECT_EQ(report["frames"], 600);
    EXPECT_EQ(report["errors"].get<int>(), 0) << r.err;
}

// Without --autostart the shipped game waits on its start screen; a tap on the open screen (its middle,
// where the layout puts no button) starts it, and the HUD takes the start screen's place.
TEST_F(AppTest, ShippedGameWaitsOnItsStartScreenUntilATap) {
    RunResult idle = Run("--headless --scene main --frames 180 --report -", VX_SHIPPED_ASSETS);
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    nlohmann::json waiting = ParseReport(idle);
    EXPECT_EQ(waiting["isGameStarted"], false);
    EXPECT_EQ(waiting["screens"], nlohmann::json::array({"StartScreen"}));

    const auto script = temp.Path() / "tap.json";
    std::ofstream(script) << R"({"events": [{"t": 1.5, "type": "down", "x": 540, "y": 960}, {"t": 1.6, "type": "up"}]})";
    RunResult tapped =
        Run("--headless --scene main --frames 180 --report - --input-script " + Quote(script.string()), VX_SHIPPED_ASSETS);
    ASSERT_EQ(tapped.exitCode, 0) << tapped.err;
    nlohmann::json playing = ParseReport(tapped);
    EXPECT_EQ(playing["isGameStarted"], true);
    ASSERT_TRUE(playing["screens"].is_array()) << tapped.out;
    EXPECT_EQ(playing["screens"][0], "InGameScreen");
}

// The shipped game in wave play, its car driven by a script in tight loops that move on every few
// seconds (unarmed, the car kills by running people over): waves come, people die, and the report
// says where the session stands; a second run on the same data folder goes on from the stored index.
TEST_F(AppTest, ShippedWavesComeAndASecondRunGoesOnFromTheStoredWave) {
    const std::string args = std::string("--headless --autostart --seconds 40 --report - --input-script ") +
                             Quote(std::string(VX_TEST_DATA) + "/drive_circles.json");
    RunResult first = Run(args, VX_SHIPPED_ASSETS);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    nlohmann::json a = nlohmann::json::parse(first.out, nullptr, false);
    ASSERT_TRUE(a.is_object()) << first.out;
    EXPECT_GT(a["wave"]["totalDead"].get<int>(), 0) << first.out;
    EXPECT_EQ(a["wave"]["total"], 6) << "level 1's waves";
    EXPECT_GE(a["wave"]["index"].get<int>(), 1) << "the first wave was cleared";
    EXPECT_EQ(a["session"]["result"], "playing");
    EXPECT_EQ(a["wave"]["alive"], a["enemies"]["alive"]);

    {
        engine::SettingsStore store((Data() / "settings.db").string());
        EXPECT_EQ(store.GetInt("WaveIndex", -1), a["wave"]["index"].get<int>()) << "the report shows the stored index";
    }
    RunResult second = Run(args, VX_SHIPPED_ASSETS);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    nlohmann::json b = nlohmann::json::parse(second.out, nullptr, false);
    ASSERT_TRUE(b.is_object()) << second.out;
    EXPECT_GE(b["wave"]["index"].get<int>(), a["wave"]["index"].get<int>()) << "never back to an earlier wave";
    EXPECT_GT(b["wave"]["totalDead"].get<int>(), 0);
}

// Progress reaches the analytics file by default and a loopback collector when one is named; the
// report counts the events and names the quality tier in force.
TEST_F(AppTest, ShippedRunsReportProgressToTheEventsFileOrToACollector) {
    const std::string args = "--headless --autostart --seconds 40 --report - --input-script " +
                             Quote(std::string(VX_TEST_DATA) + "/drive_circles.json");
    RunResult toFile = Run(args, VX_SHIPPED_ASSETS);
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    nlohmann::json a = ParseReport(toFile);
    EXPECT_EQ(a["quality"], "High");
    const std::string events = ReadText(Data() / "analytics.jsonl");
    EXPECT_TRUE(Contains(events, "\"name\":\"level_started\"")) << events;
    EXPECT_TRUE(Contains(events, "\"eventName\":\"NewLoopStarted\"")) << events;
    EXPECT_EQ(a["analytics"]["events"].get<int>(), std::count(events.begin(), events.end(), '\n'));

    std::mutex mutex;
    std::vector<std::string> received;
    httplib::Server collector;
    collector.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        std::lock_guard lock(mutex);
        if (body.contains("events"))
            for (const auto& e : body["events"]) received.push_back(e["name"].get<std::string>());
        res.status = 200;
    });
    const int port = collector.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { collector.listen_after_bind(); });
    RunResult posted = Run(args + " --analytics-url http://127.0.0.1:" + std::to_string(port) + "/events",
                           VX_SHIPPED_ASSETS);
    collector.stop();
    serving.join();
    ASSERT_EQ(posted.exitCode, 0) << posted.err;
    nlohmann::json b = ParseReport(posted);
    const int written = b["analytics"]["events"].get<int>();
    EXPECT_GT(written, 0);
    // What was not sent before the run ended is kept for the next start.
    EXPECT_EQ(b["analytics"]["sent"].get<int>() + b["analytics"]["queued"].get<int>(), written);
    std::lock_guard lock(mutex);
    EXPECT_EQ(static_cast<int>(received.size()), b["analytics"]["sent"].get<int>());
    if (!received.empty()) { EXPECT_EQ(received.front(), "app_activated"); }
}

// A boot scene fetching from a live loopback server that takes 300 ms to answer: frames on the
// simulated clock take far less, yet the answer arrives at the second frame (the fetch starts on the
// first), so the run reaches the main scene; the next run, with the server gone, uses the kept answer.
TEST_F(AppTest, HeadlessBootWaitsForTheLiveAnswerThenUsesTheKeptOneWithoutServer) {
    httplib::Server server;
    server.Post("/config", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content(R"({"repeatStartLevelIndex": 2})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/config";
    // Information lines reach the --log file (written afresh for each run), not the console.
    const auto logPath = temp.Path() / "game.log";
    std::string log;
    auto runBoot = [&](const std::string& length) {
        std::filesystem::remove(logPath);
        RunResult r = Run("--headless --report - --remote-config " + Quote(url) + " --log " + Quote(logPath.string()) +
                              " " + length,
                          VX_BOOT_FIXTURE);
        log = ReadText(logPath);
        return r;
    };
    const std::string fresh = "[info] New settings loaded this session; update values accordingly.";
    const std::string cached = "[info] No settings loaded this session; using cached values from a previous session.";

    struct Case {
        const char* length;
        const char* scene;
    };
    for (const Case& c : {Case{"--frames 2", "boot"}, Case{"--seconds 1", "main"}}) {
        SCOPED_TRACE(c.length);
        RunResult r = runBoot(c.length);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Contains(log, fresh)) << log;
        nlohmann::json report = ParseReport(r);
        EXPECT_EQ(report["scene"], c.scene);
        EXPECT_EQ(report["errors"], 0) << log;
        EXPECT_EQ(report["warnings"], 0) << log;
    }
    server.stop();
    serving.join();

    RunResult r = runBoot("--seconds 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(log, cached)) << log;
    EXPECT_TRUE(Contains(log, "[warning] Remote config " + url + ": request failed: ")) << log;
    EXPECT_EQ(ParseReport(r)["scene"], "main");
}

// A main scene that cannot load leaves the boot scene up (the run keeps a scene), with the cause.
TEST_F(AppTest, ABrokenMainSceneKeepsTheBootScene) {
    namespace fs = std::filesystem;
    const fs::path assets = temp.Path() / "assets";
    fs::copy(VX_BOOT_FIXTURE, assets, fs::copy_options::recursive);
    std::ofstream(assets / "scenes" / "main.json", std::ios::trunc) << R"({"name": "main", "objects": [)";
    RunResult r = Run("--headless --seconds 1 --report -", assets.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ParseReport(r)["scene"], "boot");
    EXPECT_TRUE(Contains(r.err, "[error] scenes/main.json: ")) << r.err;
    EXPECT_TRUE(Contains(r.err, "[error] RemoteConfig: the main scene (build index 1) did not load; "
                                "scenes/boot.json stays"))
        << r.err;
}

TEST_F(AppTest, AnUnusableTargetFrameRateIsAnErrorLineAndTheDefaultIsUsed) {
    namespace fs = std::filesystem;
    for (const char* value : {"\"fast\"", "0"}) {
        SCOPED_TRACE(value);
        const fs::path assets = temp.Path() / "assets";
        fs::remove_all(assets);
        fs::copy(VX_APP_FIXTURE, assets, fs::copy_options::recursive);
        std::ofstream(assets / "project.json")
            << R"({"buildScenes": ["scenes/first.json"], "targetFrameRate": )" << value << "}";
        RunResult r = Run("--headless --frames 1 --report -", assets.string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Contains(r.err, std::string("[error] project.json: /targetFrameRate: ") + value +
                                        " is not a number of frames per second from 1 to 1000; using 60"))
            << r.err;
        EXPECT_EQ(ParseReport(r)["errors"], 1);
    }
}

}  // namespace
