#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::services {

/// One analytics event as it is kept and sent.
struct AnalyticsEvent {
    std::string time;     ///< UTC, ISO 8601 with milliseconds ("2026-12-24T11:30:00.123Z")
    std::string session;  ///< id of the run that raised it
    std::string name;
    nlohmann::json payload = nlohmann::json::object();

    /// {"time", "session", "name", "payload"} on one line, without the line break.
    std::string ToJsonLine() const;
    /// The event of a line written by ToJsonLine; false when the line is not one.
    static bool FromJsonLine(const std::string& line, AnalyticsEvent& out);
};

/// What a sink did with the events handed to it this run.
struct AnalyticsCounts {
    std::int64_t events = 0;   ///< accepted (written to the file, or put in the queue)
    std::int64_t queued = 0;   ///< waiting to be sent now
    std::int64_t sent = 0;     ///< delivered to a collector
    std::int64_t dropped = 0;  ///< lost: past the queue's cap, or not writable
};

/// Where analytics events go. Write is called on the main thread and must not wait on the network.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Write(const AnalyticsEvent& event) = 0;
    virtual AnalyticsCounts Counts() const = 0;
};

/// Appends each event as a JSON line to a file (flushed per event). A file that cannot be opened or
/// written is an error line naming it, once; its events are counted as dropped.
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::string path);
    ~JsonLinesAnalyticsSink() override;
    JsonLinesAnalyticsSink(const JsonLinesAnalyticsSink&) = delete;
    JsonLinesAnalyticsSink& operator=(const JsonLinesAnalyticsSink&) = delete;

    bool IsOpen() const { return _file != nullptr; }
    void Write(const AnalyticsEvent& event) override;
    AnalyticsCounts Counts() const override { return _counts; }

private:
    std::string _path;
    std::FILE* _file = nullptr;
    bool _reported = false;
    AnalyticsCounts _counts;
};

}  // namespace engine::services
