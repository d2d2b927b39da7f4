#pragma once
#include "engine/core/component.h"

namespace engine::input {

/// The central touch component: while it is active and enabled, InputSystem raises finger events;
/// disabling it stops them (the game gates input this way).
class TouchInput : public Component {
public:
    /// The first active, enabled TouchInput in the loaded scenes, or null.
    static TouchInput* Find(World& world);

    void OnCreated() override;
    void OnDestroyed() override;

private:
    bool _registered = false;
};

}  // namespace engine::input
