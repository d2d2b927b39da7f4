#include "game/screens/money_flow_controller.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"

namespace Helpers {

void MoneyFlowController::OnCreated() {
    if (!RegisterInstance()) return;
    _particleSystem.Reset(GetComponent<engine::render::ParticleSystem>());
}

void MoneyFlowController::OnFirstFrame() { main.Reset(engine::render::Camera::Main(GetWorld())); }

void MoneyFlowController::Burst(engine::Vec3 startPosition, int numberOfParticles) {
    if (!_particleSystem || numberOfParticles <= 0) return;
    _emitting.Stop();
    if (deltaBetweenEmits <= 0) {
        _particleSystem->EmitAt(startPosition, numberOfParticles);
        return;
    }
    _emitting = StartRoutine(EmitOneByOne(startPosition, numberOfParticles));
}

engine::Routine MoneyFlowController::EmitOneByOne(engine::Vec3 startPosition, int numberOfParticles) {
    for (int i = 0; i < numberOfParticles; ++i) {
        if (i > 0) co_await engine::WaitSeconds{deltaBetweenEmits};
        if (_particleSystem) _particleSystem->EmitAt(startPosition, 1);
    }
}

void MoneyFlowController::EnsureBuffers() {
    const auto size = static_cast<std::size_t>(std::max(_particleSystem->maxParticles, 0));
    if (m_Particles.size() < size) m_Particles.resize(size);
    if (_startPositions.size() < size) _startPositions.resize(size, engine::Vec3(0));
}

void MoneyFlowController::OnAfterFrame() {
    if (!_particleSystem) return;
    if (!main) main.Reset(engine::render::Camera::Main(GetWorld()));
    if (!main || _particleSystem->ParticleCount() == 0) return;
    EnsureBuffers();
    const int count = _particleSystem->GetParticles(m_Particles);
    const engine::Vec3 aim = main->ViewportToWorldPoint(engine::Vec3(ViewPortAim, planeDistance));
    int arrived = 0;
    // Ended particles leave the system's list, so their recorded starts leave with them: the starts
    // stay beside the particles they belong to.
    std::size_t kept = 0;
    for (int i = 0; i < count; ++i) {
        engine::render::Particle& p = m_Particles[static_cast<std::size_t>(i)];
        engine::Vec3& start = _startPositions[static_cast<std::size_t>(i)];
        if (p.Age() <= flowStartLifeTime) {
            _startPositions[kept++] = start;
            continue;
        }
        if (start == engine::Vec3(0)) start = p.position;
        const float flight = p.startLifetime - flowStartLifeTime;
        const float t = flight > 0 ? std::clamp((p.Age() - flowStartLifeTime) / flight, 0.f, 1.f) : 1.f;
        p.position = start + t * (aim - start);
        if (p.remainingLifetime <= 0.05f) {
            p.remainingLifetime = 0;
            ++arrived;
            continue;
        }
        _startPositions[kept++] = start;
    }
    std::fill(_startPositions.begin() + static_cast<std::ptrdiff_t>(kept), _startPositions.end(), engine::Vec3(0));
    _particleSystem->SetParticles(m_Particles, count);
    for (int i = 0; i < arrived; ++i) moneyDestroyed.Raise();
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::MoneyFlowController, "Helpers.MoneyFlowController") {
    using C = Helpers::MoneyFlowController;
    t.Field("ViewPortAim", &C::ViewPortAim).Field("flowStartLifeTime", &C::flowStartLifeTime);
    t.Field("planeDistance", &C::planeDistance).Field("deltaBetweenEmits", &C::deltaBetweenEmits);
    t.Event("moneyDestroyed", &C::moneyDestroyed);
}
