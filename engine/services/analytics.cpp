#include "engine/services/analytics.h"

#include <chrono>
#include <ctime>
#include <random>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/launch_options.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/world.h"
#include "engine/services/http_analytics_sink.h"

namespace engine::services {

namespace {

std::string NewSessionId() {
    std::random_device device;
    std::mt19937_64 gen((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return fmt::format("{:016x}", gen());
}

bool IsHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03}Z", text, ms);
}

Analytics::Analytics(World& world) : _world(world), _session(NewSessionId()) {
    world.reportWriters.push_back([this](nlohmann::json& report) {
        const AnalyticsCounts c = Counts();
        report["analytics"] = {{"events", c.events}, {"queued", c.queued}, {"sent", c.sent}, {"dropped", c.dropped}};
    });
}

Analytics::~Analytics() = default;

std::string Analytics::CollectorUrl() const {
    if (auto* options = _world.FindService<LaunchOptions>(); options && options->Has("analytics-url"))
        return options->Get("analytics-url");
    if (auto* assets = _world.FindService<AssetDatabase>()) {
        const auto& raw = assets->Project().raw;
        if (raw.is_object() && raw.contains("analyticsUrl") && raw["analyticsUrl"].is_string())
            return raw["analyticsUrl"].get<std::string>();
    }
    return {};
}

bool Analytics::Initialize() {
    if (_sink || _tried) return _sink != nullptr;
    _tried = true;
    const std::string url = CollectorUrl();
    if (!url.empty() && !IsHttpUrl(url)) {
        Log::Error("Analytics collector URL is not http(s): " + HttpAnalyticsSink::RedactedUrl(url) +
                   "; events go to " + kEventsFile);
    } else if (!url.empty()) {
        static std::once_flag curlOnce;  // curl_global_init is not thread-safe: once, on the main thread
        std::call_once(curlOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        HttpAnalyticsOptions options;
        options.url = url;
        options.queuePath = Paths::Data(kQueueFile);
        _sink = std::make_unique<HttpAnalyticsSink>(std::move(options));
        Log::Info("Analytics: events are posted to " + HttpAnalyticsSink::RedactedUrl(url));
        return true;
    }
    auto file = std::make_unique<JsonLinesAnalyticsSink>(Paths::Data(kEventsFile));
    if (!file->IsOpen()) return false;
    _sink = std::move(file);
    return true;
}

void Analytics::Send(const std::string& name, nlohmann::json payload) {
    if (!_sink) return;
    _sink->Write({UtcTimestamp(), _session, name, std::move(payload)});
}

AnalyticsCounts Analytics::Counts() const { return _sink ? _sink->Counts() : AnalyticsCounts{}; }

}  // namespace engine::services
