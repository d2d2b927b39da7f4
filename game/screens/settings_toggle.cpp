#include "game/screens/settings_toggle.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/services/player_preferences.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/player_settings.h"

namespace UI {

void SettingsToggle::OnCreated() {
    _valid = Vortanix::PlayerSettings::Find(preference) != nullptr;
    if (!_valid)
        engine::Log::Error("SettingsToggle on " + Owner().Name() + ": \"" + preference + "\" is no player preference");
}

bool SettingsToggle::IsOn() const {
    const auto* p = Vortanix::PlayerSettings::Find(preference);
    return p && GetWorld().Service<engine::services::PlayerPreferences>().*(p->flag);
}

void SettingsToggle::Toggle() {
    const auto* p = Vortanix::PlayerSettings::Find(preference);
    if (!p) return;
    auto& preferences = GetWorld().Service<engine::services::PlayerPreferences>();
    preferences.*(p->flag) = !(preferences.*(p->flag));
    preferences.Changed.Raise();
}

void SettingsToggle::OnEnabled() {
    if (auto* button = GetComponent<engine::ui::Button>()) _click = button->Click.Connect([this] { Toggle(); });
    _changed = GetWorld().Service<engine::services::PlayerPreferences>().Changed.Connect([this] { Show(true); });
    Show(false);  // a value changed while the panel was closed shows at once
}

void SettingsToggle::OnDisabled() {
    _click.Disconnect();
    _changed.Disconnect();
    _slide.Kill(true);
}

void SettingsToggle::Show(bool animate) {
    if (!_valid) return;
    const bool on = IsOn();
    if (track) track->color = on ? onColor : offColor;
    if (stateText) {
        stateText->SetText(on ? "ON" : "OFF");
        stateText->color = on ? onTextColor : offTextColor;
    }
    if (stateLabel) stateLabel->anchoredPosition.x = on ? labelX : -labelX;
    if (!knob) return;
    const engine::Vec2 end{on ? knobX : -knobX, knob->anchoredPosition.y};
    _slide.Kill();
    if (!animate || slideDuration <= 0) {
        knob->anchoredPosition = end;
        return;
    }
    engine::ui::RectTransform* k = knob.Get();
    _slide = GetWorld()
                 .Service<engine::tween::TweenManager>()
                 .To<engine::Vec2>([k] { return k->anchoredPosition; }, [k](engine::Vec2 v) { k->anchoredPosition = v; },
                                   end, slideDuration)
                 .SetEase(engine::tween::Ease::OutQuad)
                 .SetUnscaled()
                 .SetTarget(*k);
}

}  // namespace UI

ENGINE_TYPE(UI::SettingsToggle, "UI.SettingsToggle") {
    using C = UI::SettingsToggle;
    t.Field("preference", &C::preference).Field("track", &C::track).Field("knob", &C::knob);
    t.Field("stateLabel", &C::stateLabel).Field("stateText", &C::stateText);
    t.Field("onColor", &C::onColor).Field("offColor", &C::offColor);
    t.Field("onTextColor", &C::onTextColor).Field("offTextColor", &C::offTextColor);
    t.Field("knobX", &C::knobX).Field("labelX", &C::labelX).Field("slideDuration", &C::slideDuration);
    t.Operation("Toggle", &C::Toggle);
}
