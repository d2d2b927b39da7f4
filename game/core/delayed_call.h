#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"

namespace Helpers {

/// Invokes `call` once, `delay` seconds of game time after it first became active.
class DelayedCall : public engine::Component {
public:
    engine::SceneEvent<> call;
    float delay = 2;

    void OnFirstFrame() override;

private:
    engine::Routine Run();
};

}  // namespace Helpers
