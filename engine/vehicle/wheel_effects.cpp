/*
 * Turns the wheel states held by a VehicleController into particle bursts: the car is found
 * through the parents and kept, its wheels are walked every physics step, and the ground layer
 * picks the slot whose emitter fires.
 */
#include "engine/vehicle/wheel_effects.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/vehicle/vehicle_controller.h"

namespace engine::vehicle {

IParticleEmitter* WheelEffects::EmitterOn(const Ref<SceneObject>& slot) {
    SceneObject* o = slot.Get();
    if (!o) return nullptr;
    for (auto& c : o->Components())
        if (!c->IsDestroyed())
            if (auto* e = dynamic_cast<IParticleEmitter*>(c.get())) return e;
    return nullptr;
}

IParticleEmitter* WheelEffects::SelectParticles(const Wheel& wheel) {
    // The sign test runs first because the layer is -1 in the air and a negative shift is
    // undefined; with mask 0x100, layer 8 yields 1 and picks groundSmoke.
    const bool loose = wheel.groundLayer >= 0 && ((groundLayerMask >> wheel.groundLayer) & 1u);
    return EmitterOn(loose ? groundSmoke : asphaltSmoke);
}

void WheelEffects::OnFirstFrame() { _car.Reset(GetComponentInParent<VehicleController>()); }

void WheelEffects::OnPhysicsStep() {
    // Looked up again while unset, so a car missing at the first frame is still found.
    if (!_car) _car.Reset(GetComponentInParent<VehicleController>());
    VehicleController* car = _car.Get();
    if (!car) return;
    for (const Wheel& w : car->Wheels()) {
        if (!w.grounded || w.slip <= w.particleSlipThreshold) continue;
        if (IParticleEmitter* e = SelectParticles(w)) e->EmitAt(w.contactPoint, emitCount);
    }
}

}  // namespace engine::vehicle

ENGINE_TYPE(engine::vehicle::WheelEffects, "WheelEffects") {
    using E = engine::vehicle::WheelEffects;
    t.Field("side", &E::type);  // "type" names the component itself in scene files
    t.Field("groundSmoke", &E::groundSmoke);
    t.Field("asphaltSmoke", &E::asphaltSmoke);
    t.Field("fire", &E::fire);
    t.Field("groundLayerMask", &E::groundLayerMask);
    t.Field("emitCount", &E::emitCount);
}
