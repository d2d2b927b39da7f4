#pragma once
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/core/text_controller.h"

namespace Managers {
class CoreManager;
}
namespace Core::Managers {
class GameManager;
}
namespace engine::render {
class Camera;
}

namespace UI {

/// A money amount on screen: the balance, the level's money, both, or whatever its owner passes, with
/// large amounts optionally abbreviated with K, M or B. It follows the amount's change events.
class MoneyText : public Core::UI::TextController {
public:
    enum class Types { GameMoney = 0, TotalMoney = 1, LevelMoney = 2, Custom = 3 };

    Types type = Types::GameMoney;
    bool useKFormat = false;
    /// Numeric format used without useKFormat: "0.#"-style patterns ('0' a digit always written, '#' a
    /// decimal written only when it is not 0) or "F<n>" (n decimals).
    std::string formatter = "0.#";

    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    /// Shows `money` (the way a Custom text is fed).
    void SetMoneyField(float money);
    /// `money` as the text shows it (see useKFormat and formatter).
    std::string ConvertMoneyToString(double money) const;
    /// A whole amount with the K / M / B forms: above 1,000,000,000 "B", above 1,000,000 "M", above 1000
    /// "K", each with one decimal cut (not rounded) from the quotient (1999 -> "1.9K"); 1000 and below
    /// as the plain whole number.
    static std::string FormatNumber(double num);
    /// A number written with a "0.#"-style or "F<n>" format (see formatter).
    static std::string FormatWithPattern(double value, const std::string& pattern);
    /// Re-reads the amount of `type` and shows it (the value passed is not used).
    void MoneyIsChanged(float amount);
    /// The world point 20 units in front of the main camera at the text's screen position.
    engine::Vec3 GetWorldPoint() const;

private:
    double Amount() const;

    engine::Ref<Managers::CoreManager> _coreManager;
    engine::Ref<Core::Managers::GameManager> _gameManager;
    engine::Ref<engine::render::Camera> _mainCamera;
    engine::ScopedConnection _gameMoneyChanged, _levelMoneyChanged;
};

}  // namespace UI
