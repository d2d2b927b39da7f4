#pragma once

#include "engine/core/ref.h"
#include "game/core/singleton.h"

namespace engine::ui {
class Canvas;
}

namespace UI {

class MoneyText;

/// Owns the screens: on its first frame it initialises every screen element on its direct children,
/// in child order (inactive children included), so each starts hidden and listening.
class UIManager : public Helpers::Singleton<UIManager> {
public:
    engine::Ref<engine::ui::Canvas> mainCanvas;
    /// The money text most recently enabled.
    engine::Ref<MoneyText> activeMoneyText;

    void OnFirstFrame() override;
};

}  // namespace UI
