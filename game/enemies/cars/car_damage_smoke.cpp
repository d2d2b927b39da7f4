/*
 * Switches a car's smoke on and off as health events cross a threshold, with `_smoking`
 * remembering the last state so that further hits below it do not call Play again.
 */
#include "game/enemies/cars/car_damage_smoke.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix {

void CarDamageSmoke::OnCreated() {
    _smoke = smoke.Get();
    _health = GetComponentInParent<HealthController>();
    if (!_smoke || !_health) {
        engine::Log::Warning(
            fmt::format("CarDamageSmoke on \"{}\": {}; it never smokes", Owner().Name(),
                        !_smoke ? "smoke: no particle system set" : "no HealthController here or above"));
        return;
    }
    _smoke->Stop(true);
    _healthChanged = _health->OnHealthChanged.Connect([this](float ratio) { Apply(ratio); });
}

void CarDamageSmoke::Apply(float ratio) {
    // The comparison is strict: with 0.35, a ratio of 0.35 gives no smoke and 0.34 starts it.
    const bool smoking = ratio < smokeHealth;
    if (smoking == _smoking) return;
    _smoking = smoking;
    if (smoking)
        _smoke->Play();
    else
        _smoke->Stop();
}

void CarDamageSmoke::OnSpawned() {
    // Reset along with the effect: left true, it would make Apply see no change at the next low
    // ratio and return before Play.
    _smoking = false;
    if (_smoke) _smoke->Stop(true);
}

void CarDamageSmoke::OnDestroyed() { _healthChanged.Disconnect(); }

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CarDamageSmoke, "Vortanix.CarDamageSmoke") {
    t.Field("smoke", &Vortanix::CarDamageSmoke::smoke).Field("smokeHealth", &Vortanix::CarDamageSmoke::smokeHealth);
}
