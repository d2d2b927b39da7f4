#pragma once
// Tweens of UI graphics on the world's TweenManager. Each has the component as its target, so it ends
// silently when the component goes, and TweenManager::Kill / Complete with the component reach it.
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine::ui {

class CanvasGroup;
class Graphic;
class Image;

/// Fill amount of an image to `end` (clamped to 0..1) over `duration` seconds (units per second
/// when the tween is made speed-based).
tween::Tween DoFillAmount(Image& image, float end, float duration);
/// Alpha of a graphic's colour to `end` over `duration` seconds.
tween::Tween DoFade(Graphic& graphic, float end, float duration);
/// Alpha of a canvas group (everything under it) to `end` over `duration` seconds.
tween::Tween DoFade(CanvasGroup& group, float end, float duration);
/// Colour of a graphic (alpha included) to `end` over `duration` seconds.
tween::Tween DoColor(Graphic& graphic, Color end, float duration);

}  // namespace engine::ui
