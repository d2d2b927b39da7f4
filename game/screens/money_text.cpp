#include "game/screens/money_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/game_manager.h"
#include "game/screens/ui_manager.h"

namespace UI {

namespace {

// Halves go to the even neighbour (1000.5 -> 1000, 999.5 -> 1000), in doubles so billions fit.
double RoundHalfToEven(double value) {
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5) return down + 1;
    if (rest < 0.5) return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// The quotient with one decimal cut off toward zero, so an amount is never shown larger than it is.
std::string Abbreviated(double num, double unit, const char* suffix) {
    const double tenths = std::trunc(num / (unit / 10));
    return fmt::format("{:.1f}{}", tenths / 10, suffix);
}

}  // namespace

std::string MoneyText::FormatNumber(double num) {
    if (num > 1'000'000'000.0) return Abbreviated(num, 1'000'000'000.0, "B");
    if (num > 1'000'000.0) return Abbreviated(num, 1'000'000.0, "M");
    if (num > 1000.0) return Abbreviated(num, 1000.0, "K");
    return fmt::format("{:.0f}", num);
}

std::string MoneyText::FormatWithPattern(double value, const std::string& pattern) {
    if (!std::isfinite(value)) return fmt::format("{}", value);
    if (pattern.size() >= 2 && (pattern[0] == 'F' || pattern[0] == 'f')) {
        const int decimals = std::atoi(pattern.c_str() + 1);
        return fmt::format("{:.{}f}", value, std::clamp(decimals, 0, 15));
    }
    // "0.#"-style: '0's after the point are decimals always written, '#'s decimals written when not 0.
    const std::size_t point = pattern.find('.');
    int required = 0, optional = 0;
    if (point != std::string::npos)
        for (char c : pattern.substr(point + 1)) {
            if (c == '0') ++required;
            if (c == '#') ++optional;
        }
    std::string text = fmt::format("{:.{}f}", value, required + optional);
    if (optional > 0) {
        std::size_t keep = text.find('.') + 1 + static_cast<std::size_t>(required);
        while (text.size() > keep && text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string MoneyText::ConvertMoneyToString(double money) const {
    if (!useKFormat) return FormatWithPattern(money, formatter);
    return FormatNumber(RoundHalfToEven(money));
}

void MoneyText::OnEnabled() {
    if (auto* ui = UIManager::Instance()) ui->activeMoneyText.Reset(this);
}

void MoneyText::OnFirstFrame() {
    _coreManager.Reset(Managers::CoreManager::Request());
    _gameManager.Reset(Core::Managers::GameManager::Request());
    _mainCamera.Reset(engine::render::Camera::Main(GetWorld()));
    auto* actions = Managers::ActionManager::Instance();
    if (actions && (type == Types::GameMoney || type == Types::TotalMoney))
        _gameMoneyChanged = actions->OnGameMoneyChanged.Connect([this](float v) { MoneyIsChanged(v); });
    if (actions && (type == Types::LevelMoney || type == Types::TotalMoney))
        _levelMoneyChanged = actions->OnLevelMoneyChanged.Connect([this](float v) { MoneyIsChanged(v); });
    if (type != Types::Custom) MoneyIsChanged(0);
}

double MoneyText::Amount() const {
    const double balance = _coreManager ? _coreManager->GameMoney() : 0.0;
    const double level = _gameManager ? _gameManager->LevelMoney() : 0.0;
    switch (type) {
        case Types::GameMoney: return balance;
        case Types::TotalMoney: return balance + level;
        case Types::LevelMoney: return level;
        case Types::Custom: break;
    }
    return 0;
}

void MoneyText::MoneyIsChanged(float) { UpdateText(ConvertMoneyToString(Amount())); }

void MoneyText::SetMoneyField(float money) { UpdateText(ConvertMoneyToString(money)); }

engine::Vec3 MoneyText::GetWorldPoint() const {
    engine::render::Camera* camera = _mainCamera ? _mainCamera.Get() : engine::render::Camera::Main(GetWorld());
    if (!camera) return engine::Vec3(0);
    engine::Vec2 screen{0};
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) screen = rect->ScreenPosition();
    return camera->ScreenToWorldPoint(engine::Vec3(screen, 20.f));
}

void MoneyText::OnDestroyed() {
    _gameMoneyChanged.Disconnect();
    _levelMoneyChanged.Disconnect();
}

}  // namespace UI

ENGINE_TYPE(UI::MoneyText, "UI.MoneyText") {
    using C = UI::MoneyText;
    t.Base<Core::UI::TextController>();
    t.Field("moneyType", &C::type);  // "type" names the component itself in scene files
    t.Field("useKFormat", &C::useKFormat).Field("formatter", &C::formatter);
    t.Operation("SetMoneyField", &C::SetMoneyField).Operation("MoneyIsChanged", &C::MoneyIsChanged);
}
