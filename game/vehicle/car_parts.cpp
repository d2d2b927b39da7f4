#include "game/vehicle/car_parts.h"

#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicle/player_controller.h"

void CarPivot::OnFirstFrame() {
    if (!isPlayer) return;
    if (auto* player = Vortanix::PlayerController::Instance()) pivot.Reset(player->Body());
}

void CarPivot::OnAfterFrame() {
    if (pivot) GetTransform().SetPosition(pivot->Owner().GetTransform().Position());
}

void WallStuckProtector::OnTriggerStay(engine::physics::Collider& other) {
    if (other.Owner().Tag() != obstacleTag) return;
    _timer += GetWorld().GetTime().FixedDeltaTime();
    if (_timer < timeForImpact) return;
    _timer = 0;
    engine::Vec3 forward = GetTransform().Forward();
    engine::Vec3 push = engine::Vec3(-forward.x, 0, -forward.z) * velocityMagnitude;
    if (!aimBody) return;
    if (type == Type::Velocity)
        aimBody->SetVelocity(push);
    else
        aimBody->SetAngularVelocity(push);
}

void WallStuckProtector::OnTriggerExit(engine::physics::Collider& other) {
    if (other.Owner().Tag() == obstacleTag) _timer = 0;
}

void SpeedMeasurement::OnFirstFrame() { _startPosition = GetTransform().Position(); }

void SpeedMeasurement::OnFrame() {
    if (_timer > 0) speed = glm::length(GetTransform().Position() - _startPosition) / _timer;
    _timer += GetWorld().GetTime().DeltaTime();
}

namespace Rampex {

void CarArrow::SetArrowActive(bool activate) {
    _isActive = activate;
    for (engine::Transform* child : GetTransform().Children()) child->Owner().SetActive(activate);
}

void CarArrow::OnFirstFrame() {
    if (!garage) {
        auto garages = GetWorld().FindObjectsWithTag("Garage");
        if (!garages.empty()) garage.Reset(garages.front());
    }
    SetArrowActive(false);
}

void CarArrow::OnPhysicsStep() {
    if (!_isActive || !garage) return;
    engine::Transform& t = GetTransform();
    engine::Vec3 to = garage->GetTransform().Position() - t.Position();
    if (glm::length(to) < 1e-5f) return;
    engine::Quat target = engine::math::LookRotation(to, engine::math::Up);
    float k = engine::math::Clamp01(GetWorld().GetTime().FixedDeltaTime() * lerpSpeed);
    t.SetRotation(glm::slerp(t.Rotation(), target, k));
}

}  // namespace Rampex

ENGINE_TYPE(CarPivot, "CarPivot") {
    t.Field("isPlayer", &CarPivot::isPlayer).Field("pivot", &CarPivot::pivot);
}
ENGINE_TYPE(WallStuckProtector, "WallStuckProtector") {
    using W = WallStuckProtector;
    t.Field("pushType", &W::type).Field("aimBody", &W::aimBody).Field("velocityMagnitude", &W::velocityMagnitude);
    t.Field("timeForImpact", &W::timeForImpact).Field("obstacleTag", &W::obstacleTag);
}
ENGINE_TYPE(SpeedMeasurement, "SpeedMeasurement") { t.Field("speed", &SpeedMeasurement::speed); }
ENGINE_TYPE(Rampex::CarArrow, "Rampex.CarArrow") {
    t.Field("lerpSpeed", &Rampex::CarArrow::lerpSpeed).Field("garage", &Rampex::CarArrow::garage);
    t.Operation("SetArrowActive", &Rampex::CarArrow::SetArrowActive);
}
