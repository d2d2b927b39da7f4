#pragma once
#include "engine/core/component.h"

namespace engine::ui {

/// Fades and gates a whole UI subtree: `alpha` multiplies the alpha of every graphic below it
/// (groups nest by multiplying); with `blocksRaycasts` off nothing below it catches touches.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
};

}  // namespace engine::ui
