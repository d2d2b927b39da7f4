#pragma once
#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

class FireTrail;
class PoisonArea;
class RCarController;

/// Grows the fire trail's poison ribbon: each fire emission adds the car's position to the active
/// poison area, starting a new area from `poisonAreaTemplate` when there is none (or the last one is
/// gone). An area that has had no new point for `areaDuration` seconds is let go of; it shrinks away
/// on its own.
class PoisonAreaCreator : public engine::Component {
public:
    engine::TemplateRef poisonAreaTemplate;
    /// [Unit: s]
    float areaDuration = 1;

    /// The area being grown; empty when none is (a destroyed area reads empty too).
    PoisonArea* ActiveArea() const;
    /// Lets go of the active area at once.
    void Deactivate();
    /// Adds the car's position to the active area, starting one if needed.
    void AddPoint();

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    PoisonArea* StartArea();

    float _lastPointAddedTime = 0;
    /// Weak: an area destroys itself when its last point expires, which may come before
    /// `areaDuration` has passed (wheels spinning in place add no new points).
    engine::Ref<PoisonArea> _activePoisonArea;
    engine::Ref<RCarController> _carController;
    engine::Ref<FireTrail> _fireTrail;
    bool _broken = false;
    engine::ScopedConnection _fireEmit;
};
