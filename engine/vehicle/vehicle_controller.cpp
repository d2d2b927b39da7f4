/*
 * Drives a rigid body as a car through Bullet's raycast vehicle, hooked to the physics world's
 * before and after events. Before a step it rebuilds the vehicle if its body changed, turns the
 * stored controls into steering, engine force and brake for each wheel, and steadies the body.
 * During the step the vehicle action casts the wheels and pushes the body. Afterwards contacts and
 * slip are copied into `wheels`, where the slip and grounded queries and the next step's slide cap
 * read them. The steering and brake setters only store values, so input takes effect at the next
 * step.
 */
#include "engine/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_raycaster.h"
#include "engine/vehicle/wheel_ground.h"

namespace engine::vehicle {

using physics::FromBt;
using physics::ToBt;

namespace {
// One bit for each control in `_refusing`, so throttle and steering are refused and accepted
// independently.
constexpr unsigned kThrottle = 1, kSteer = 2;
}

/// The raycast vehicle, noting the chassis velocity the world has just moved it with before the
/// wheels push.
class VehicleController::Chassis : public btRaycastVehicle {
public:
    Chassis(const btVehicleTuning& tuning, btRigidBody* body, btVehicleRaycaster* raycaster, Vec3& moved)
        : btRaycastVehicle(tuning, body, raycaster), _moved(moved) {}
    void updateAction(btCollisionWorld* world, btScalar step) override {
        _moved = FromBt(getRigidBody()->getLinearVelocity());
        btRaycastVehicle::updateAction(world, step);
    }

private:
    // Refers to the controller's `_movedVelocity`, which CurrentSpeed reads; the controller owns
    // this vehicle and so outlives it.
    Vec3& _moved;
};

// Constructor and destructor are defined here because the header only forward-declares the types
// its unique_ptrs have to delete.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

void VehicleController::OnEnabled() {
    auto& pw = physics::PhysicsWorld::Of(GetWorld());
    // Disabling leaves these connections in place, so enabling again must not connect a second
    // time and run each step twice.
    if (!_before.Connected()) {
        _before = pw.BeforeSimulation.Connect([this] { BeforeStep(); });
        _after = pw.AfterSimulation.Connect([this] { AfterStep(); });
        _bodyRemoving = pw.BodyRemoving.Connect([this](physics::Rigidbody& b) {
            // The vehicle holds a raw pointer to the native body, so it has to go before that body
            // does.
            if (_body == &b) TearDown();
        });
    }
    // This may fail when the body has no native object yet; BeforeStep tries again at every step.
    EnsureBuilt();
}

// Disabled, the car keeps its wheels (so it does not drop onto its belly) but gets no drive or
// steering: ApplyControls reads the component's activity.
void VehicleController::OnDisabled() {}

void VehicleController::OnDestroyed() {
    TearDown();
    _before.Disconnect();
    _after.Disconnect();
    _bodyRemoving.Disconnect();
}

void VehicleController::LayOutDefaultWheels() {
    const float x = trackWidth * 0.5f, z = wheelBase * 0.5f;
    for (int i = 0; i < 4; ++i) {
        Wheel w;
        const bool front = i < 2;
        // The order is front left, front right, rear left, rear right. With the default sizes the
        // first wheel sits at (-0.8, -0.1, 1.3).
        w.localPosition = {(i % 2 == 0) ? -x : x, wheelHeight, front ? z : -z};
        w.steer = front;
        w.drive = !front;
        w.handBrake = !front;
        wheels.push_back(w);
    }
}

bool VehicleController::EnsureBuilt() {
    physics::Rigidbody* body = GetComponent<physics::Rigidbody>();
    if (!body || !body->Native()) return false;
    // The vehicle keeps the native body's address and wheel positions measured from the centre of
    // mass. Another body, a recreated native one or a moved centre of mass therefore each force a
    // rebuild.
    if (_vehicle && _body == body && body->NativeGeneration() == _bodyGeneration && body->centerOfMass == _builtCom)
        return true;
    // TearDown leaves `_body` set, so rebuilding for the same body does not add the offset again:
    // -0.45 stays -0.45 instead of becoming -0.9.
    const bool first = !_body;
    TearDown();
    // Added to whatever the body has, so another component's offset survives in either order.
    if (first) body->centerOfMass += centerOfMass;
    if (wheels.empty()) LayOutDefaultWheels();

    auto& pw = physics::PhysicsWorld::Of(GetWorld());
    _raycaster = std::make_unique<VehicleRaycaster>(pw.Native(), *body->Native());
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = suspensionCompression;
    tuning.m_suspensionDamping = suspensionDamping;
    tuning.m_frictionSlip = frictionSlip;
    tuning.m_maxSuspensionForce = 1e7f;
    _vehicle = std::make_unique<Chassis>(tuning, body->Native(), _raycaster.get(), _movedVelocity);
    // Axis indices for right, up and forward: x, y and z.
    _vehicle->setCoordinateSystem(0, 1, 2);
    // Wheels are added in list order, so index i names the same wheel here, in Bullet and in the
    // raycaster's hits. ApplyControls and AfterStep depend on that.
    for (const Wheel& w : wheels) {
        // The chassis frame sits at the centre of mass; the axle (-x) makes +z the rolling direction.
        btWheelInfo& info = _vehicle->addWheel(ToBt(w.localPosition - body->centerOfMass), btVector3(0, -1, 0),
                                               btVector3(-1, 0, 0), suspensionRestLength, wheelRadius, tuning, w.steer);
        info.m_rollInfluence = rollInfluence;
        info.m_wheelsDampingCompression = suspensionCompression;
        info.m_wheelsDampingRelaxation = suspensionDamping;
    }
    pw.Native().addAction(_vehicle.get());
    _body.Reset(body);
    // Recorded after the offset was added, so the build's own change to the centre of mass does
    // not look like an outside one at the next step.
    _bodyGeneration = body->NativeGeneration();
    _builtCom = body->centerOfMass;
    return true;
}

// Unregisters the action first, because the world holds a raw pointer to it, then frees the
// vehicle before the raycaster it points at. Does nothing harmful when nothing is built, and skips
// the unregistering when the physics world is already gone.
void VehicleController::TearDown() {
    if (_vehicle)
        if (auto* pw = GetWorld().FindService<physics::PhysicsWorld>()) pw->Native().removeAction(_vehicle.get());
    _vehicle.reset();
    _raycaster.reset();
}

bool VehicleController::AcceptInput(bool finite, unsigned control, const char* what) {
    if (finite) {
        // Clears this control's bit alone: with both refused the mask is 3, and a good steering
        // value leaves 1, so no new warning comes until the throttle is finite too.
        _refusing &= ~control;
        return true;
    }
    // One warning for a run of bad input, however many controls it spoils.
    if (!_refusing)
        Log::Warning(fmt::format("VehicleController on \"{}\" refused a non-finite {} input; keeping the last one",
                                 Owner().Name(), what));
    _refusing |= control;
    return false;
}

void VehicleController::SetSteerWithDirection(Vec3 direction) {
    if (!AcceptInput(std::isfinite(direction.x) && std::isfinite(direction.z), kSteer, "steering")) return;
    // Scaled down first so that a huge but finite direction cannot overflow its length.
    Vec3 flat{direction.x, 0, direction.z};
    const float scale = std::max(std::abs(flat.x), std::abs(flat.z));
    // Only long vectors shrink, so short ones keep their strength: (3, 0, 4) becomes (0.75, 0, 1),
    // which still counts as full strength, while (0.3, 0, 0.4) stays at 0.5.
    if (scale > 1) flat /= scale;
    float strength = glm::length(flat);
    if (strength < 1e-4f) {
        _targetSteer = 0;
        return;
    }
    Vec3 fwd = GetTransform().Forward();
    fwd.y = 0;
    // A car pointing straight up or down has no heading to measure from, so the previous target
    // stays.
    if (glm::length(fwd) < 1e-4f) return;
    float angle = math::SignedAngle(glm::normalize(fwd), flat / strength, math::Up);
    // With a 35 degree limit, a direction 17.5 degrees off the nose gives 0.5 at full length and
    // 0.25 at half length. Anything past the limit is full lock.
    _targetSteer = std::clamp(angle / std::max(1.f, maxSteerAngle), -1.f, 1.f) * math::Clamp01(strength);
}

void VehicleController::SetSteerAxis(float axis) {
    if (AcceptInput(std::isfinite(axis), kSteer, "steering")) _targetSteer = std::clamp(axis, -1.f, 1.f);
}

float VehicleController::CurrentSpeed() const {
    physics::Rigidbody* b = _body.Get() ? _body.Get() : GetComponent<physics::Rigidbody>();
    if (!b) return 0.f;
    // Compared exactly with the value AfterStep stored, so even a small difference counts as a
    // velocity set since the step.
    const Vec3 v = b->Velocity();
    // The wheels' impulses land after the world moved the body, so the velocity a step ends with
    // carries the springs' last push (a car at rest would read about one step of gravity upward).
    // The speed is the one the body moved with, unless gameplay has set a velocity since.
    return glm::length(_vehicle && v == _velocityAfterStep ? _movedVelocity : v);
}

float VehicleController::CurrentMaxSlip() const {
    float m = 0;
    for (const Wheel& w : wheels)
        if (w.grounded) m = std::max(m, w.slip);
    return m;
}

bool VehicleController::AnyWheelGrounded() const {
    return std::any_of(wheels.begin(), wheels.end(), [](const Wheel& w) { return w.grounded; });
}

void VehicleController::BeforeStep() {
    // The service hands out lists of raw collision object pointers, so what it gathered earlier is
    // dropped before this step's wheels search it.
    GetWorld().Service<WheelGround>().Invalidate();
    if (!EnsureBuilt()) return;
    const float dt = GetWorld().GetTime().FixedDeltaTime();
    // castRay takes a wheel's number from the count of hits already recorded, so the step must be
    // opened before the vehicle action casts.
    _raycaster->BeginStep();
    _raycaster->layerMask = groundLayerMask;
    _raycaster->searchInterval = std::max(1, wheelRaySearchInterval);
    _raycaster->ground = &GetWorld().Service<WheelGround>();
    ApplyControls(dt);
    Stabilise(dt);
}

void VehicleController::ApplyControls(float dt) {
    const bool active = IsActiveAndEnabled();
    // The throttle is a plain public field, so a bad value can only be caught when it is read. On
    // refusal the field itself gets the last good value back.
    if (AcceptInput(std::isfinite(CurrentAcceleration), kThrottle, "throttle"))
        _throttle = std::clamp(CurrentAcceleration, -1.f, 1.f);
    else
        CurrentAcceleration = _throttle;
    const float throttle = active ? _throttle : 0.f;
    // At a steerSpeed of 5 and a step of 0.02 s the axis moves 0.1, taking ten steps from centre
    // to full lock. A disabled car eases back to straight at the same rate.
    _steer = math::MoveTowards(_steer, active ? _targetSteer : 0.f, steerSpeed * dt);
    physics::Rigidbody& body = *_body;
    const float forwardSpeed = glm::dot(body.Velocity(), GetTransform().Forward());
    // At 11 of 22 units per second with a factor of 0.6 the share is 0.8, so 35 degrees become 28.
    // The floor of 0.1 avoids dividing by a zero maxSpeed.
    const float steerFactor = math::Lerp(1.f, highSpeedSteerFactor, std::abs(forwardSpeed) / std::max(0.1f, maxSpeed));
    const float angle = _steer * maxSteerAngle * steerFactor;
    const bool brake = active && _brake;
    const bool hand = active && _handBrake;
    const int n = static_cast<int>(wheels.size());
    const int driven =
        static_cast<int>(std::count_if(wheels.begin(), wheels.end(), [](const Wheel& w) { return w.drive; }));
    const int handWheels =
        static_cast<int>(std::count_if(wheels.begin(), wheels.end(), [](const Wheel& w) { return w.handBrake; }));
    for (int i = 0; i < n && i < _vehicle->getNumWheels(); ++i) {
        Wheel& w = wheels[i];
        w.steerAngle = w.steer ? angle : 0.f;
        _vehicle->setSteeringValue(glm::radians(w.steerAngle), i);
        float engine = 0;
        // Speed is signed along the nose, so reverse throttle while rolling forward at 10 passes
        // the test (-10 < 6) and slows the car.
        const bool belowTop = throttle > 0 ? forwardSpeed < maxSpeed : -forwardSpeed < maxReverseSpeed;
        // The foot brake cuts the engine, the hand brake does not. Two driving wheels get 3000
        // each of the default 6000.
        if (w.drive && driven > 0 && !brake && belowTop) engine = throttle * engineForce / driven;
        _vehicle->applyEngineForce(engine, i);
        // Bullet takes the brake as the largest rolling-friction impulse of one step.
        float brakeImpulse = rollingResistance / n * dt;
        // Force times step time gives the impulse: 12000 over four wheels at 0.02 s adds 60 to
        // each.
        if (brake) brakeImpulse += brakeForce / n * dt;
        if (hand && w.handBrake && handWheels > 0) brakeImpulse += handBrakeForce / handWheels * dt;
        _vehicle->setBrake(brakeImpulse, i);
        // Set anew at every step, so full grip returns once the hand brake is released; with the
        // defaults it drops from 1.6 to 0.8 while pulled.
        _vehicle->getWheelInfo(i).m_frictionSlip = frictionSlip * ((hand && w.handBrake) ? handBrakeGrip : 1.f);
    }
}

void VehicleController::Stabilise(float dt) {
    physics::Rigidbody& body = *_body;
    if (body.IsKinematic()) return;
    const Quat rot = body.Rotation();
    const Vec3 up = rot * math::Up;
    // Righting torque toward world up, critically damped so it does not rock.
    Vec3 axis = glm::cross(up, math::Up);
    float s = glm::length(axis);
    // atan2 tells tilts beyond 90 degrees from those below, which the sine alone could not.
    float tilt = std::atan2(s, glm::dot(up, math::Up));
    Vec3 w = body.AngularVelocity();
    // Spin about the car's own up axis is taken out, so the damping does not resist turning.
    Vec3 tiltRate = w - up * glm::dot(w, up);
    // Critical damping for a spring of strength k is 2 * sqrt(k), so 25 gives 10. Applied as an
    // acceleration, it needs no mass.
    Vec3 torque = -tiltRate * (2.f * std::sqrt(std::max(0.f, uprightStrength)));
    // Dividing by s makes the axis unit length. Exactly upright or upside down there is no axis to
    // turn about, and damping acts alone.
    if (s > 1e-5f) torque += axis / s * (tilt * uprightStrength);
    body.AddTorque(torque, physics::ForceMode::Acceleration);

    int grounded = 0;
    for (const Wheel& wh : wheels) grounded += wh.grounded ? 1 : 0;
    // Contacts date from the previous AfterStep. With fewer than two wheels down the sideways
    // speed is left alone, as in a jump.
    if (grounded < 2) return;
    // Cap sideways sliding: the excess above maxSideSlip fades quickly, so the car slides a little
    // but never skates.
    Vec3 v = body.Velocity();
    Vec3 right = rot * math::Right;
    float lateral = glm::dot(v, right);
    float excess = std::abs(lateral) - maxSideSlip;
    if (excess <= 0) return;
    // Sliding at 4 with a cap of 2.5 leaves an excess of 1.5; at 6 per second and 0.02 s it
    // shrinks to about 1.34, so the car slides at 3.84. Dividing, rather than subtracting, keeps a
    // long step from overshooting the cap.
    float kept = excess / (1.f + sideSlipDamping * dt);
    body.SetVelocity(v - right * (lateral > 0 ? 1.f : -1.f) * (excess - kept));
}

void VehicleController::AfterStep() {
    if (!_vehicle || !_body) return;
    btRigidBody& chassis = *_body->Native();
    _velocityAfterStep = FromBt(chassis.getLinearVelocity());
    for (int i = 0; i < static_cast<int>(wheels.size()) && i < _vehicle->getNumWheels(); ++i) {
        Wheel& w = wheels[i];
        const btWheelInfo& info = _vehicle->getWheelInfo(i);
        w.grounded = info.m_raycastInfo.m_isInContact;
        if (!w.grounded) {
            // Cleared so that an airborne wheel does not keep reporting the slip and ground of its
            // last contact.
            w.slip = w.sidewaysSlip = w.forwardSlip = 0;
            w.groundCollider.Reset();
            w.groundLayer = -1;
            continue;
        }
        w.contactPoint = FromBt(info.m_raycastInfo.m_contactPointWS);
        w.contactNormal = FromBt(info.m_raycastInfo.m_contactNormalWS);
        physics::Collider* ground = _raycaster->Hit(static_cast<std::size_t>(i));
        w.groundCollider.Reset(ground);
        w.groundLayer = ground ? ground->CachedLayer() : -1;
        // Velocity of the chassis at the contact, its rotation included; Bullet wants the point
        // relative to the centre of mass.
        const btVector3 v =
            chassis.getVelocityInLocalPoint(info.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition());
        btVector3 axle = info.m_raycastInfo.m_wheelAxleWS;
        if (axle.length2() > 0) axle.normalize();
        // Normal cross axle lies along the ground in the rolling direction: +y cross -x gives +z.
        btVector3 forward = info.m_raycastInfo.m_contactNormalWS.cross(axle);
        if (forward.length2() > 0) forward.normalize();
        w.sidewaysSlip = std::abs(v.dot(axle));
        // Bullet's skid value is 1 at full grip, so 0.75 at a forward speed of 8 reports a slip of
        // 2.
        w.forwardSlip = (1.f - std::clamp(static_cast<float>(info.m_skidInfo), 0.f, 1.f)) * std::abs(v.dot(forward));
        w.slip = std::max(w.sidewaysSlip, w.forwardSlip);
    }
}

}  // namespace engine::vehicle

