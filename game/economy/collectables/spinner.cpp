#include "game/economy/collectables/spinner.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Vortanix {

void Spinner::OnCreated() { _restPosition = GetTransform().LocalPosition(); }

void Spinner::OnFrame() {
    const float dt = GetWorld().GetTime().DeltaTime();
    engine::Transform& t = GetTransform();
    t.Rotate(engine::Vec3(0, degreesPerSecond * dt, 0));
    if (bobHeight == 0) return;
    _phase = std::fmod(_phase + dt * bobFrequency, 1.f);
    const float lift = bobHeight * 0.5f * (1 + std::sin(_phase * 6.2831853f));
    t.SetLocalPosition(_restPosition + engine::Vec3(0, lift, 0));
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::Spinner, "Vortanix.Spinner") {
    using S = Vortanix::Spinner;
    t.Field("degreesPerSecond", &S::degreesPerSecond).Field("bobHeight", &S::bobHeight);
    t.Field("bobFrequency", &S::bobFrequency);
}
