/*
 * Turns long contact with tagged objects into backward shoves of the car. Trigger enter and exit
 * keep a list of matching colliders, and OnFrame adds up time while that list holds something,
 * calling Push each time the total reaches durationToJump.
 */
#include "game/weapons/close_range/car_pusher_collider.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_controller.h"

void CarPusherCollider::OnFirstFrame() {
    if (engine::physics::Rigidbody* body = carBody.Get())
        _carController = body->Owner().GetComponent<engine::vehicle::VehicleController>();
}

bool CarPusherCollider::Listed(const engine::physics::Collider& other) const {
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return other.Owner().CompareTag(t); });
}

void CarPusherCollider::OnTriggerEnter(engine::physics::Collider& other) {
    if (Listed(other)) colliders.emplace_back(&other);
}

void CarPusherCollider::OnTriggerExit(engine::physics::Collider& other) {
    if (!Listed(other)) return;
    // One entry goes per exit, mirroring the one added per enter; an exit with no entry is
    // ignored.
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](const auto& c) { return c.Get() == &other; });
    if (it != colliders.end()) colliders.erase(it);
}

void CarPusherCollider::OnFrame() {
    // A collider destroyed while inside never sends its exit.
    std::erase_if(colliders, [](const auto& c) { return !c; });
    if (colliders.empty()) return;
    // The total is kept when contact breaks: with durationToJump 1, touches of 0.6 s and later 0.4
    // s add up to a push.
    _timer += GetWorld().GetTime().DeltaTime();
    if (_timer >= durationToJump) {
        _timer = 0;
        Push();
    }
}

void CarPusherCollider::Push() {
    engine::physics::Rigidbody* body = carBody.Get();
    if (!body) return;
    // An impulse acts at once, so jumpForce is not scaled by frame time.
    body->AddForce(-body->GetTransform().Forward() * jumpForce, engine::physics::ForceMode::Impulse);
}

ENGINE_TYPE(CarPusherCollider, "CarPusherCollider") {
    using C = CarPusherCollider;
    t.Field("tags", &C::tags).Field("jumpForce", &C::jumpForce).Field("durationToJump", &C::durationToJump);
    t.Field("carBody", &C::carBody);
}
