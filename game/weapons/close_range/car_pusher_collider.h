#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine::physics {
class Rigidbody;
}
namespace engine::vehicle {
class VehicleController;
}

/// A trigger volume on the car that pushes the car backwards (an impulse of `jumpForce` against its
/// forward direction) after it has stayed pressed against objects tagged as one of `tags` for
/// `durationToJump` seconds in all, and again every further `durationToJump`.
class CarPusherCollider : public engine::Component {
public:
    std::vector<std::string> tags;
    float jumpForce = 0;
    /// [Unit: s]
    float durationToJump = 1;
    engine::Ref<engine::physics::Rigidbody> carBody;

    /// The tagged colliders inside now (gone ones are dropped each frame).
    std::size_t ContactCount() const { return colliders.size(); }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnTriggerExit(engine::physics::Collider& other) override;

private:
    bool Listed(const engine::physics::Collider& other) const;
    void Push();

    engine::vehicle::VehicleController* _carController = nullptr;
    float _timer = 0;
    std::vector<engine::Ref<engine::physics::Collider>> colliders;
};
