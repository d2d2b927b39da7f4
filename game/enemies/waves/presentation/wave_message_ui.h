#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

namespace Vortanix::WaveLogic {

class WaveIncomingText;
class WaveSpawner;

/// The countdown prompt and the wave-complete banner. The prompt pops up at the first countdown tick
/// with the coming wave's one-based number and the seconds left, punches on every later tick and
/// closes `wavePromptCloseDelay` after the wave starts; the banner grows, stays and shrinks after
/// every wave. Without a wave spawner at creation it does nothing at all. Animations run on unscaled
/// time, like every screen animation.
class WaveMessageUI : public engine::Component {
public:
    engine::Ref<engine::SceneObject> waveCompleteObject;
    /// Seconds of the banner's scale-in, and of its scale-out.
    float waveCompleteScaleUpDuration = 0.5f;
    /// Seconds before the banner starts to scale out.
    float waveCompleteDuration = 1;
    engine::Ref<engine::SceneObject> wavePromptParent;
    float wavePromptAnimationDuration = 0.5f;
    float wavePromptPunchScale = 0.1f;
    float wavePromptPunchDuration = 0.5f;
    float wavePromptCloseDelay = 0.5f;
    engine::Ref<WaveIncomingText> waveText;

    void OnCreated() override;

private:
    void OnCountDown(int count);
    void OnWaveStarted();
    void OnWaveCompleted();

    engine::Ref<WaveSpawner> _waveSpawner;
    engine::Vec3 _promptScale{1};
    engine::ScopedConnection _countDown, _started, _completed;
};

}  // namespace Vortanix::WaveLogic
