#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}
namespace engine::render {
class ParticleSystem;
}

namespace Vortanix::WaveLogic {

class WaveSpawner;

/// A celebration at the last kill of every wave (at that enemy's `root`) and on the player's car
/// when the game is won (the pivot then rides along with the car). The effect is the particle
/// systems under `pivot`, played from the start.
class WaveCompleteEffect : public engine::Component {
public:
    /// Carries the effect.
    engine::Ref<engine::SceneObject> pivot;

    void OnCreated() override;
    void OnFirstFrame() override;
    /// At the last killed enemy's root; nothing when the wave had no kill or that enemy is gone.
    void PlayWaveEffect();
    /// On the player's car; nothing without one.
    void PlayWinEffect();

private:
    void Play();

    engine::Ref<WaveSpawner> _waveSpawner;
    engine::ScopedConnection _completed, _won;
};

}  // namespace Vortanix::WaveLogic
