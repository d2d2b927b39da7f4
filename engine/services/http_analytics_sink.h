#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/analytics_sink.h"

namespace engine::services {

struct HttpAnalyticsOptions {
    std::string url;        ///< collector; http:// or https:// only
    std::string queuePath;  ///< file keeping the unsent events (JSON lines) across runs
    std::size_t maxQueued = 10000;  ///< [Limits: >= 1] past it the oldest event is dropped
    std::size_t batchSize = 50;     ///< [Limits: >= 1] events per request
    int maxRetries = 6;             ///< failed requests in a row before sending pauses
    std::chrono::milliseconds timeout{5000};          ///< whole request
    std::chrono::milliseconds firstRetryDelay{500};   ///< doubled after each failure...
    std::chrono::milliseconds maxRetryDelay{30000};   ///< ...up to this
};

/// Posts events in batches, oldest first, as {"events": [...]} (JSON, one request at a time) to a
/// collector from a worker thread: Write only queues, so the game never waits on the network. A 2xx
/// answer takes the batch off the queue; anything else (no answer, a timeout, another status) keeps it
/// and retries after a growing delay. After `maxRetries` failures in a row sending pauses until the
/// next event (which gets one more try) or the next start. The queue is kept on disk (replaced
/// atomically by the worker) and read back at construction, so events survive being offline and a
/// restart sends them. Past `maxQueued` the oldest events are dropped (counted, one warning). Log
/// lines name the collector without its credentials or query.
class HttpAnalyticsSink : public AnalyticsSink {
public:
    explicit HttpAnalyticsSink(HttpAnalyticsOptions options);
    /// Stops the worker (a request in flight is aborted and its batch stays queued) and keeps the queue.
    ~HttpAnalyticsSink() override;
    HttpAnalyticsSink(const HttpAnalyticsSink&) = delete;
    HttpAnalyticsSink& operator=(const HttpAnalyticsSink&) = delete;

    void Write(const AnalyticsEvent& event) override;
    AnalyticsCounts Counts() const override;

    /// Blocks until nothing is queued, or sending has paused, or `atMost` has passed; answers whether
    /// the queue is empty. For tools and tests; the game never calls it.
    bool WaitUntilIdle(std::chrono::milliseconds atMost);

    /// `url` without user, password, query or fragment, fit for a log line.
    static std::string RedactedUrl(const std::string& url);

private:
    struct Queued {
        std::uint64_t seq;
        std::string line;
    };

    void Run();
    void LoadQueue();
    void Persist(const std::string& text, std::size_t count);
    bool Post(const std::string& body, std::string& failure);
    std::chrono::milliseconds RetryDelay() const;
    void PushLocked(std::string line);

    HttpAnalyticsOptions _options;
    std::string _logUrl;
    mutable std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<Queued> _queue;
    std::uint64_t _nextSeq = 1;
    AnalyticsCounts _counts;
    bool _dirty = false;
    std::atomic<bool> _stop{false};  // read by the transfer's progress callback without the lock
    bool _paused = false;
    bool _inFlight = false;
    bool _warnedFull = false;
    bool _persistFailing = false;
    int _failures = 0;
    std::chrono::steady_clock::time_point _nextAttempt{};
    std::thread _worker;
};

}  // namespace engine::services
