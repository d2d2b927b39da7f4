#include "game/screens/settings_panel.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "game/screens/custom_ui.h"

namespace UI {

void SettingsPanel::OnFirstFrame() {
    if (auto* pause = GetComponent<CustomUI>()) _resumed = pause->OnGameResumed.Connect([this] { Close(); });
}

void SettingsPanel::Open() {
    if (_open || !panel) return;
    _open = true;
    if (pauseCard) pauseCard->SetActive(false);
    panel->SetActive(true);
    engine::Transform& t = panel->GetTransform();
    _pop.Kill();
    if (popDuration <= 0) return;
    t.SetLocalScale(engine::Vec3(0.9f));
    _pop = engine::tween::DoScale(t, 1.f, popDuration).SetEase(engine::tween::Ease::OutBack).SetUnscaled();
}

void SettingsPanel::Close() {
    if (!_open) return;
    _open = false;
    _pop.Kill(true);
    if (panel) panel->SetActive(false);
    if (pauseCard) pauseCard->SetActive(true);
}

}  // namespace UI

ENGINE_TYPE(UI::SettingsPanel, "UI.SettingsPanel") {
    using C = UI::SettingsPanel;
    t.Field("panel", &C::panel).Field("pauseCard", &C::pauseCard).Field("popDuration", &C::popDuration);
    t.Operation("Open", &C::Open).Operation("Close", &C::Close);
}
