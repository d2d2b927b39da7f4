#include "game/enemies/waves/presentation/wave_progress_ui.h"

#include <fmt/format.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/text_controller.h"
#include "game/enemies/waves/wave_spawner.h"

namespace Vortanix::WaveLogic {

void WaveProgressUI::OnCreated() {
    WaveSpawner* spawner = WaveSpawner::Instance();
    if (!spawner) return;
    _waveSpawner.Reset(spawner);
    _completed = spawner->WaveCompleted.Connect([this] { UpdateProgress(); });
    _killed = spawner->EnemyKilled.Connect([this] { UpdateProgress(); });
    _started = spawner->WaveStarted.Connect([this](int) { UpdateProgress(); });
    UpdateProgress();
}

void WaveProgressUI::UpdateProgress() {
    if (!_waveSpawner) return;
    const int n = _waveSpawner->WaveIndex() + 1;
    if (progressText) progressText->SetText(fmt::format("{}/{}", n, _waveSpawner->TotalWaveCount()));
    if (waveNameText) waveNameText->UpdateText(std::to_string(n));
    const int total = _waveSpawner->ActiveWaveTotalEnemyCount();
    if (total == 0 || !fillImage) return;
    GetWorld().Service<engine::tween::TweenManager>().Kill(*fillImage);
    const float share = static_cast<float>(_waveSpawner->WaveDeadCount()) / static_cast<float>(total);
    // Linear, so the bar really moves at fillSpeed units per second.
    engine::ui::DoFillAmount(*fillImage, share, fillSpeed).SetSpeedBased().SetEase(engine::tween::Ease::Linear).SetUnscaled();
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::WaveProgressUI, "Vortanix.WaveLogic.WaveProgressUI") {
    using C = Vortanix::WaveLogic::WaveProgressUI;
    t.Field("fillImage", &C::fillImage).Field("progressText", &C::progressText);
    t.Field("waveNameText", &C::waveNameText).Field("fillSpeed", &C::fillSpeed);
    t.Operation("UpdateProgress", &C::UpdateProgress);
}
