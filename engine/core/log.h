#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

/// Receives every log line. Sinks are called on the thread that logs, under the log's lock.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

/// Writes "[error] text" lines to standard error.
class ConsoleLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
};

/// Appends lines to a file, flushed after each line.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(LogLevel level, std::string_view text) override;
    bool IsOpen() const { return _file != nullptr; }

private:
    std::FILE* _file = nullptr;
};

/// Keeps lines in memory; tests read them.
class CaptureLogSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view text) override;
    std::vector<Line> Lines() const;
    /// Whether a line of that level has exactly this text.
    bool Has(LogLevel level, std::string_view text) const;
    /// Whether a line of that level contains this text.
    bool HasContaining(LogLevel level, std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

/// The engine log: error, warning and information lines with the system's exact texts.
class Log {
public:
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    /// Turns the console sink (on by default) on or off.
    static void SetConsoleEnabled(bool enabled);
    /// Information lines reach the console only when verbose; warnings and errors always do.
    static void SetConsoleVerbose(bool verbose);

    /// Lines written at a level since start (or the last ResetCounts).
    static int Count(LogLevel level);
    static void ResetCounts();
};

}  // namespace engine
