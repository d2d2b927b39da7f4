#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine::ui {
class Text;
}

namespace Vortanix::WaveLogic {

/// Composes the countdown prompt's text in three coloured segments:
/// "<color=#..>Wave 3 </color><color=#..>Coming In</color><color=#..>4 Seconds </color>".
/// Any space wanted between the middle words and the seconds belongs in `part2`.
class WaveIncomingText : public engine::Component {
public:
    engine::Color color1{0, 1, 0, 1};
    engine::Color color2{1, 0, 1, 1};
    engine::Color color3{0, 0, 1, 1};
    std::string part1 = "Wave";
    std::string part2 = "Coming In";
    std::string part3 = "Seconds";
    /// The text written; the one on this object when left empty.
    engine::Ref<engine::ui::Text> text;

    void SetText(int waveNumber, int seconds);

    /// "RRGGBBAA": each channel x 255, truncated, as two upper-case hexadecimal digits.
    static std::string ColorHex(engine::Color color);
    /// The composed text for these values.
    std::string Compose(int waveNumber, int seconds) const;
};

}  // namespace Vortanix::WaveLogic
