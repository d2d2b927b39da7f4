#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/input_system.h"

namespace Helpers {

/// Base of the touch tools: reacts to every finger down while the remote flag "touchToolsEnabled"
/// (default true) allows it; removes itself when the flag is off.
class Touch : public engine::Component {
public:
    enum class ScreenAreas { All = 0, Right = 1, Left = 2 };

    void OnFirstFrame() override;

protected:
    virtual void OnFingerDown(const engine::input::Finger& finger) = 0;
    /// Whether every finger on the screen is in that half (a finger on the middle is in both).
    bool IsFingersInArea(ScreenAreas area) const;
    int FingerCount() const;

    bool _inputListenerAssigned = false;

private:
    engine::ScopedConnection _fingerDown;
};

}  // namespace Helpers
