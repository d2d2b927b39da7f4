#include "engine/services/http_analytics_sink.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/services/atomic_file.h"

namespace engine::services {

namespace {

using Clock = std::chrono::steady_clock;

size_t IgnoreBody(char*, size_t size, size_t count, void*) { return size * count; }

int AbortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

std::string HttpAnalyticsSink::RedactedUrl(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    const auto scheme = out.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const auto pathStart = out.find('/', hostStart);
    const auto at = out.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    return out;
}

HttpAnalyticsSink::HttpAnalyticsSink(HttpAnalyticsOptions options)
    : _options(std::move(options)), _logUrl(RedactedUrl(_options.url)) {
    _options.maxQueued = std::max<std::size_t>(_options.maxQueued, 1);
    _options.batchSize = std::max<std::size_t>(_options.batchSize, 1);
    LoadQueue();
    _worker = std::thread([this] { Run(); });
}

HttpAnalyticsSink::~HttpAnalyticsSink() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

void HttpAnalyticsSink::LoadQueue() {
    auto text = ReadWholeFile(_options.queuePath);
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    int number = 0;
    AnalyticsEvent event;
    std::lock_guard lock(_mutex);
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        if (!AnalyticsEvent::FromJsonLine(line, event)) {
            Log::Warning(fmt::format("Analytics: {}: line {} is not an event; skipped", _options.queuePath, number));
            continue;
        }
        PushLocked(std::move(line));
    }
    _counts.events = 0;  // events of earlier runs are not this run's
    _dirty = false;
}

void HttpAnalyticsSink::PushLocked(std::string line) {
    _queue.push_back({_nextSeq++, std::move(line)});
    ++_counts.events;
    if (_queue.size() > _options.maxQueued) {
        _queue.pop_front();
        ++_counts.dropped;
        if (!_warnedFull)
            Log::Warning(fmt::format("Analytics: the queue for {} is full ({} events); the oldest are dropped",
                                     _logUrl, _options.maxQueued));
        _warnedFull = true;
    }
    _dirty = true;
}

void HttpAnalyticsSink::Write(const AnalyticsEvent& event) {
    std::string line = event.ToJsonLine();
    {
        std::lock_guard lock(_mutex);
        PushLocked(std::move(line));
        if (_paused) {
            // One more try for the new event; a collector that is still away pauses sending again.
            _paused = false;
            _failures = std::max(_options.maxRetries - 1, 0);
            _nextAttempt = Clock::now();
        }
    }
    _wake.notify_all();
}

AnalyticsCounts HttpAnalyticsSink::Counts() const {
    std::lock_guard lock(_mutex);
    AnalyticsCounts c = _counts;
    c.queued = static_cast<std::int64_t>(_queue.size());
    return c;
}

bool HttpAnalyticsSink::WaitUntilIdle(std::chrono::milliseconds atMost) {
    std::unique_lock lock(_mutex);
    _idle.wait_for(lock, atMost, [&] { return (_queue.empty() || _paused) && !_inFlight && !_dirty; });
    return _queue.empty();
}

std::chrono::milliseconds HttpAnalyticsSink::RetryDelay() const {
    auto delay = _options.firstRetryDelay;
    for (int i = 1; i < _failures && delay < _options.maxRetryDelay; ++i) delay *= 2;
    return std::min(delay, _options.maxRetryDelay);
}

void HttpAnalyticsSink::Persist(const std::string& text, std::size_t count) {
    bool ok = true;
    if (text.empty()) {
        std::error_code ec;
        std::filesystem::remove(_options.queuePath, ec);
    } else {
        ok = WriteFileAtomically(_options.queuePath, text);
    }
    std::lock_guard lock(_mutex);
    if (!ok && !_persistFailing)
        Log::Error(fmt::format("Analytics: cannot keep the queue in {}; {} events are held in memory only",
                               _options.queuePath, count));
    if (ok && _persistFailing) Log::Info("Analytics: the queue is kept in " + _options.queuePath + " again");
    _persistFailing = !ok;
}

void HttpAnalyticsSink::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        if (_dirty) {
            std::string text;
            for (const Queued& q : _queue) text += q.line + "\n";
            const std::size_t count = _queue.size();
            _dirty = false;
            lock.unlock();
            Persist(text, count);
            lock.lock();
            continue;
        }
        if (_stop) return;
        if (_queue.empty() || _paused) {
            _idle.notify_all();
            _wake.wait(lock);
            continue;
        }
        if (Clock::now() < _nextAttempt) {
            _wake.wait_until(lock, _nextAttempt);
            continue;
        }
        const std::size_t n = std::min(_options.batchSize, _queue.size());
        std::string body = "{\"events\":[";
        for (std::size_t i = 0; i < n; ++i) body += (i ? "," : "") + _queue[i].line;
        body += "]}";
        const std::uint64_t last = _queue[n - 1].seq;
        _inFlight = true;
        lock.unlock();
        std::string failure;
        const bool ok = Post(body, failure);
        lock.lock();
        _inFlight = false;
        if (ok) {
            // Events dropped past the cap while the request ran are no longer at the front.
            std::size_t taken = 0;
            while (!_queue.empty() && _queue.front().seq <= last) {
                _queue.pop_front();
                ++taken;
            }
            _counts.sent += static_cast<std::int64_t>(taken);
            _failures = 0;
            _dirty = true;
            continue;
        }
        if (_stop) continue;
        ++_failures;
        if (_failures == 1)
            Log::Warning(fmt::format("Analytics: the collector {} did not take {} events ({}); they stay queued",
                                     _logUrl, n, failure));
        if (_failures >= _options.maxRetries) {
            _paused = true;
            Log::Warning(fmt::format("Analytics: {} tries to reach {} failed; {} events stay queued in {} until "
                                     "the next event or start",
                                     _failures, _logUrl, _queue.size(), _options.queuePath));
        } else {
            _nextAttempt = Clock::now() + RetryDelay();
        }
    }
}

bool HttpAnalyticsSink::Post(const std::string& body, std::string& failure) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        failure = "could not start a transfer";
        return false;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, _options.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(_options.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &IgnoreBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &_stop);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        failure = std::string("request failed: ") + curl_easy_strerror(code);
        return false;
    }
    if (status < 200 || status >= 300) {
        failure = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace engine::services
