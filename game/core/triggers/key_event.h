#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"

namespace Helpers {

/// Fires `keyPress` once for a key chord: when every key of `keys` is held or was let go this frame,
/// and at least one of them was let go this frame (the chord's first release). An empty list never
/// fires. Keys are SDL key names ("K", "Space", "Left Shift"...).
class KeyEvent : public engine::Component {
public:
    engine::SceneEvent<> keyPress;
    std::vector<std::string> keys;

    void OnFrame() override;
};

}  // namespace Helpers
