#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/singleton.h"

namespace engine::ui {
class Text;
}

/// The on-screen console: short-lived lines, oldest first, each shown for `logDuration` seconds of game
/// time (at most one line leaves per frame), and never more than `maxLines` at once (the oldest goes).
/// It also shows the engine log's warnings and errors while it exists. Lines logged before its text
/// exists are kept and appear once it does. Removes its object at start when the debug aids are off.
class QuilloConsole : public Helpers::Singleton<QuilloConsole> {
public:
    float logDuration = 1;
    int maxLines = 12;

    /// Adds a line when a console exists; otherwise nothing.
    static void Log(const std::string& message);
    /// The text shown (every line followed by "\n").
    const std::string& Shown() const { return _shown; }

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    class Sink;
    engine::Routine StartUp();
    void Add(const std::string& message);
    void Rebuild();

    engine::Ref<engine::ui::Text> _text;
    std::vector<std::string> _logMessages;
    std::vector<float> _logTimes;
    std::string _shown;
    std::shared_ptr<Sink> _sink;
};
