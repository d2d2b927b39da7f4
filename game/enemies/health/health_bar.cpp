#include "game/enemies/health/health_bar.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/vortanix_utils.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix {

namespace {
int IndexOf(const std::vector<engine::ui::Image*>& images, const engine::ui::Image* image) {
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i] == image) return static_cast<int>(i);
    return -1;
}
engine::ui::Image* At(const std::vector<engine::ui::Image*>& images, int index) {
    return index >= 0 && index < static_cast<int>(images.size()) ? images[index] : nullptr;
}
}  // namespace

engine::tween::TweenManager& HealthBar::Tweens() const { return GetWorld().Service<engine::tween::TweenManager>(); }

void HealthBar::OnCreated() {
    const auto images = Owner().GetComponentsInChildren<engine::ui::Image>(true);
    _foregroundIndex = IndexOf(images, foregroundBar.Get());
    _backgroundIndex = IndexOf(images, backgroundBar.Get());
    Bind();
}

void HealthBar::OnDespawned() {
    // Settle a running punch now: once the pool renews the handles it would stop where it stands.
    Tweens().Complete(Owner());
    _healthChanged.Disconnect();
    _damaged.Disconnect();
    _rebindOnSpawn = true;
}

void HealthBar::OnSpawned() {
    if (!_rebindOnSpawn) return;  // the first hand-out follows OnCreated, which bound already
    _rebindOnSpawn = false;
    const auto images = Owner().GetComponentsInChildren<engine::ui::Image>(true);
    if (_foregroundIndex >= 0) foregroundBar = At(images, _foregroundIndex);
    if (_backgroundIndex >= 0) backgroundBar = At(images, _backgroundIndex);
    // The bar may have been faded out when its unit went back. It starts shown, as a new one does, so
    // its graphics must be seen too: a hit before its first frame does not fade a shown bar in again.
    auto& tweens = Tweens();
    for (engine::ui::Graphic* g : Owner().GetComponentsInChildren<engine::ui::Graphic>(true)) {
        tweens.Kill(*g);
        g->SetAlpha(1);
    }
    Bind();
}

void HealthBar::Bind() {
    _uiElements.clear();
    _isShowing = true;
    SetCanvasOn(true);
    _backgroundTimer = 0;
    for (engine::ui::Graphic* g : Owner().GetComponentsInChildren<engine::ui::Graphic>(true)) _uiElements.emplace_back(g);
    _healthController = Utils::FindComponentSelfOrParent<HealthController>(&Owner());
    if (!_healthController) {
        engine::Log::Error("No health controller found");
        return;
    }
    _healthChanged = _healthController->OnHealthChanged.Connect([this](float ratio) { HandleHealthChanged(ratio); });
    _damaged = _healthController->OnDamage.Connect([this] { HandleDamage(); });
    for (engine::ui::Image* bar : {foregroundBar.Get(), backgroundBar.Get()}) {
        if (!bar) continue;
        // Both bars are fill images by nature; a scene file cannot name an image's kind (its "type"
        // key names the component), so the bar makes them filled itself.
        bar->type = engine::ui::ImageType::Filled;
        bar->SetFillAmount(1);
    }
    HandleHealthChanged(_healthController->HealthRatio());
    // Counts as "long ago", so a bar at full health hides on its first frame.
    _lastDamageTime = -showTime;
}

void HealthBar::HandleHealthChanged(float ratio) {
    if (!_healthController) return;
    if (foregroundBar) {
        Tweens().Complete(*foregroundBar);
        engine::ui::DoFillAmount(*foregroundBar, ratio, tweenSpeed).SetSpeedBased();
    }
    // A countdown already running keeps its end time: a burst of hits shows one trail.
    if (_backgroundTimer == 0) _backgroundTimer = backgroundDelay;
    _lastDamageTime = GetWorld().GetTime().GameTime();
    if (onlyShowOnDamage) Show(true);
}

void HealthBar::HandleDamage() {
    if (!_healthController || !punchOnDamage) return;
    auto& tweens = Tweens();
    tweens.Complete(Owner());
    engine::tween::DoPunchScale(GetTransform(), engine::Vec3(punchScale), punchDuration, 10, 1);
}

void HealthBar::OnFrame() {
    // A hidden bar with no trail to catch up has nothing to do: the common case in a crowd, and it asks
    // nothing of the controller.
    if (!_isShowing && _backgroundTimer <= 0) return;
    if (!_healthController) return;
    const engine::Time& time = GetWorld().GetTime();
    if (onlyShowOnDamage && _isShowing && _healthController->HealthRatio() > dontHideUnderHealth &&
        time.GameTime() - _lastDamageTime > showTime)
        Show(false);
    if (_backgroundTimer > 0) {
        _backgroundTimer -= time.DeltaTime();
        if (_backgroundTimer <= 0) {
            _backgroundTimer = 0;
            CatchUpBackground();
        }
    }
}

void HealthBar::CatchUpBackground() {
    if (!backgroundBar) return;
    Tweens().Complete(*backgroundBar);
    engine::ui::DoFillAmount(*backgroundBar, _healthController->HealthRatio(), tweenSpeed).SetSpeedBased();
}

void HealthBar::Show(bool show) {
    if (!_healthController) return;
    // Showing a bar that is already shown would stop its fill animations and snap both fills to the
    // health now, so the background trail of the health just lost would never be seen.
    if (show && _isShowing) return;
    if (show) SetCanvasOn(true);
    auto& tweens = Tweens();
    for (auto& ref : _uiElements) {
        engine::ui::Graphic* g = ref.Get();
        if (!g) continue;
        tweens.Kill(*g);
        auto fade = engine::ui::DoFade(*g, show ? 1.f : 0.f, fadeDuration);
        if (!show)
            fade.OnComplete([self = engine::Ref<HealthBar>(this)] {
                if (HealthBar* bar = self.Get()) bar->SwitchOffWhenFaded();
            });
    }
    if (show) {
        // The fills may have been stopped above; a bar that appears shows the health as it is now.
        float ratio = _healthController->HealthRatio();
        if (foregroundBar) foregroundBar->SetFillAmount(ratio);
        if (backgroundBar) backgroundBar->SetFillAmount(ratio);
    }
    _isShowing = show;
}

void HealthBar::SetCanvasOn(bool on) {
    if (auto* canvas = GetComponent<engine::ui::Canvas>()) canvas->SetEnabled(on);
}

void HealthBar::SwitchOffWhenFaded() {
    if (_isShowing) return;
    for (auto& ref : _uiElements)
        if (engine::ui::Graphic* g = ref.Get(); g && g->Alpha() > 0) return;
    SetCanvasOn(false);
}

void HealthBar::OnDestroyed() {
    _healthChanged.Disconnect();
    _damaged.Disconnect();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::HealthBar, "Vortanix.HealthBar") {
    using B = Vortanix::HealthBar;
    t.Field("foregroundBar", &B::foregroundBar).Field("backgroundBar", &B::backgroundBar);
    t.Field("backgroundDelay", &B::backgroundDelay).Field("punchOnDamage", &B::punchOnDamage);
    t.Field("punchScale", &B::punchScale).Field("punchDuration", &B::punchDuration);
    t.Field("tweenSpeed", &B::tweenSpeed).Field("onlyShowOnDamage", &B::onlyShowOnDamage);
    t.Field("dontHideUnderHealth", &B::dontHideUnderHealth).Field("showTime", &B::showTime);
    t.Field("fadeDuration", &B::fadeDuration);
    t.Operation("HandleHealthChanged", &B::HandleHealthChanged);
}
