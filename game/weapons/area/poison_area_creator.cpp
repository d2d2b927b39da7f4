/*
 * Turns fire emissions into points of a poison ribbon. An emission reaches AddPoint, which takes
 * the area being grown or has StartArea make one, and passes it the car's position. The creator
 * holds the area weakly and lets go of it after a pause; the area then runs out by itself. A
 * template that is missing or unusable sets a flag that ends the laying for good.
 */
#include "game/weapons/area/poison_area_creator.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "game/vehicle/rcar_controller.h"
#include "game/weapons/area/fire_trail.h"
#include "game/weapons/area/level_parent.h"
#include "game/weapons/area/poison_area.h"

void PoisonAreaCreator::OnCreated() {
    _carController.Reset(GetComponentInParent<RCarController>());
    _fireTrail.Reset(GetComponent<FireTrail>());
    // Without a FireTrail no emission arrives, and points come only from direct calls to AddPoint.
    if (FireTrail* trail = _fireTrail.Get()) _fireEmit = trail->OnFireEmit.Connect([this] { AddPoint(); });
    if (poisonAreaTemplate.Empty()) {
        engine::Log::Error(fmt::format("PoisonAreaCreator on \"{}\" has no poisonAreaTemplate; it lays no poison",
                                       Owner().Name()));
        _broken = true;
    }
}

PoisonArea* PoisonAreaCreator::ActiveArea() const { return _activePoisonArea.Get(); }

// Drops the reference and leaves the area in the world. The next AddPoint starts a separate
// ribbon, even if the old one is still there.
void PoisonAreaCreator::Deactivate() { _activePoisonArea.Reset(); }

// The emission handler calls into this object, so it must not outlive it.
void PoisonAreaCreator::OnDestroyed() { _fireEmit.Disconnect(); }

void PoisonAreaCreator::AddPoint() {
    if (_broken) return;
    // Without a car above it, the creator uses its own position.
    const engine::Vec3 position = _carController ? _carController->GetTransform().Position() : GetTransform().Position();
    PoisonArea* area = _activePoisonArea.Get();
    if (!area) area = StartArea();
    if (!area) return;
    area->AddPoisonPoint(position);
    // Refreshed even when the area refuses the position as too close, so the pause is counted from
    // the last emission, not from the last point that was really added.
    _lastPointAddedTime = GetWorld().GetTime().GameTime();
}

PoisonArea* PoisonAreaCreator::StartArea() {
    const engine::Vec3 position = _carController ? _carController->GetTransform().Position() : GetTransform().Position();
    engine::World& world = GetWorld();
    engine::SceneObject* object =
        engine::Instantiate(world, poisonAreaTemplate, position, engine::Quat(1, 0, 0, 0), Vortanix::LevelParent());
    if (!object) {
        // Emissions come repeatedly; the flag keeps a failing template from being tried again at
        // each one.
        _broken = true;
        return nullptr;
    }
    auto* area = object->GetComponent<PoisonArea>();
    if (!area) {
        engine::Log::Error(fmt::format("PoisonAreaCreator on \"{}\": poisonAreaTemplate \"{}\" has no PoisonArea; it "
                                       "lays no poison",
                                       Owner().Name(), poisonAreaTemplate.path));
        world.DestroyNow(*object);
        _broken = true;
        return nullptr;
    }
    if (FireTrail* trail = _fireTrail.Get()) {
        // Replaces the template's lifetime, so poison lasts as long as the trail's particles.
        // Without a trail the template's value stays, and PoisonTrigger, finding no owner, gives
        // no poison.
        area->particleDuration = trail->ParticleLifetime();
        area->ownerFireTrail.Reset(trail);
    }
    _activePoisonArea.Reset(area);
    return area;
}

void PoisonAreaCreator::OnFrame() {
    // With areaDuration 1 and a last emission at 5.0 s, the area is released once the time passes
    // 6.0 s. Later fire then begins a new ribbon instead of stretching the old one across the gap.
    if (_activePoisonArea && GetWorld().GetTime().GameTime() - _lastPointAddedTime > areaDuration)
        _activePoisonArea.Reset();
}

ENGINE_TYPE(PoisonAreaCreator, "PoisonAreaCreator") {
    t.Field("poisonAreaTemplate", &PoisonAreaCreator::poisonAreaTemplate);
    t.Field("areaDuration", &PoisonAreaCreator::areaDuration);
    t.Operation("Deactivate", &PoisonAreaCreator::Deactivate);
}
