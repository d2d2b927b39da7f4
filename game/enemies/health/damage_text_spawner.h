#pragma once
#include <cstdint>
#include <string>

#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/pool/ipoolable.h"

namespace engine::render {
class Camera;
}

namespace Vortanix {

class HealthController;

/// Floating damage numbers over a unit, taken from the object pool. Throttled: at most one number per
/// `minFramesBetweenSpawns` frames and per `minSecondsBetweenSpawns` of game time; damage taken in
/// between (poison ticking every frame, say) is added to the next number shown. The time limit keeps
/// the numbers per second the same at any frame rate.
/// Placed on (or under) the object that carries the HealthController; a unit handed out again by the
/// object pool starts afresh, as at creation.
class DamageTextSpawner : public engine::Component, public engine::pool::IPoolable {
public:
    /// The pooled number (a template with a text component). Scene field "template".
    engine::TemplateRef textTemplate;
    float animationDistance = 1;   ///< units the number rises
    float animationDuration = 0.5f;  ///< seconds of the rise
    float fadeOutDelay = 0.5f;     ///< seconds before the fade starts
    float fadeOutDuration = 0.5f;  ///< seconds
    float randomnessRadius = 1;    ///< largest horizontal offset on world x and on world z, units
    int minFramesBetweenSpawns = 10;
    /// Shortest game time between two numbers. [Unit: s] [Limits: >= 0]
    float minSecondsBetweenSpawns = 0;

    /// Shows `damage` (plus what was held back) as a number, or holds it while throttled.
    void SpawnDamageText(float damage);
    /// Damage held back by the throttle, waiting for the next number.
    float WaitingDamage() const { return _waitingDamage; }

    /// A damage amount as the numbers show it: at most one decimal, no trailing zero (12.34 -> "12.3",
    /// 12.0 -> "12"); halves round away from zero.
    static std::string FormatDamage(float damage);

    void OnCreated() override;
    void OnDestroyed() override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    void Bind();
    bool Throttled() const;

    engine::Ref<HealthController> _healthController;
    engine::Ref<engine::render::Camera> _camera;
    float _waitingDamage = 0;
    std::int64_t _lastSpawnFrame = 0;
    double _lastSpawnTime = 0;
    engine::ScopedConnection _damaged;
    bool _rebindOnSpawn = false;
};

}  // namespace Vortanix
