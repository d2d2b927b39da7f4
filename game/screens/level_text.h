#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/core/text_controller.h"

namespace Managers {
class CoreManager;
}

namespace UI {

/// Shows the level number, counted from 1 on screen (the stored counter starts at 0), and follows
/// every level change. Without a CoreManager it shows nothing.
class LevelText : public Core::UI::TextController {
public:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void Show(int level);

    engine::Ref<Managers::CoreManager> _coreManager;
    engine::ScopedConnection _levelChanged;
};

}  // namespace UI
