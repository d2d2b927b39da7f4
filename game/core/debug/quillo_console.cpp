#include "game/core/debug/quillo_console.h"

#include <mutex>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/core/debug/debug_aids.h"
#include "game/core/debug/stats_manager.h"

/// Collects the engine log's warnings and errors from any thread; the console takes them each frame.
class QuilloConsole::Sink : public engine::LogSink {
public:
    void Write(engine::LogLevel level, std::string_view text) override {
        if (level == engine::LogLevel::Info) return;
        std::lock_guard lock(_mutex);
        if (_pending.size() < 64) _pending.push_back((level == engine::LogLevel::Error ? "<color=#FF6060>" : "<color=#FFD040>") + std::string(text) + "</color>");
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(_mutex);
        return std::exchange(_pending, {});
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _pending;
};

void QuilloConsole::Log(const std::string& message) {
    if (Exists()) Instance()->Add(message);
}

void QuilloConsole::OnCreated() {
    if (!RegisterInstance()) return;
    _sink = std::make_shared<Sink>();
    engine::Log::AddSink(_sink);
}

void QuilloConsole::OnFirstFrame() {
    if (!Core::UI::DebugAidsEnabled(GetWorld())) {
        GetWorld().DestroyNow(Owner());
        return;
    }
    StartRoutine(StartUp());
}

engine::Routine QuilloConsole::StartUp() {
    co_await engine::NextFrame{};
    _text.Reset(&Core::UI::DebugText(*this, false));
    Rebuild();
}

void QuilloConsole::Add(const std::string& message) {
    _logMessages.push_back(message);
    _logTimes.push_back(GetWorld().GetTime().GameTime());
    if (maxLines > 0 && static_cast<int>(_logMessages.size()) > maxLines) {
        _logMessages.erase(_logMessages.begin());
        _logTimes.erase(_logTimes.begin());
    }
    Rebuild();
}

void QuilloConsole::OnFrame() {
    if (_sink)
        for (const std::string& line : _sink->Take()) Add(line);
    if (_logTimes.empty() || GetWorld().GetTime().GameTime() - _logTimes.front() <= logDuration) return;
    _logMessages.erase(_logMessages.begin());
    _logTimes.erase(_logTimes.begin());
    Rebuild();
}

void QuilloConsole::Rebuild() {
    _shown.clear();
    for (const std::string& line : _logMessages) _shown += line + "\n";
    if (_text) _text->SetText(_shown);
}

void QuilloConsole::OnDestroyed() {
    if (_sink) engine::Log::RemoveSink(_sink);
    _sink.reset();
}

ENGINE_TYPE(QuilloConsole, "QuilloConsole") {
    t.Field("logDuration", &QuilloConsole::logDuration).Field("maxLines", &QuilloConsole::maxLines);
}
