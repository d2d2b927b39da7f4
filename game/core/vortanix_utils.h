#pragma once
#include "engine/core/scene_object.h"

namespace Vortanix {

/// Game-side lookups shared by weapons and health.
class Utils {
public:
    /// The component of type T on `object`, else the nearest one on its parents, else null.
    template <class T>
    static T* FindComponentSelfOrParent(engine::SceneObject* object) {
        return object ? object->GetComponentInParent<T>() : nullptr;
    }
};

}  // namespace Vortanix
