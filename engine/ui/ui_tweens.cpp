/*
 * Builds tweens that drive one property of a UI component through a getter and a setter, both
 * holding a raw pointer to it. The component is set as the target before the tween is returned,
 * and that link keeps the pointer from being used once the component is gone.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/world.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine::ui {

namespace {
tween::TweenManager& Tweens(Component& c) { return c.GetWorld().Service<tween::TweenManager>(); }
}  // namespace

tween::Tween DoFillAmount(Image& image, float end, float duration) {
    Image* p = &image;
    // The end is clamped up front, so a call with 1.4 tweens to 1 over the whole duration.
    auto t = Tweens(image).To<float>([p] { return p->fillAmount; }, [p](float v) { p->SetFillAmount(v); },
                                     math::Clamp01(end), duration);
    t.SetTarget(image);
    return t;
}

tween::Tween DoFade(Graphic& graphic, float end, float duration) {
    Graphic* p = &graphic;
    auto t = Tweens(graphic).To<float>([p] { return p->color.a; }, [p](float v) { p->color.a = v; }, end, duration);
    t.SetTarget(graphic);
    return t;
}

tween::Tween DoFade(CanvasGroup& group, float end, float duration) {
    CanvasGroup* p = &group;
    auto t = Tweens(group).To<float>([p] { return p->alpha; }, [p](float v) { p->alpha = v; }, end, duration);
    t.SetTarget(group);
    return t;
}

tween::Tween DoColor(Graphic& graphic, Color end, float duration) {
    Graphic* p = &graphic;
    // Writes alpha as well, so a DoFade running on the same graphic competes with this for it.
    auto t = Tweens(graphic).To<Color>([p] { return p->color; }, [p](Color v) { p->color = v; }, end, duration);
    t.SetTarget(graphic);
    return t;
}

}  // namespace engine::ui
