#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/istats.h"

namespace engine::ui {
class Text;
}

namespace Core::UI {

/// The statistics overlay: every frame, one block of text from each IStats component that was active
/// in the loaded scenes when it started (collected then, and again when a new level is loaded, since
/// the level brings its own components), each followed by a dashed separator; a
/// component with nothing to say adds nothing. Shows on the UI text of its own object (one is added,
/// lower right, when there is none). Removes its object at start when the debug aids are off.
class StatsManager : public engine::Component {
public:
    static constexpr const char* kSeparator = "\n---------------------------------\n";

    /// The overlay's text from the given blocks (the per-frame rebuild, also for tests).
    static void Compose(const std::vector<Core::Interfaces::IStats*>& stats, std::string& out);
    const std::string& Shown() const { return _shown; }
    std::size_t CollectedCount() const { return _allStats.size(); }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine StartUp();
    void Collect();
    engine::ScopedConnection _levelLoaded;
    engine::Ref<engine::ui::Text> _text;
    std::vector<Core::Interfaces::IStats*> _allStats;
    std::vector<engine::Ref<engine::Component>> _owners;  // the same components, to skip destroyed ones
    std::string _shown;
    bool _collected = false;
};

/// Puts a UI text on `object` the way the debug displays want it when it has none: the whole parent
/// area less 10 units each side, small, not catching touches. Answers the text in use.
engine::ui::Text& DebugText(engine::Component& owner, bool alignRight);

}  // namespace Core::UI
