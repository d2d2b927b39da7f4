/*
 * Sends log lines to standard error and to the registered sinks, and counts them by level. One
 * shared state, created on first use, holds the sinks, the console settings and the mutex that
 * guards both. Log::Write keeps that mutex while the sinks run, so a sink must not log, or add or
 * remove sinks, from its own Write: the mutex is not recursive and the thread would block on
 * itself.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {
namespace {

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error";
        case LogLevel::Warning: return "warning";
        default: return "info";
    }
}

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    ConsoleLogSink console;
    bool consoleEnabled = true;
    bool consoleVerbose = true;
    std::atomic<int> counts[3] = {0, 0, 0};
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void ConsoleLogSink::Write(LogLevel level, std::string_view text) {
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

FileLogSink::FileLogSink(const std::string& path) : _file(std::fopen(path.c_str(), "a")) {}
FileLogSink::~FileLogSink() {
    if (_file) std::fclose(_file);
}
void FileLogSink::Write(LogLevel level, std::string_view text) {
    // If the file could not be opened, lines are dropped silently; IsOpen tells the caller.
    if (!_file) return;
    std::fprintf(_file, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    std::fflush(_file);
}

void CaptureLogSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(_mutex);
    _lines.push_back({level, std::string(text)});
}
std::vector<CaptureLogSink::Line> CaptureLogSink::Lines() const {
    std::lock_guard lock(_mutex);
    // The copy is made under the lock, so the caller can read it while other threads keep logging.
    return _lines;
}
bool CaptureLogSink::Has(LogLevel level, std::string_view text) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_lines.begin(), _lines.end(), [&](const Line& l) { return l.level == level && l.text == text; });
}
bool CaptureLogSink::HasContaining(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const Line& l) { return l.level == level && l.text.find(fragment) != std::string::npos; });
}
int CaptureLogSink::Count(LogLevel level) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const Line& l) { return l.level == level; }));
}
void CaptureLogSink::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // The level's value is the index (Info 0, Warning 1, Error 2). Counting comes before the
    // console filter, so hidden lines count too.
    s.counts[static_cast<int>(level)]++;
    std::lock_guard lock(s.mutex);
    if (s.consoleEnabled && (s.consoleVerbose || level != LogLevel::Info)) s.console.Write(level, text);
    for (auto& sink : s.sinks) sink->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Erases every entry holding this pointer, so one call undoes repeated adds of the same sink.
    std::erase(s.sinks, sink);
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().consoleEnabled = enabled;
}

void Log::SetConsoleVerbose(bool verbose) {
    std::lock_guard lock(State().mutex);
    State().consoleVerbose = verbose;
}

int Log::Count(LogLevel level) { return State().counts[static_cast<int>(level)]; }

void Log::ResetCounts() {
    for (auto& c : State().counts) c = 0;
}

}  // namespace engine
