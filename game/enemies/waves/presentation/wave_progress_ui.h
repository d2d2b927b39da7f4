#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace Core::UI {
class TextController;
}

namespace Vortanix::WaveLogic {

class WaveSpawner;

/// The wave counter ("3/6"), an optional wave name, and a bar filling with the kills of the current
/// wave. Redrawn at each kill, wave start and wave end; the stored index moves only after the pause
/// that follows a wave, so the counter shows the finished wave until the next one starts.
class WaveProgressUI : public engine::Component {
public:
    /// An image with a fill amount.
    engine::Ref<engine::ui::Image> fillImage;
    engine::Ref<engine::ui::Text> progressText;
    /// [opt] Given the one-based wave number.
    engine::Ref<Core::UI::TextController> waveNameText;
    /// Fill units per second.
    float fillSpeed = 10;

    void OnCreated() override;
    /// Redraws the counter and sends the bar toward the wave's kill share.
    void UpdateProgress();

private:
    engine::Ref<WaveSpawner> _waveSpawner;
    engine::ScopedConnection _completed, _killed, _started;
};

}  // namespace Vortanix::WaveLogic
