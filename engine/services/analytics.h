#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/services/analytics_sink.h"

namespace engine {
class World;
}

namespace engine::services {

/// The analytics service: named events with a JSON payload, stamped with the time and this run's
/// session id, handed to one sink. Initialize picks the sink: an HTTP collector when the launch option
/// "analytics-url" or project.json's "analyticsUrl" names an http(s) URL (its queue kept in the data
/// folder as "analytics_queue.jsonl"), else the JSON-lines file "analytics.jsonl" in the data folder.
/// Events sent before Initialize are dropped quietly (nothing is set up to receive them). Main thread.
/// The --report summary gets "analytics": events, queued, sent, dropped.
/// One per world: World::Service<Analytics>().
class Analytics {
public:
    static constexpr const char* kEventsFile = "analytics.jsonl";
    static constexpr const char* kQueueFile = "analytics_queue.jsonl";

    explicit Analytics(World& world);
    ~Analytics();

    /// Sets the sink up (once; later calls answer as the first did). False when no sink could be made.
    bool Initialize();
    bool IsInitialized() const { return _sink != nullptr; }
    /// Uses `sink` from now on (tests, tools); Initialize then keeps it.
    void SetSink(std::unique_ptr<AnalyticsSink> sink) { _sink = std::move(sink); }
    AnalyticsSink* Sink() const { return _sink.get(); }

    void Send(const std::string& name, nlohmann::json payload = nlohmann::json::object());
    const std::string& SessionId() const { return _session; }
    AnalyticsCounts Counts() const;

private:
    std::string CollectorUrl() const;
    World& _world;
    std::string _session;
    std::unique_ptr<AnalyticsSink> _sink;
    bool _tried = false;
};

/// UTC now as ISO 8601 with milliseconds.
std::string UtcTimestamp();

}  // namespace engine::services
