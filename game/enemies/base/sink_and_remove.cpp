/*
 * Runs as a coroutine that moves the object a step per frame and gives it up as its last act; with
 * a duration of 0 the loop is skipped and the object goes without sinking.
 */
#include "game/enemies/base/sink_and_remove.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/pool/object_pool.h"

namespace Vortanix {

engine::Routine SinkAndRemove(engine::SceneObject& object, float duration, float sinkHeight, bool toPool) {
    engine::Transform& t = object.GetTransform();
    engine::World& world = object.GetWorld();
    const float startHeight = t.Position().y;
    float elapsed = 0;
    while (elapsed < duration) {
        co_await engine::NextFrame{};
        elapsed += world.GetTime().DeltaTime();
        // The clamp stops a long last frame from overshooting. From height 2 to -1 over 3 s, 1.5 s
        // gives k = 0.5 and y = 0.5.
        const float k = duration > 0 ? std::clamp(elapsed / duration, 0.f, 1.f) : 1.f;
        engine::Vec3 p = t.Position();
        p.y = startHeight + (sinkHeight - startHeight) * k;
        t.SetPosition(p);
    }
    if (toPool)
        world.Service<engine::pool::ObjectPool>().Despawn(object);
    else
        world.Destroy(object);
}

}  // namespace Vortanix
