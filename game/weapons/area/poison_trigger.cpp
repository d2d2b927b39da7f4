/*
 * Watches physics contacts with poison boxes and turns the start of each stay on a ribbon into one
 * poisoning of the unit's health. A contact passes from the tag test to the owning area, then to
 * the exact band test, and then to a check whether it continues the last contact. Poisonings from
 * the player's car also open a time window in which the unit's death is counted for the fire
 * trail.
 */
#include "game/weapons/area/poison_trigger.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/weapon_type.h"
#include "game/weapons/area/fire_trail.h"
#include "game/weapons/area/poison_area.h"
#include "game/weapons/weapon_stats.h"

namespace {
/// A gap of more than this many physics steps in the contact makes the next one a new contact.
constexpr double kContactGapSteps = 1.5;
constexpr int kFireTrail = static_cast<int>(Vortanix::WeaponType::FireTrail);
}  // namespace

void PoisonTrigger::OnFirstFrame() {
    _healthController.Reset(GetComponentInParent<Vortanix::HealthController>());
    if (!_healthController) {
        engine::Log::Error("No HealthController found on " + Owner().Name());
        return;
    }
    _killed = _healthController->OnKilled.Connect([this] {
        // The window starts at -1, before any game time, so a unit the player has not poisoned is
        // not counted.
        if (GetWorld().GetTime().GameTimeExact() <= _playerPoisonUntil) {
            Vortanix::WeaponStats::Of(GetWorld()).RecordKill(kFireTrail);
            // Closes the window, so one poisoning is credited with one kill at most.
            _playerPoisonUntil = -1;
        }
    });
}

void PoisonTrigger::OnDestroyed() { _killed.Disconnect(); }

void PoisonTrigger::OnTriggerStay(engine::physics::Collider& other) {
    if (!_healthController || !other.Owner().CompareTag("Poison")) return;
    auto* area = AreaOf(other);
    // The boxes are larger than the band, so being inside one is not enough; the unit's position
    // must lie on the ribbon itself.
    if (!area || !area->CoversNear(GetTransform().Position(), other)) return;
    const engine::Time& time = GetWorld().GetTime();
    const double now = time.GameTimeExact();
    // With a step of 0.02 s the limit is 0.03 s: calls 0.02 s apart are one contact, while a
    // missed step gives 0.04 s and poisons again. Several boxes of one area touched in the same
    // step differ by 0 s and also count as one.
    const bool fresh = _touching.Get() != area || now - _lastTouchTime > kContactGapSteps * time.FixedDeltaTime();
    if (_touching.Get() != area) _touching.Reset(area);
    _lastTouchTime = now;
    if (fresh) Poison(*area);
}

PoisonArea* PoisonTrigger::AreaOf(engine::physics::Collider& poison) {
    // A unit stands in the same few span boxes for many steps; each span's area is looked up once
    // while both live (the boxes stay children of their area for good).
    for (KnownSpan& known : _knownSpans)
        if (known.span.Get() == &poison && known.area) return known.area.Get();
    PoisonArea* area = poison.Owner().GetComponentInParent<PoisonArea>();
    if (area) {
        // The four slots are filled in turn, so a new span overwrites the one stored longest ago.
        // Lookups that find no area are not stored.
        _knownSpans[_nextKnownSpan] = {engine::Ref<engine::physics::Collider>(&poison), engine::Ref<PoisonArea>(area)};
        _nextKnownSpan = (_nextKnownSpan + 1) % _knownSpans.size();
    }
    return area;
}

void PoisonTrigger::Poison(PoisonArea& area) {
    FireTrail* trail = area.ownerFireTrail.Get();
    Vortanix::HealthController* health = _healthController.Get();
    // A ribbon can outlast the trail that laid it; the poison values are read from the trail, so
    // without it nothing is given.
    if (!trail || !health || health->IsDead()) return;
    health->GivePoison(trail->damagePercentagePerSeconds, trail->poisonDuration);
    onPoisoned.Invoke(trail->poisonDuration);
    if (Vortanix::WeaponStats::OnPlayerCar(*trail)) {
        // Counted as a hit that did not kill; if the poisoned unit dies in time, the handler
        // connected in OnFirstFrame records the kill.
        Vortanix::WeaponStats::Of(GetWorld()).RecordHit(kFireTrail, false);
        _playerPoisonUntil = GetWorld().GetTime().GameTimeExact() + trail->poisonDuration;
    }
}

ENGINE_TYPE(PoisonTrigger, "PoisonTrigger") { t.Field("onPoisoned", &PoisonTrigger::onPoisoned); }
