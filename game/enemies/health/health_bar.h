#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/pool/ipoolable.h"

namespace engine::tween {
class TweenManager;
}

namespace engine::ui {
class Graphic;
class Image;
}  // namespace engine::ui

namespace Vortanix {

class HealthController;

/// A world-space bar over a unit: the foreground fill follows health quickly, the background fill
/// catches up after a delay so the health just lost shows as a trail. With `onlyShowOnDamage` the bar
/// fades in on each change and out again once `showTime` has passed, unless health is at or below
/// `dontHideUnderHealth`. Placed on (or under) the object that carries the HealthController. A unit
/// handed out again by the object pool gets a bar that starts afresh, as at creation. Once faded out,
/// the bar switches its own canvas off, so a crowd's hidden bars cost the UI nothing; showing switches
/// it on again.
class HealthBar : public engine::Component, public engine::pool::IPoolable {
public:
    engine::Ref<engine::ui::Image> foregroundBar;
    engine::Ref<engine::ui::Image> backgroundBar;
    float backgroundDelay = 5;   ///< seconds before the background starts to catch up
    bool punchOnDamage = false;
    float punchScale = 0.1f;     ///< scale punch strength on every axis
    float punchDuration = 0.1f;  ///< seconds
    float tweenSpeed = 1;        ///< fill units per second, both fills
    bool onlyShowOnDamage = true;
    float dontHideUnderHealth = 0.8f;  ///< ratio at or below which the bar is never hidden
    float showTime = 1;                ///< seconds the bar stays after the last change
    float fadeDuration = 0.2f;         ///< seconds

    /// Animates the foreground toward `ratio` and (re)arms the background countdown. Also callable
    /// from scene-wired events (the controller's serialized onHealthChanged) so regeneration shows.
    void HandleHealthChanged(float ratio);
    /// Punches the bar's scale when `punchOnDamage`.
    void HandleDamage();
    /// Fades every graphic of the bar in or out; showing also snaps both fills to the current ratio.
    void Show(bool show);
    bool IsShowing() const { return _isShowing; }

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    void Bind();
    void CatchUpBackground();
    /// Switches the canvas on this object on or off (nothing without one).
    void SetCanvasOn(bool on);
    /// Switches the canvas off when the bar is hidden and every graphic of it has faded out.
    void SwitchOffWhenFaded();
    engine::tween::TweenManager& Tweens() const;

    engine::Ref<HealthController> _healthController;
    std::vector<engine::Ref<engine::ui::Graphic>> _uiElements;
    float _lastDamageTime = 0;
    bool _isShowing = true;
    float _backgroundTimer = 0;
    engine::ScopedConnection _healthChanged;
    engine::ScopedConnection _damaged;
    // Where the two bars sit among the images under the bar, to find them again after the pool has
    // renewed every handle of the copy.
    int _foregroundIndex = -1;
    int _backgroundIndex = -1;
    bool _rebindOnSpawn = false;
};

}  // namespace Vortanix
