#include "game/screens/looping_motion.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/rect_transform.h"

namespace UI {

void LoopingMotion::OnCreated() {
    _restScale = GetTransform().LocalScale();
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) _restPosition = rect->anchoredPosition;
}

void LoopingMotion::OnEnabled() {
    if (period <= 0) return;
    using engine::tween::Ease;
    using engine::tween::LoopType;
    GetTransform().SetLocalScale(_restScale);
    _scaleTween = engine::tween::DoScale(GetTransform(), _restScale * scale, period)
                      .SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();
    auto* rect = GetComponent<engine::ui::RectTransform>();
    if (!rect || offset == engine::Vec2(0)) return;
    rect->anchoredPosition = _restPosition;
    engine::Ref<engine::ui::RectTransform> target(rect);
    _moveTween = GetWorld()
                     .Service<engine::tween::TweenManager>()
                     .To<engine::Vec2>([target] { return target ? target->anchoredPosition : engine::Vec2(0); },
                                       [target](engine::Vec2 v) {
                                           if (target) target->anchoredPosition = v;
                                       },
                                       _restPosition + offset, period)
                     .SetTarget(*rect)
                     .SetEase(Ease::InOutSine)
                     .SetLoops(-1, LoopType::Yoyo)
                     .SetUnscaled();
}

void LoopingMotion::OnDisabled() {
    _scaleTween.Kill();
    _moveTween.Kill();
}

}  // namespace UI

ENGINE_TYPE(UI::LoopingMotion, "UI.LoopingMotion") {
    using C = UI::LoopingMotion;
    t.Field("scale", &C::scale).Field("offset", &C::offset).Field("period", &C::period);
}
