#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/core/singleton.h"

namespace engine::ui {
class Canvas;
}

namespace UI {

class MoneyText;

/// Owns the screens: on its first frame it initialises every screen element on its direct children,
/// in child order (inactive children included), so each starts hidden and listening. The --report
/// summary gets `screens`: the names of those shown at exit.
class UIManager : public Helpers::Singleton<UIManager> {
public:
    engine::Ref<engine::ui::Canvas> mainCanvas;
    /// The money text most recently enabled.
    engine::Ref<MoneyText> activeMoneyText;

    /// Names of the screens on the direct children that are shown now, in child order.
    std::vector<std::string> ShownScreens() const;

    void OnCreated() override;
    void OnFirstFrame() override;
};

}  // namespace UI
