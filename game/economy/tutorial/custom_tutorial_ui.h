#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/singleton.h"

namespace engine {
class SceneObject;
}

namespace Vortanix {

/// The tutorial's two messages on screen: the swipe hint, shown while the tutorial waits for the
/// player's first steer, and the survive message, shown for a moment when the tutorial ends. Both sit
/// on the tutorial screen and start hidden; when the survive message goes, the tutorial screen on the
/// same object (if any) hides too.
class CustomTutorialUI : public Helpers::Singleton<CustomTutorialUI> {
public:
    /// The swipe hint (a hand swiping left and right, and its caption).
    engine::Ref<engine::SceneObject> swirlTutorialUI;
    engine::Ref<engine::SceneObject> surviveMessage;
    /// [Unit: unscaled seconds, >= 0] How long the survive message stays.
    float surviveMessageDuration = 3;

    /// Shows or hides the swipe hint.
    void ActivateSwipeTutorial(bool activate);
    /// Shows the survive message and hides it `surviveMessageDuration` seconds of real time later, also
    /// while the game runs slowed or paused.
    void ActivateSurviveMessage();

    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    /// Both messages hidden: a level replaced in the middle of the tutorial starts it from the beginning.
    void HideAll();
    engine::Routine HideSurviveMessageLater();

    engine::RoutineHandle _hideSurvive;
    engine::ScopedConnection _levelLoaded;
};

}  // namespace Vortanix
