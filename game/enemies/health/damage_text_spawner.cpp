#include "game/enemies/health/damage_text_spawner.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/pool/object_pool.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/vortanix_utils.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix {

std::string DamageTextSpawner::FormatDamage(float damage) {
    if (!std::isfinite(damage)) return fmt::format("{}", damage);
    // Whole tenths, halves away from zero, so the text reads as the decimal digits suggest.
    long long tenths = std::llround(static_cast<double>(damage) * 10.0);
    if (tenths == 0) return "0";
    const char* sign = tenths < 0 ? "-" : "";
    long long magnitude = std::llabs(tenths);
    if (magnitude % 10 == 0) return fmt::format("{}{}", sign, magnitude / 10);
    return fmt::format("{}{}.{}", sign, magnitude / 10, magnitude % 10);
}

void DamageTextSpawner::OnCreated() { Bind(); }

void DamageTextSpawner::OnDespawned() {
    _damaged.Disconnect();
    _rebindOnSpawn = true;
}

void DamageTextSpawner::OnSpawned() {
    // The pool renewed every handle of the copy; the first hand-out follows OnCreated, which bound already.
    if (!_rebindOnSpawn) return;
    _rebindOnSpawn = false;
    Bind();
}

void DamageTextSpawner::Bind() {
    _waitingDamage = 0;
    _lastSpawnFrame = -minFramesBetweenSpawns;
    _lastSpawnTime = -1e9;
    _healthController = Utils::FindComponentSelfOrParent<HealthController>(&Owner());
    if (!_healthController) {
        engine::Log::Error("No HealthController found on this object or its parents");
        return;
    }
    _damaged = _healthController->OnDamageParam.Connect([this](float damage) { SpawnDamageText(damage); });
    _camera = engine::render::Camera::Main(GetWorld());
}

void DamageTextSpawner::SpawnDamageText(float damage) {
    if (!_healthController) return;
    engine::World& world = GetWorld();
    if (Throttled()) {
        _waitingDamage += damage;
        return;
    }
    engine::Transform& self = GetTransform();
    engine::SceneObject* number =
        world.Service<engine::pool::ObjectPool>().Spawn(textTemplate, self.Position(), engine::Quat(1, 0, 0, 0), &self);
    if (!number) return;  // the pool has named the template it could not copy

    engine::ui::Text* text = number->GetComponentInChildren<engine::ui::Text>(true);
    if (text) text->SetText(FormatDamage(_waitingDamage + damage));
    _waitingDamage = 0;

    engine::Transform& nt = number->GetTransform();
    const float r = randomnessRadius;
    nt.SetPosition(nt.Position() + engine::Vec3(engine::Random::Range(-r, r), 0, engine::Random::Range(-r, r)));

    // The camera may come later than the unit (a scene that adds it afterwards): look again if missing.
    if (!_camera) _camera = engine::render::Camera::Main(world);
    engine::Ref<engine::render::Camera> camera = _camera;
    engine::Ref<engine::SceneObject> numberRef(number);
    engine::Ref<engine::ui::Text> textRef(text);
    auto& tweens = world.Service<engine::tween::TweenManager>();
    engine::Transform* ntp = &nt;
    tweens
        .To<float>([ntp] { return ntp->LocalPosition().y; },
                   [ntp](float y) {
                       engine::Vec3 p = ntp->LocalPosition();
                       ntp->SetLocalPosition({p.x, y, p.z});
                   },
                   self.LocalPosition().y + animationDistance, animationDuration)
        .SetTarget(*number)
        .OnStep([ntp, camera] {
            if (camera) ntp->SetForward(camera->GetTransform().Forward());
        })
        .OnComplete([numberRef, textRef] {
            if (textRef) {
                // The fade may still be running; left alone it would dim the number's next use.
                textRef->GetWorld().Service<engine::tween::TweenManager>().Kill(*textRef);
                textRef->SetAlpha(1);
            }
            if (numberRef) numberRef->GetWorld().Service<engine::pool::ObjectPool>().Despawn(*numberRef);
        });
    if (text) engine::ui::DoFade(*text, 0, fadeOutDuration).SetDelay(fadeOutDelay);

    _lastSpawnFrame = world.GetTime().FrameCount();
    _lastSpawnTime = world.GetTime().GameTimeExact();
}

bool DamageTextSpawner::Throttled() const {
    const engine::Time& time = GetWorld().GetTime();
    return time.FrameCount() - _lastSpawnFrame < minFramesBetweenSpawns ||
           time.GameTimeExact() - _lastSpawnTime < minSecondsBetweenSpawns;
}

void DamageTextSpawner::OnDestroyed() { _damaged.Disconnect(); }

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::DamageTextSpawner, "Vortanix.DamageTextSpawner") {
    using S = Vortanix::DamageTextSpawner;
    t.Field("template", &S::textTemplate).Field("animationDistance", &S::animationDistance);
    t.Field("animationDuration", &S::animationDuration).Field("fadeOutDelay", &S::fadeOutDelay);
    t.Field("fadeOutDuration", &S::fadeOutDuration).Field("randomnessRadius", &S::randomnessRadius);
    t.Field("minFramesBetweenSpawns", &S::minFramesBetweenSpawns)
        .Field("minSecondsBetweenSpawns", &S::minSecondsBetweenSpawns)
        .AtLeast(0);
}
