#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/particle_system.h"
#include "game/core/triggers/base_trigger.h"

namespace Helpers {

/// Starts, or bursts, the particle systems of its own object whenever its named event is raised.
class ParticleTrigger : public ActionTriggers::BaseTrigger {
public:
    enum class Mode { Play = 0, Emit = 1 };
    Mode mode = Mode::Play;
    int emitCount = 1;  ///< particles of an Emit burst [Limits: >= 0]

    void OnCreated() override;

protected:
    void Trigger() override;

private:
    std::vector<engine::Ref<engine::render::ParticleSystem>> _particles;
};

}  // namespace Helpers
