#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/particle_emitter.h"
#include "engine/core/ref.h"
#include "engine/vehicle/wheel.h"

namespace engine::vehicle {

class VehicleController;

/// Emits smoke (or fire) at the car's slipping wheels: every physics step, at each grounded wheel
/// whose slip exceeds its particle slip threshold, the emitter that SelectParticles names emits
/// `emitCount` particles at the wheel's ground contact point. Slots are scene objects carrying a
/// component that implements IParticleEmitter.
class WheelEffects : public Component {
public:
    enum class Type { Enemy = 0, Player = 1 };

    Type type = Type::Enemy;
    Ref<SceneObject> groundSmoke;
    Ref<SceneObject> asphaltSmoke;
    Ref<SceneObject> fire;
    /// Layers that count as loose ground (smoke from groundSmoke); any other ground is asphalt.
    std::uint32_t groundLayerMask = 0;
    int emitCount = 1;

    /// Which emitter a slipping wheel uses (null: none). Ground smoke when the wheel's ground layer is
    /// in groundLayerMask, else asphalt smoke. Override to choose otherwise (fire, say).
    virtual IParticleEmitter* SelectParticles(const Wheel& wheel);

    /// The emitter on a slot's object, if it carries one.
    static IParticleEmitter* EmitterOn(const Ref<SceneObject>& slot);

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    Ref<VehicleController> _car;
};

}  // namespace engine::vehicle
