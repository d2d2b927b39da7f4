#pragma once
#include "engine/core/routine.h"

namespace engine {
class SceneObject;
}

namespace Vortanix {

/// The end of a dead unit: lowers `object` to the world height `sinkHeight` over `duration` seconds of
/// game time (a linear blend from its height at the start; x and z kept), then hands it back to the
/// object pool (`toPool`) or destroys it. Run it as a routine of a component on `object`, so it ends
/// with the object if that goes first.
engine::Routine SinkAndRemove(engine::SceneObject& object, float duration, float sinkHeight, bool toPool);

}  // namespace Vortanix
