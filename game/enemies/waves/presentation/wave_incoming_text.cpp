/*
 * Builds the countdown prompt as one rich-text string and writes it to a text component. SetText
 * finds the target, Compose joins the three coloured segments, and ColorHex supplies their colour
 * tags.
 */
#include "game/enemies/waves/presentation/wave_incoming_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace Vortanix::WaveLogic {

std::string WaveIncomingText::ColorHex(engine::Color color) {
    // 0.5 becomes 127, or 7F. Without the clamp, 1.5 would give 382, which needs three digits and
    // would break the tag.
    auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f); };
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

std::string WaveIncomingText::Compose(int waveNumber, int seconds) const {
    return "<color=#" + ColorHex(color1) + ">" + part1 + " " + std::to_string(waveNumber) + " </color>" +
           "<color=#" + ColorHex(color2) + ">" + part2 + "</color>" + "<color=#" + ColorHex(color3) + ">" +
           std::to_string(seconds) + " " + part3 + " </color>";
}

void WaveIncomingText::SetText(int waveNumber, int seconds) {
    // The component found is kept for later calls; if there is none, nothing is written and the
    // next call looks again.
    if (!text) text.Reset(GetComponent<engine::ui::Text>());
    if (text) text->SetText(Compose(waveNumber, seconds));
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::WaveIncomingText, "Vortanix.WaveLogic.WaveIncomingText") {
    using C = Vortanix::WaveLogic::WaveIncomingText;
    t.Field("color1", &C::color1).Field("color2", &C::color2).Field("color3", &C::color3);
    t.Field("part1", &C::part1).Field("part2", &C::part2).Field("part3", &C::part3).Field("text", &C::text);
}
