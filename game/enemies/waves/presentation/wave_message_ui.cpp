/*
 * Drives the countdown prompt and the wave-complete banner from the spawner's three events. The
 * first countdown tick opens the prompt, later ticks punch it, and the wave's start shrinks and
 * hides it. Completion of a wave grows the banner and shrinks it again after a delay. The tweens
 * run on unscaled time, so slowed or paused game time does not hold them up.
 */
#include "game/enemies/waves/presentation/wave_message_ui.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/shortcuts.h"
#include "game/enemies/waves/presentation/wave_incoming_text.h"
#include "game/enemies/waves/wave_spawner.h"

namespace Vortanix::WaveLogic {

void WaveMessageUI::OnCreated() {
    WaveSpawner* spawner = WaveSpawner::Instance();
    if (!spawner) return;
    _waveSpawner.Reset(spawner);
    _countDown = spawner->WaveCountDown.Connect([this](int count) { OnCountDown(count); });
    _started = spawner->WaveStarted.Connect([this](int) { OnWaveStarted(); });
    _completed = spawner->WaveCompleted.Connect([this] { OnWaveCompleted(); });
    if (wavePromptParent) {
        // The authored scale is taken before any tween touches it, as it is the size the prompt
        // opens to.
        _promptScale = wavePromptParent->GetTransform().LocalScale();
        wavePromptParent->SetActive(false);
    }
}

void WaveMessageUI::OnCountDown(int count) {
    // The index counts from zero, so index 2 is shown as wave 3.
    if (waveText && _waveSpawner) waveText->SetText(_waveSpawner->WaveIndex() + 1, count);
    if (!wavePromptParent) return;
    engine::Transform& prompt = wavePromptParent->GetTransform();
    if (wavePromptParent->ActiveSelf()) {
        // Ends a tween still in progress, so the punch starts from the full size and repeated
        // punches do not build on each other.
        engine::tween::DoComplete(prompt);
        engine::tween::DoPunchScale(prompt, engine::Vec3(wavePromptPunchScale), wavePromptPunchDuration, 10, 1)
            .SetUnscaled();
        return;
    }
    wavePromptParent->SetActive(true);
    // Starts from nothing, whatever scale the last closing left behind.
    prompt.SetLocalScale(engine::Vec3(0));
    engine::tween::DoScale(prompt, _promptScale, wavePromptAnimationDuration).SetUnscaled();
}

void WaveMessageUI::OnWaveStarted() {
    if (!wavePromptParent) return;
    // The callback holds its own reference and tests it, since the object may be gone when the
    // delayed tween ends.
    engine::Ref<engine::SceneObject> prompt = wavePromptParent;
    engine::tween::DoScale(prompt->GetTransform(), 0.f, wavePromptAnimationDuration)
        .SetDelay(wavePromptCloseDelay)
        .SetUnscaled()
        .OnComplete([prompt] {
            if (!prompt) return;
            prompt->SetActive(false);
            prompt->GetTransform().SetLocalScale(engine::Vec3(1));
        });
}

void WaveMessageUI::OnWaveCompleted() {
    if (!waveCompleteObject) return;
    engine::Ref<engine::SceneObject> banner = waveCompleteObject;
    engine::Transform& t = banner->GetTransform();
    // Tweens left from the previous completion would otherwise shrink and hide the banner while it
    // is being shown again.
    engine::tween::DoKill(t);
    banner->SetActive(true);
    t.SetLocalScale(engine::Vec3(0));
    engine::tween::DoScale(t, 1.f, waveCompleteScaleUpDuration).SetUnscaled();
    // The delay runs from now, not from the end of the growth: with 0.5 to scale up and a duration
    // of 2, the banner stays at full size for 1.5.
    engine::tween::DoScale(t, 0.f, waveCompleteScaleUpDuration)
        .SetDelay(waveCompleteDuration)
        .SetUnscaled()
        .OnComplete([banner] {
            if (banner) banner->SetActive(false);
        });
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::WaveMessageUI, "Vortanix.WaveLogic.WaveMessageUI") {
    using C = Vortanix::WaveLogic::WaveMessageUI;
    t.Field("waveCompleteObject", &C::waveCompleteObject).Field("waveCompleteScaleUpDuration", &C::waveCompleteScaleUpDuration);
    t.Field("waveCompleteDuration", &C::waveCompleteDuration).Field("wavePromptParent", &C::wavePromptParent);
    t.Field("wavePromptAnimationDuration", &C::wavePromptAnimationDuration);
    t.Field("wavePromptPunchScale", &C::wavePromptPunchScale).Field("wavePromptPunchDuration", &C::wavePromptPunchDuration);
    t.Field("wavePromptCloseDelay", &C::wavePromptCloseDelay).Field("waveText", &C::waveText);
}
