#include "game/core/triggers/particle_trigger.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace Helpers {

void ParticleTrigger::OnCreated() {
    _particles.clear();
    for (auto* p : Owner().GetComponents<engine::render::ParticleSystem>()) _particles.emplace_back(p);
}

void ParticleTrigger::Trigger() {
    for (auto& ref : _particles) {
        engine::render::ParticleSystem* p = ref.Get();
        if (!p) continue;
        if (mode == Mode::Play)
            p->Play();
        else
            p->Emit(emitCount);
    }
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::ParticleTrigger, "Helpers.ParticleTrigger") {
    t.Base<ActionTriggers::BaseTrigger>();
    t.Field("mode", &Helpers::ParticleTrigger::mode).Field("emitCount", &Helpers::ParticleTrigger::emitCount).AtLeast(0);
}
