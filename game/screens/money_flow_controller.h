#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/particle_system.h"
#include "game/core/singleton.h"

namespace engine::render {
class Camera;
}

namespace Helpers {

/// Coins flying from a point in the world to a point of the screen: a burst of the particle system on
/// its own object, whose particles move by the system's own rules for `flowStartLifeTime` seconds and
/// then glide in a straight line to the aim over the rest of their life, raising `moneyDestroyed` as
/// each arrives.
class MoneyFlowController : public Singleton<MoneyFlowController> {
public:
    /// The screen point the coins fly to, in viewport fractions (0..1 from the lower left).
    engine::Vec2 ViewPortAim{0.2f, 0.2f};
    /// [Unit: seconds of particle age]
    float flowStartLifeTime = 1;
    /// [Unit: world units] Distance of the aim point in front of the camera.
    float planeDistance = 10;
    /// [Unit: seconds] Between single emissions of a burst; 0 or less emits the whole burst at once.
    float deltaBetweenEmits = 1;

    /// Raised for each coin particle that reaches the aim.
    engine::Event<> moneyDestroyed;

    /// Emits `numberOfParticles` coins at `startPosition` (world).
    void Burst(engine::Vec3 startPosition, int numberOfParticles);

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnAfterFrame() override;

private:
    engine::Routine EmitOneByOne(engine::Vec3 startPosition, int numberOfParticles);
    void EnsureBuffers();

    engine::Ref<engine::render::ParticleSystem> _particleSystem;
    engine::Ref<engine::render::Camera> main;
    std::vector<engine::render::Particle> m_Particles;
    std::vector<engine::Vec3> _startPositions;
    engine::RoutineHandle _emitting;
};

}  // namespace Helpers
