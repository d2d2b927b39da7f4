#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine::ui {
class Text;
}
namespace Managers {
class CoreManager;
class LevelManager;
}  // namespace Managers

namespace UI {

/// The debug panel's buttons: edit a level number in `debugLevelLabel` and jump to it, or reset the
/// saved data. Removes its object at start when the debug aids are off, so neither can run in a
/// shipped build.
class DebugPanelController : public engine::Component {
public:
    engine::Ref<engine::ui::Text> debugLevelLabel;

    void IncreaseDebugLevelField();
    void DecreaseDebugLevelField();
    /// Ends a running game as won, then sets the level to the label's number (loading that level).
    void GoDebugLevelField();
    /// Ends a running game as won, deletes every stored value and the session record's save file,
    /// sets the level to 0 and shows 0.
    void ResetGameData();

    void OnFirstFrame() override;

private:
    std::optional<int> LabelNumber() const;
    void ShowLevel(int level);
    void EndRunningGame();

    engine::Ref<Managers::CoreManager> _coreManager;
    engine::Ref<Managers::LevelManager> _levelManager;
};

}  // namespace UI
