#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/screens/ui_element.h"

namespace engine::ui {
class CanvasGroup;
}

namespace UI {

/// The tutorial screen: shown when a game starts on a level whose data asks for a tutorial, hidden on
/// a win and when a level is loaded again. Its `hint` (a canvas group) is shown in full for
/// `hintDuration` seconds and then fades out over `fadeDuration`, on unscaled time, which hides the
/// screen.
class TutorialUIController : public UIElement {
public:
    engine::Ref<engine::ui::CanvasGroup> hint;
    /// [Unit: unscaled seconds] How long the hint stays before it fades; negative: it never fades.
    float hintDuration = 4;
    /// [Unit: unscaled seconds]
    float fadeDuration = 0.6f;

    void Initialize() override;
    void SetActive(bool activate) override;
    void OnDestroyed() override;

private:
    void ShowIfTheLevelHasATutorial();

    engine::tween::Tween _fade;
    engine::ScopedConnection _gameStarted, _gameWin, _levelLoaded;
};

}  // namespace UI
