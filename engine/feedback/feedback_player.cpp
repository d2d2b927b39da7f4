#include "engine/feedback/feedback_player.h"

#include <fmt/format.h>

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/feedback/feedback_director.h"
#include "engine/services/haptics.h"
#include "engine/tween/shortcuts.h"

namespace engine::feedback {

void FeedbackPlayer::OnCreated() {
    _kinds.clear();
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const EffectKind kind = EffectKindNamed(effects[i].kind);
        if (kind == EffectKind::Unknown)
            Log::Error(fmt::format("FeedbackPlayer on '{}': effects[{}] has the unknown kind '{}'; it is skipped",
                                   Owner().Name(), i, effects[i].kind));
        _kinds.push_back(kind);
    }
    _punches.assign(effects.size(), tween::Tween());
}

void FeedbackPlayer::Play() {
    // Effects added in code after creation are classified here.
    if (_kinds.size() != effects.size()) OnCreated();
    const double now = GetWorld().GetTime().RealTime();
    if (now - _lastPlay < minInterval) return;
    _lastPlay = now;
    FeedbackDirector& director = GetWorld().Service<FeedbackDirector>();
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (_kinds[i] == EffectKind::Unknown) continue;
        Ref<FeedbackPlayer> self(this);
        director.After(effects[i].delay, [self, i] {
            if (FeedbackPlayer* p = self.Get(); p && i < p->effects.size()) p->Start(i);
        });
    }
}

void FeedbackPlayer::Start(std::size_t index) {
    const FeedbackEffect& e = effects[index];
    FeedbackDirector& director = GetWorld().Service<FeedbackDirector>();
    switch (_kinds[index]) {
        case EffectKind::CameraShake: director.Shake(e.amplitude, e.frequency, e.duration); break;
        case EffectKind::Flash: director.Flash(e.color, e.duration); break;
        case EffectKind::TimeFreeze: director.Freeze(e.timeScale, e.duration); break;
        case EffectKind::Haptic: GetWorld().Service<services::Haptics>().Play(e.preset); break;
        case EffectKind::ScalePunch: PunchScale(index); break;
        case EffectKind::Sound: GetWorld().Service<audio::AudioService>().Play(e.sound, e.volume, e.pitch); break;
        case EffectKind::Unknown: break;
    }
}

void FeedbackPlayer::PunchScale(std::size_t index) {
    const FeedbackEffect& e = effects[index];
    if (e.duration <= 0) return;
    SceneObject* target = e.target ? e.target.Get() : &Owner();
    tween::Tween& running = _punches[index];
    if (running.IsActive()) running.Complete(false);  // back to rest first
    running = tween::DoPunchScale(target->GetTransform(), e.punch, e.duration, e.vibrato).SetUnscaled();
}

}  // namespace engine::feedback

ENGINE_TYPE(engine::feedback::FeedbackPlayer, "FeedbackPlayer") {
    t.Field("effects", &engine::feedback::FeedbackPlayer::effects);
    t.Field("minInterval", &engine::feedback::FeedbackPlayer::minInterval).AtLeast(0);
    t.Operation("Play", &engine::feedback::FeedbackPlayer::Play);
}
