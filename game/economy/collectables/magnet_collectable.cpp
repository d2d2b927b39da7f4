#include "game/economy/collectables/magnet_collectable.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/tween/shortcuts.h"
#include "game/core/vortanix_utils.h"
#include "game/economy/collectables/life_collectable.h"
#include "game/economy/collectables/money_collectable.h"
#include "game/economy/economy_report.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix {
namespace {
constexpr float kShrinkSeconds = 0.5f;
constexpr float kSpinDegreesPerSecond = 5;
constexpr float kHoverCatchUpPerSecond = 10;
}  // namespace

void MagnetCollectable::Collect() {
    if (!_counted) {
        _counted = true;
        EconomyReport::Of(GetWorld()).Count(EconomyReport::Kind::Magnet);
    }
    Sweep();
    if (Owner().ActiveInHierarchy()) StartRoutine(Hover());
}

void MagnetCollectable::Sweep() {
    std::vector<Collectable*> found;
    if (useRange) {
        for (auto* collider : engine::physics::Physics::OverlapSphere(GetWorld(), GetTransform().Position(),
                                                                      magnetRange, collectableLayer))
            if (auto* c = Utils::FindComponentSelfOrParent<Collectable>(&collider->Owner())) found.push_back(c);
    } else {
        found = GetWorld().FindAll<Collectable>();
    }
    for (Collectable* c : found) {
        const bool wanted = (collectMoney && dynamic_cast<MoneyCollectable*>(c)) ||
                            (collectHealth && dynamic_cast<LifeCollectable*>(c));
        if (wanted) c->Collect();
    }
}

engine::Routine MagnetCollectable::Hover() {
    if (auto* particle = onCollectParticle.Get()) particle->Play();
    PlayerController* player = Player();
    if (!player) {
        engine::Log::Error("No player found");
        Destroy();
        co_return;
    }
    engine::Transform& t = GetTransform();
    engine::tween::DoScale(t, 0.f, kShrinkSeconds)
        .SetDelay(std::max(0.f, followTime - kShrinkSeconds))
        .OnComplete([this] { Destroy(); });
    engine::Ref<PlayerController> car(player);
    const float start = GetWorld().GetTime().GameTime();
    while (GetWorld().GetTime().GameTime() - start < followTime) {
        co_await engine::NextPhysicsStep{};
        if (!car) co_return;
        const float step = GetWorld().GetTime().DeltaTime();
        const engine::Vec3 hover = car->GetTransform().Position() + engine::Vec3(0, upOffset, 0);
        t.SetPosition(glm::mix(t.Position(), hover, engine::math::Clamp01(kHoverCatchUpPerSecond * step)));
        t.Rotate(engine::Vec3(0, kSpinDegreesPerSecond * step, 0));
    }
}

void MagnetCollectable::OnDespawn() {
    Collectable::OnDespawn();
    _counted = false;
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::MagnetCollectable, "Vortanix.MagnetCollectable") {
    using M = Vortanix::MagnetCollectable;
    t.Base<Vortanix::Collectable>();
    t.Field("collectMoney", &M::collectMoney).Field("collectHealth", &M::collectHealth).Field("useRange", &M::useRange);
    t.Field("followTime", &M::followTime).Field("magnetRange", &M::magnetRange).Field("upOffset", &M::upOffset);
    t.Field("collectableLayer", &M::collectableLayer).Field("onCollectParticle", &M::onCollectParticle);
}
