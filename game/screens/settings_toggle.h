#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace UI {

/// One on/off switch of the settings panel: its object's Button flips the player preference stored
/// under `preference` ("sound_on", "music_on", "haptics_on" or "reduced_motion") in the world's
/// PlayerPreferences and raises Changed, so the systems that read it follow at once. While enabled it
/// shows the value in force: the track's colour, the knob at its side, and "ON" or "OFF". Taps and the
/// knob's slide run on unscaled time, so it works while the game is paused.
class SettingsToggle : public engine::Component {
public:
    /// The store key of the preference; a key of no preference is an error line at creation.
    std::string preference;
    engine::Ref<engine::ui::Image> track;
    engine::Ref<engine::ui::RectTransform> knob;
    engine::Ref<engine::ui::RectTransform> stateLabel;
    engine::Ref<engine::ui::Text> stateText;
    engine::Color onColor{0.24f, 0.86f, 0.52f, 1};
    engine::Color offColor{0.35f, 0.38f, 0.45f, 1};
    engine::Color onTextColor{0.04f, 0.06f, 0.1f, 1};
    engine::Color offTextColor{1, 1, 1, 1};
    /// Where the knob and the state label sit when on (canvas units from the track's centre); off mirrors.
    float knobX = 70;
    float labelX = -45;
    /// [Unit: unscaled seconds, >= 0] the knob's slide; 0 moves it at once.
    float slideDuration = 0.12f;

    /// The preference's value in force (false when `preference` names none).
    bool IsOn() const;
    /// Flips the preference and raises Changed.
    void Toggle();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Show(bool animate);

    bool _valid = false;
    engine::tween::Tween _slide;
    engine::ScopedConnection _click, _changed;
};

}  // namespace UI
