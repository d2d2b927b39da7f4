#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/feedback/feedback_effect.h"
#include "engine/tween/tween.h"

namespace engine::feedback {

/// A designer's sequence of feedback effects (see FeedbackEffect), played together by Play(); each
/// waits its own `delay`. An effect of a kind that does not exist is reported once, at creation, with
/// the object's name, and skipped. Screen-wide effects run in the world's FeedbackDirector.
class FeedbackPlayer : public Component {
public:
    std::vector<FeedbackEffect> effects;
    /// Unscaled seconds after a play during which further plays are ignored, for events that come
    /// in bursts (money counted up frame by frame) [Limits: >= 0]; 0 plays every time.
    float minInterval = 0;

    /// Plays every effect in list order.
    void Play();

    void OnCreated() override;

private:
    void Start(std::size_t index);
    void PunchScale(std::size_t index);

    std::vector<EffectKind> _kinds;
    double _lastPlay = -1e9;
    /// The running punch of each effect, so a punch asked for during the last one starts from the
    /// resting scale instead of the punched one (repeated punches would otherwise let the scale creep).
    std::vector<tween::Tween> _punches;
};

}  // namespace engine::feedback
