#include "game/weapons/guns/gun_on_fire_particle_trigger.h"

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/weapons/guns/gun_controller.h"

namespace Vortanix {

void GunOnFireParticleTrigger::OnEnabled() {
    if (_playAssigned) return;
    GunController* gun = GetComponentInParent<GunController>();
    auto* particles = GetComponent<engine::render::ParticleSystem>();
    if (!gun || !particles) return;
    engine::Ref<engine::render::ParticleSystem> system(particles);
    _onFire = gun->onFire.AddListener([system] {
        if (system) system->Play();
    });
    _playAssigned = true;
}

void GunOnFireParticleTrigger::OnDisabled() {
    if (!_playAssigned) return;
    _onFire.Disconnect();  // harmless when the gun is already gone
    _playAssigned = false;
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::GunOnFireParticleTrigger, "Vortanix.GunOnFireParticleTrigger") {}
