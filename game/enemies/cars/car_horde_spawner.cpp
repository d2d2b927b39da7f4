/*
 * Keeps up to a set number of cars per group alive by running spawn rounds on a timer. Each round
 * first prunes members that are dead, inactive or gone, then walks the groups from where the last
 * round ended and calls SpawnOne for those with room. SpawnOne picks a clear edge point, makes the
 * car, has Check test it, and only then gives it its data and adds it to the members.
 * FindSpawnPoint reads the same member lists in _state to keep new cars clear of the others.
 */
#include "game/enemies/cars/car_horde_spawner.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/scene/instantiate.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/cars/car_ai.h"
#include "game/enemies/cars/car_report.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/rcar_controller.h"

namespace Vortanix {

namespace {
/// Random points tried for a clear spawn place in one round.
constexpr int kSpawnPointTries = 6;
}  // namespace

// One state per group at the same index; groups added later would have none.
void CarHordeSpawner::OnCreated() { _state.assign(groups.size(), {}); }

// Uses the same test as AliveCount. OnFrame compares the plain size of the list with `alive`,
// which is a count of living cars only after this has run.
void CarHordeSpawner::Prune(GroupState& state) const {
    std::erase_if(state.members,
                  [](const engine::Ref<Enemy>& e) { return !e || e->IsDead() || !e->Owner().ActiveInHierarchy(); });
}

int CarHordeSpawner::AliveCount(std::size_t group) const {
    if (group >= _state.size()) return 0;
    int n = 0;
    for (const auto& e : _state[group].members)
        if (e && !e->IsDead() && e->Owner().ActiveInHierarchy()) ++n;
    return n;
}

void CarHordeSpawner::OnFrame() {
    if (groups.empty()) return;
    _timer += GetWorld().GetTime().DeltaTime();
    if (_timer < (_started ? spawnInterval : firstSpawnDelay)) return;
    // Restarts from zero, so time past the limit is dropped: with an interval of 1 s, a round at
    // 1.02 s puts the next one a full second later.
    _timer = 0;
    _started = true;
    for (GroupState& s : _state) Prune(s);
    int made = 0;
    // Round-robin over the groups, so every kind comes in from the start.
    const std::size_t tries = groups.size() * static_cast<std::size_t>(std::max(1, spawnsPerRound));
    // With three groups and two spawns per round there are up to six tries, so each group may be
    // looked at twice, and the loop ends once two cars are made.
    for (std::size_t t = 0; t < tries && made < spawnsPerRound; ++t) {
        const std::size_t g = _nextGroup++ % groups.size();
        // A broken or full group uses up a try without making a car.
        if (_state[g].broken || static_cast<int>(_state[g].members.size()) >= groups[g].alive) continue;
        if (SpawnOne(g)) ++made;
    }
}

Enemy* CarHordeSpawner::SpawnOne(std::size_t group) {
    if (group >= groups.size() || _state[group].broken) return nullptr;
    const EnemyCarData& data = groups[group].car;
    engine::Vec3 at;
    if (!FindSpawnPoint(at)) return nullptr;
    engine::Vec3 toCentre = centre - at;
    // Flattened so the car faces the centre without pitching up or down.
    toCentre.y = 0;
    // A new copy each time, as the wave spawner makes them: a car's turret falls apart for good when
    // the car dies, so a wreck is not handed out again.
    engine::SceneObject* car =
        engine::Instantiate(GetWorld(), data.templ, at, engine::math::LookRotation(glm::normalize(toCentre)));
    if (!car) {
        // Marked broken so later rounds do not try this template again.
        _state[group].broken = true;
        return nullptr;
    }
    // Must come before the lines below, which use the Enemy and CarAI components without testing
    // for null.
    if (!Check(group, *car)) {
        GetWorld().DestroyNow(*car);
        return nullptr;
    }
    auto* enemy = car->GetComponent<Enemy>();
    enemy->enemyMoneyFactor = data.moneyFactor;
    car->GetComponent<CarAI>()->SetData(data);
    enemy->MoveDummy(true);
    _state[group].members.emplace_back(enemy);
    CarReport::Of(GetWorld()).RecordSpawn();
    return enemy;
}

// A broken template is named once, with the place of the fault, and its kind is left out; the other
// kinds keep coming.
bool CarHordeSpawner::Check(std::size_t group, engine::SceneObject& car) {
    GroupState& s = _state[group];
    // Cars of a group share one template, so one car that passes stands for the rest.
    if (s.checked) return true;
    // Gives the first component missing in this order; if several are missing, only that one is
    // logged.
    const char* missing = !car.GetComponent<Enemy>()                                ? "Vortanix.Enemy"
                          : !car.GetComponent<CarAI>()                              ? "Vortanix.CarAI"
                          : !car.GetComponent<HealthController>()                   ? "Vortanix.HealthController"
                          : !car.GetComponent<engine::vehicle::VehicleController>() ? "VehicleController"
                          : !car.GetComponent<engine::navigation::NavAgent>()       ? "NavAgent"
                          : !car.GetComponent<RCarController>()                     ? "RCarController"
                                                                                    : nullptr;
    if (missing) {
        engine::Log::Error(groups[group].car.templ.path + ": /components: a hostile car needs " + missing +
                           "; this kind is not spawned");
        s.broken = true;
        return false;
    }
    s.checked = true;
    return true;
}

bool CarHordeSpawner::FindSpawnPoint(engine::Vec3& at) const {
    for (int i = 0; i < kSpawnPointTries; ++i) {
        at = RandomEdgePoint();
        bool clear = true;
        // Cars of all groups count, not just those of the group being spawned. With a clearance of
        // 6, a car 5.9 away on the ground plane rules the point out and one at 6 does not.
        for (const GroupState& s : _state)
            for (const auto& e : s.members)
                if (e && engine::math::FlatLength(e->Owner().GetTransform().Position() - at) < spawnClearance)
                    clear = false;
        if (clear) return true;
    }
    // `at` still holds the last rejected point here, so callers must check the result before using
    // it.
    return false;
}

engine::Vec3 CarHordeSpawner::RandomEdgePoint() const {
    const float w = spawnHalfExtents.x, d = spawnHalfExtents.y;
    // Picks a distance along two adjoining sides, then one of the two opposite sides, so longer
    // sides get more points. With half extents 32 and 36 the range is 0 to 136: 10 gives x = -22
    // on a side at z = ±36, while 100 leaves 36 after taking off 64 and gives z = 0 at x = ±32.
    float along = engine::Random::Range(0.f, 2 * (w + d));
    engine::Vec3 p;
    if (along < 2 * w) {
        p = {along - w, 0, engine::Random::Range(0, 2) == 0 ? -d : d};
    } else {
        along -= 2 * w;
        p = {engine::Random::Range(0, 2) == 0 ? -w : w, 0, along - d};
    }
    return centre + p;
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CarHordeGroup, "Vortanix.CarHordeGroup") {
    t.Field("car", &Vortanix::CarHordeGroup::car).Field("alive", &Vortanix::CarHordeGroup::alive);
}

ENGINE_TYPE(Vortanix::CarHordeSpawner, "Vortanix.CarHordeSpawner") {
    using C = Vortanix::CarHordeSpawner;
    t.Field("groups", &C::groups).Field("spawnHalfExtents", &C::spawnHalfExtents).Field("centre", &C::centre);
    t.Field("firstSpawnDelay", &C::firstSpawnDelay).Field("spawnInterval", &C::spawnInterval);
    t.Field("spawnsPerRound", &C::spawnsPerRound).Field("spawnClearance", &C::spawnClearance);
}
