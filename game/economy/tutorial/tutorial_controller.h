#pragma once
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/iaction.h"
#include "game/core/singleton.h"
#include "game/economy/garage/itutorial_state.h"

namespace Managers {
class CoreManager;
}

namespace Vortanix {

class Enemy;
namespace WaveLogic {
class CustomGrid2D;
class WaveSpawner;
}  // namespace WaveLogic

/// The first-play tutorial of the level it lives in. The first enemies of the first wave stand frozen
/// in the formation of `placementGrid` while the swipe hint shows and the steering is taken from the
/// player for `minimumSwirlTutorialTime`; the player's first move (1 unit from where the car stood)
/// lets them loose. Once the money carried pays for the next car level the arrow points at the garage,
/// and when the car carries a weapon the tutorial ends: the survive message shows and `TutorialDone`
/// is saved in the persistent record, so it runs once per installation. While it runs the garage
/// offers its tutorial cards.
class TutorialController : public Helpers::Singleton<TutorialController>,
                           public Core::Interfaces::IAction,
                           public ITutorialState {
public:
    /// [Unit: game seconds, >= 0] How long the swipe hint stays before the steering is given back.
    float minimumSwirlTutorialTime = 0.5f;
    /// Where the frozen enemies stand: enemy i on cell i.
    engine::Ref<WaveLogic::CustomGrid2D> placementGrid;

    engine::Event<> OnTutorialStarted;
    engine::Event<> TutorialEnded;

    /// True from the start of the tutorial to its end.
    bool IsTutorialActive() const override { return _isTutorialActive; }

    /// Deletes the whole persistent record (also its play count), so the tutorial runs again: an
    /// authoring and test aid.
    void ClearTutorialData();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    engine::Routine TutorialRoutine();
    /// Enemy i to cell i of the grid, out of dummy mode, standing still.
    void FreezeInFormation(const std::vector<engine::Ref<Enemy>>& enemies);
    /// Moving and animating again (the dead stay where they fell).
    void Release(const std::vector<engine::Ref<Enemy>>& enemies);
    /// The money carried pays for the next level, or there is no next level to pay for.
    static bool IsMoneyEnoughOrAtTop();
    static bool CarHasWeapon();

    bool _isTutorialActive = false;
    engine::Ref<WaveLogic::WaveSpawner> _waveSpawner;
    engine::Ref<Managers::CoreManager> _coreManager;
    /// A frozen enemy killed before the release walks at full speed in its next life from the pool.
    std::vector<engine::ScopedConnection> _frozenKilled;
};

}  // namespace Vortanix
