#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

namespace Core::UI {

/// Keeps play-only interface (a level's wave counter) off the start and end screens: `parts` show
/// while a game runs and hide when none does; `closeOnEnd` (shown by their own owners, like the
/// countdown prompt) are only closed when a game ends.
class GameplayOnlyParts : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> parts;
    std::vector<engine::Ref<engine::SceneObject>> closeOnEnd;

    void OnCreated() override;
    void OnFirstFrame() override;

private:
    void Show(bool show);

    engine::ScopedConnection _started, _ended;
};

}  // namespace Core::UI
