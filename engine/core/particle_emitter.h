#pragma once
#include "engine/core/math.h"

namespace engine {

/// Something that can emit particles at a point (the render module's particle systems implement it),
/// so gameplay and kit code can trigger effects without knowing the renderer.
class IParticleEmitter {
public:
    virtual ~IParticleEmitter() = default;
    /// Emits `count` particles at once at a world position.
    virtual void EmitAt(Vec3 worldPosition, int count) = 0;
};

}  // namespace engine
