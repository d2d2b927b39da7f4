/*
 * Each frame a living unit faces two tests: too far from the centre removes it at once, while
 * being outside the arena runs a timer that a single frame inside sets back to zero. Removal
 * reports the unit to the wave spawner, then sends its object to the pool or destroys it. Units
 * already dead are skipped, since Enemy handles their removal.
 */
#include "game/enemies/base/out_of_play_remover.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/pool/object_pool.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/iwave_spawner.h"

namespace Vortanix {

void OutOfPlayRemover::OnCreated() {
    _enemy = GetComponent<Enemy>();
    _outsiderLayer = engine::Layers::NameToLayer("Outsider");  // looked up by name once, not every frame
    if (!_enemy)
        engine::Log::Warning(
            fmt::format("OutOfPlayRemover on \"{}\": no Enemy on this object; it removes nothing", Owner().Name()));
}

void OutOfPlayRemover::OnFrame() {
    if (!_enemy || _enemy->IsDead()) return;
    const engine::Vec3 p = GetTransform().Position();
    if (engine::math::FlatLength(p - centre) > maxDistance) {
        Remove("left the play area");
        return;
    }
    if (!IsOutside(p)) {
        _outsideTime = 0;
        return;
    }
    _outsideTime += GetWorld().GetTime().DeltaTime();
    if (_outsideTime > maxOutsideTime) Remove("stayed outside the arena too long");
}

// The layer decides first, so a unit still walking in counts as outside even within the rectangle.
// With half extents (20, 12) around the origin, x = 21 is outside and z = -12, right on the edge,
// is not.
bool OutOfPlayRemover::IsOutside(engine::Vec3 p) const {
    if (_outsiderLayer >= 0 && Owner().Layer() == _outsiderLayer) return true;
    if (arenaHalfExtents.x <= 0 || arenaHalfExtents.y <= 0) return false;
    const engine::Vec3 d = p - centre;
    return std::abs(d.x) > arenaHalfExtents.x || std::abs(d.z) > arenaHalfExtents.y;
}

// Counted as a kill, so the wave can end, but not through the unit's death: no rewards drop and no
// death effects play for a unit nobody saw go.
void OutOfPlayRemover::Remove(const char* why) {
    const engine::Vec3 p = GetTransform().Position();
    engine::Log::Info(
        fmt::format("{} at ({:.1f}, {:.1f}, {:.1f}) {}; removed without reward", Owner().Name(), p.x, p.y, p.z, why));
    // `_enemy` is not null here because OnFrame, the only caller, has checked it. Without a
    // registered spawner the unit is still removed, just not counted.
    if (IWaveSpawner* spawner = IWaveSpawner::Current()) {
        spawner->EnemyDied(*_enemy);
        spawner->RemoveEnemy(*_enemy);
    }
    _outsideTime = 0;
    auto& pool = GetWorld().Service<engine::pool::ObjectPool>();
    // Only an object the pool knows can go back to it; one placed or created another way is
    // destroyed.
    if (pool.IsPooled(Owner()))
        pool.Despawn(Owner());
    else
        GetWorld().Destroy(Owner());
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::OutOfPlayRemover, "Vortanix.OutOfPlayRemover") {
    using C = Vortanix::OutOfPlayRemover;
    t.Field("maxDistance", &C::maxDistance).Field("centre", &C::centre).Field("maxOutsideTime", &C::maxOutsideTime)
        .Field("arenaHalfExtents", &C::arenaHalfExtents);
}
