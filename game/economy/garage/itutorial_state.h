#pragma once

namespace Vortanix {

/// Whether the first-play tutorial runs now, as the garage's offer screen asks it to pick its cards.
/// A tutorial controller registers itself while it exists; without one the tutorial counts as not
/// active.
class ITutorialState {
public:
    virtual ~ITutorialState() {
        if (_current == this) _current = nullptr;
    }
    virtual bool IsTutorialActive() const = 0;

    /// The registered tutorial, null when the scene has none.
    static ITutorialState* Current() { return _current; }
    /// Makes `tutorial` the current one (null clears); it unregisters itself when destroyed.
    static void Register(ITutorialState* tutorial) { _current = tutorial; }

private:
    static inline ITutorialState* _current = nullptr;
};

}  // namespace Vortanix
