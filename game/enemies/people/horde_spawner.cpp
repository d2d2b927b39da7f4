/*
 * Fills an arena with pooled people and replaces them as they die. Each spawn round in OnFrame
 * first prunes the member lists, then walks the groups in turn and calls SpawnOne for those below
 * their count. SpawnOne places a person on the rectangle's edge, has Check test the group's
 * template, applies the group's factors and starts the walk-in. The per-group records in _state
 * run parallel to groups, and a kind marked broken there is passed over from then on.
 */
#include "game/enemies/people/horde_spawner.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/pool/object_pool.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/iai_agent.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"

namespace Vortanix {

void HordeSpawner::OnCreated() {
    // Sized once, here, and indexed with the same numbers as groups, so groups must not grow after
    // creation.
    _state.assign(groups.size(), {});
    auto& pool = GetWorld().Service<engine::pool::ObjectPool>();
    for (const HordeGroup& g : groups) {
        if (g.person.templ.Empty()) continue;
        pool.Prewarm(g.person.templ, prewarm > 0 ? prewarm : g.alive);
    }
}

// A person frees its place at death, not when the body is put away, so a replacement can arrive
// while the corpse still lies there.
void HordeSpawner::Prune(GroupState& state) const {
    std::erase_if(state.members, [](const engine::Ref<Enemy>& e) {
        return !e || e->IsDead() || !e->Owner().ActiveInHierarchy();
    });
}

int HordeSpawner::AliveCount(std::size_t group) const {
    if (group >= _state.size()) return 0;
    int n = 0;
    // Repeats Prune's tests because the list is pruned only once per spawn round and may still
    // hold people who died since.
    for (const auto& e : _state[group].members)
        if (e && !e->IsDead() && e->Owner().ActiveInHierarchy()) ++n;
    return n;
}

void HordeSpawner::OnFrame() {
    _timer += GetWorld().GetTime().DeltaTime();
    if (_timer < spawnInterval) return;
    // Restarting from zero gives at most one round per frame: a 0.25 s frame with a 0.1 s interval
    // makes one round, with no catching up.
    _timer = 0;
    for (GroupState& s : _state) Prune(s);
    int made = 0;
    // Round-robin over the groups, so every kind comes in from the start.
    for (std::size_t tries = 0; tries < groups.size() * static_cast<std::size_t>(std::max(1, spawnsPerRound)) &&
                                made < spawnsPerRound;
         ++tries) {
        // The counter carries over between rounds: with three groups and four spawns, one round
        // serves 0, 1, 2, 0 and the next begins at 1. With no groups the loop allows no tries, so
        // the modulo never divides by zero.
        const std::size_t g = _nextGroup++ % groups.size();
        if (_state[g].broken || static_cast<int>(_state[g].members.size()) >= groups[g].alive) continue;
        if (SpawnOne(g)) ++made;
    }
}

// Does not look at the group's alive count; OnFrame does that before calling, so a direct call can
// go above it.
Enemy* HordeSpawner::SpawnOne(std::size_t group) {
    if (group >= groups.size() || _state[group].broken) return nullptr;
    const EnemyHumanData& data = groups[group].person;
    const engine::Vec3 at = RandomEdgePoint();
    engine::Vec3 toCentre = centre - at;
    // Flattened so that the person stands upright whatever the height of the centre.
    toCentre.y = 0;
    auto& pool = GetWorld().Service<engine::pool::ObjectPool>();
    engine::SceneObject* person = pool.Spawn(data.templ, at, engine::math::LookRotation(glm::normalize(toCentre)));
    if (!person) {
        _state[group].broken = true;
        return nullptr;
    }
    if (!Check(group, *person)) {
        pool.Despawn(*person);
        return nullptr;
    }
    auto* enemy = person->GetComponent<Enemy>();
    // Used without a null test because Check has found an Enemy on this group's template.
    enemy->enemyMoneyFactor = data.moneyFactor;
    if (auto* human = person->GetComponent<HumanAI>()) human->FactorData(data);
    enemy->MoveDummy(true);
    _state[group].members.emplace_back(enemy);
    return enemy;
}

// A broken template is named once, with the place of the fault, and its kind is left out; the other
// kinds keep coming.
bool HordeSpawner::Check(std::size_t group, engine::SceneObject& person) {
    GroupState& s = _state[group];
    // One person stands for the whole group: once it has passed, later copies of the template are
    // not examined.
    if (s.checked) return true;
    const char* missing = !person.GetComponent<Enemy>()              ? "Vortanix.Enemy"
                          : !person.GetComponent<HealthController>() ? "Vortanix.HealthController"
                          : !person.GetComponent<IAIAgent>()         ? "a brain (Vortanix.HumanAI)"
                                                                     : nullptr;
    if (missing) {
        engine::Log::Error(groups[group].person.templ.path + ": /components: a person needs " + missing +
                           "; this kind is not spawned");
        s.broken = true;
        return false;
    }
    s.checked = true;
    return true;
}

engine::Vec3 HordeSpawner::RandomEdgePoint() const {
    const float w = spawnHalfExtents.x, d = spawnHalfExtents.y;
    // One draw covers half the perimeter, so longer sides get proportionally more people. With
    // half extents 27 and 31 the range is 0 to 116: a draw of 74 is past 54, leaves 20 and gives z
    // = -11 on one of the two x sides.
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

ENGINE_TYPE(Vortanix::HordeGroup, "Vortanix.HordeGroup") {
    t.Field("person", &Vortanix::HordeGroup::person).Field("alive", &Vortanix::HordeGroup::alive);
}

// Counts and timing are read afresh in OnFrame, so a changed value counts from the next round;
// prewarm matters only at creation.
ENGINE_TYPE(Vortanix::HordeSpawner, "Vortanix.HordeSpawner") {
    using C = Vortanix::HordeSpawner;
    t.Field("groups", &C::groups).Field("spawnHalfExtents", &C::spawnHalfExtents).Field("centre", &C::centre);
    t.Field("spawnInterval", &C::spawnInterval).Field("spawnsPerRound", &C::spawnsPerRound).Field("prewarm", &C::prewarm);
}
