#include "game/vehicle/arena_keeper.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace Vortanix {

void ArenaKeeper::OnFirstFrame() {
    _startPosition = GetTransform().Position();
    _startRotation = GetTransform().Rotation();
}

void ArenaKeeper::OnFrame() {
    if (!IsOutside(GetTransform().Position())) {
        _outsideTime = 0;
        return;
    }
    _outsideTime += GetWorld().GetTime().DeltaTime();
    if (_outsideTime > maxOutsideTime) PutBack();
}

bool ArenaKeeper::IsOutside(engine::Vec3 p) const {
    const engine::Vec3 d = p - centre;
    return p.y < lowestHeight || std::abs(d.x) > arenaHalfExtents.x || std::abs(d.z) > arenaHalfExtents.y;
}

void ArenaKeeper::PutBack() {
    const engine::Vec3 p = GetTransform().Position();
    engine::Log::Info(fmt::format("{} left the arena at ({:.1f}, {:.1f}, {:.1f}); put back at its start",
                                  Owner().Name(), p.x, p.y, p.z));
    _outsideTime = 0;
    if (auto* body = GetComponent<engine::physics::Rigidbody>()) {
        body->SetVelocity(engine::Vec3(0));
        body->SetAngularVelocity(engine::Vec3(0));
    }
    GetTransform().SetPositionAndRotation(_startPosition, _startRotation);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::ArenaKeeper, "Vortanix.ArenaKeeper") {
    using C = Vortanix::ArenaKeeper;
    t.Field("centre", &C::centre).Field("arenaHalfExtents", &C::arenaHalfExtents);
    t.Field("lowestHeight", &C::lowestHeight).Field("maxOutsideTime", &C::maxOutsideTime).AtLeast(0);
}
