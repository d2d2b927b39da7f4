#pragma once
// Small components of a car: a pivot that follows its position without its rotation, a protector that
// frees a car pressed against a wall, the arrow pointing at the garage and a speed-measuring aid.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/core/singleton.h"

namespace engine::physics {
class Rigidbody;
}

/// Follows the pivot body's world position (not its rotation), after all regular per-frame work.
class CarPivot : public engine::Component {
public:
    bool isPlayer = false;
    engine::Ref<engine::physics::Rigidbody> pivot;

    void OnFirstFrame() override;
    void OnAfterFrame() override;
};

/// A trigger volume on the car: after timeForImpact seconds of contact with obstacles it pushes the
/// aimed body backwards and level.
class WallStuckProtector : public engine::Component {
public:
    enum Type : int { Velocity = 0, AngularVelocity = 1 };
    Type type = Type::Velocity;
    engine::Ref<engine::physics::Rigidbody> aimBody;
    float velocityMagnitude = 100;
    float timeForImpact = 3;
    std::string obstacleTag = "Obstacle";

    void OnTriggerStay(engine::physics::Collider& other) override;
    void OnTriggerExit(engine::physics::Collider& other) override;
    float Timer() const { return _timer; }

private:
    float _timer = 0;
};

/// A measuring aid: average speed since the first frame.
class SpeedMeasurement : public engine::Component {
public:
    float speed = 0;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Vec3 _startPosition{0};
    float _timer = 0;
};

namespace Rampex {

/// An arrow over the player's car that turns toward the garage while shown.
class CarArrow : public Helpers::Singleton<CarArrow> {
public:
    float lerpSpeed = 1;
    /// The garage to point at; when empty, the first object tagged "Garage" found before the first frame.
    engine::Ref<engine::SceneObject> garage;

    void SetArrowActive(bool activate);
    bool IsActive() const { return _isActive; }

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    bool _isActive = false;
};

}  // namespace Rampex
