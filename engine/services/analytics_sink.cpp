#include "engine/services/analytics_sink.h"

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

namespace engine::services {

std::string AnalyticsEvent::ToJsonLine() const {
    nlohmann::json j = {{"time", time}, {"session", session}, {"name", name}, {"payload", payload}};
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool AnalyticsEvent::FromJsonLine(const std::string& line, AnalyticsEvent& out) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return false;
    auto text = [&](const char* m) { return j.contains(m) && j[m].is_string() ? j[m].get<std::string>() : std::string(); };
    out.time = text("time");
    out.session = text("session");
    out.name = j["name"].get<std::string>();
    out.payload = j.contains("payload") ? j["payload"] : nlohmann::json::object();
    return true;
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::string path) : _path(std::move(path)) {
    _file = std::fopen(_path.c_str(), "ab");
    if (!_file) {
        Log::Error("Analytics: cannot open " + _path + ": " + std::strerror(errno) + "; events are not kept");
        _reported = true;
    }
}

JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() {
    if (_file) std::fclose(_file);
}

void JsonLinesAnalyticsSink::Write(const AnalyticsEvent& event) {
    const std::string line = event.ToJsonLine() + "\n";
    const bool ok = _file && std::fwrite(line.data(), 1, line.size(), _file) == line.size() && std::fflush(_file) == 0;
    if (ok) {
        ++_counts.events;
        return;
    }
    ++_counts.dropped;
    if (!_reported && _file) Log::Error("Analytics: cannot write to " + _path + ": " + std::strerror(errno));
    _reported = true;
}

}  // namespace engine::services