// Set-up fields only; contact and slip are rewritten after every step.
ENGINE_TYPE(engine::vehicle::Wheel, "Wheel") {
    using W = engine::vehicle::Wheel;
    t.Field("localPosition", &W::localPosition);
    t.Field("steer", &W::steer);
    t.Field("drive", &W::drive);
    t.Field("handBrake", &W::handBrake);
    t.Field("particleSlipThreshold", &W::particleSlipThreshold);
}

// Tuning only, without controls or running state. Wheel geometry and suspension are read when the
// vehicle is built, so changing them on a running car waits for a rebuild, while forces, speed
// limits, steering and grip are read at every step.
ENGINE_TYPE(engine::vehicle::VehicleController, "VehicleController") {
    using V = engine::vehicle::VehicleController;
    t.Field("wheels", &V::wheels);
    t.Field("wheelBase", &V::wheelBase);
    t.Field("trackWidth", &V::trackWidth);
    t.Field("wheelHeight", &V::wheelHeight);
    t.Field("wheelRadius", &V::wheelRadius);
    t.Field("suspensionRestLength", &V::suspensionRestLength);
    t.Field("suspensionStiffness", &V::suspensionStiffness);
    t.Field("suspensionCompression", &V::suspensionCompression);
    t.Field("suspensionDamping", &V::suspensionDamping);
    t.Field("frictionSlip", &V::frictionSlip);
    t.Field("rollInfluence", &V::rollInfluence);
    t.Field("centerOfMass", &V::centerOfMass);
    t.Field("maxSteerAngle", &V::maxSteerAngle);
    t.Field("steerSpeed", &V::steerSpeed);
    t.Field("highSpeedSteerFactor", &V::highSpeedSteerFactor);
    t.Field("engineForce", &V::engineForce);
    t.Field("maxSpeed", &V::maxSpeed);
    t.Field("maxReverseSpeed", &V::maxReverseSpeed);
    t.Field("brakeForce", &V::brakeForce);
    t.Field("handBrakeForce", &V::handBrakeForce);
    t.Field("handBrakeGrip", &V::handBrakeGrip);
    t.Field("rollingResistance", &V::rollingResistance);
    t.Field("maxSideSlip", &V::maxSideSlip);
    t.Field("sideSlipDamping", &V::sideSlipDamping);
    t.Field("uprightStrength", &V::uprightStrength);
    t.Field("groundLayerMask", &V::groundLayerMask);
    t.Field("wheelRaySearchInterval", &V::wheelRaySearchInterval);
}
