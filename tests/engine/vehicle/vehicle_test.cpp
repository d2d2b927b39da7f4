#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/layers.h"
#include "engine/core/particle_emitter.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_controller.h"
#include "engine/vehicle/wheel_effects.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::physics;
using namespace engine::vehicle;

namespace {

constexpr float kStep = 0.02f;

struct FakeEmitter : Component, IParticleEmitter {
    int emitted = 0;
    Vec3 last{0};
    void EmitAt(Vec3 p, int count) override {
        emitted += count;
        last = p;
    }
};

class VehicleTest : public ::testing::Test {
protected:
    vxtest::TestWorld tw;
    SceneObject* floor = nullptr;
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* kit = nullptr;

    void SetUp() override {
        Layers::Reset();
        tw.world.GetTime().SetFixedDeltaTime(kStep);
        floor = &tw.Create("floor");
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {400, 1, 400};
        car = &tw.Create("car");
        car->GetTransform().SetPosition({0, 0.9f, 0});
        body = car->AddComponent<Rigidbody>();
        body->mass = 800;
        body->drag = 0.05f;
        car->AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
        kit = car->AddComponent<VehicleController>();
        Seconds(1);  // settle on the wheels
    }
    void TearDown() override { Layers::Reset(); }
    void Seconds(float s) { tw.Step(static_cast<int>(s / kStep + 0.5f), kStep); }
    int Grounded() const {
        auto& w = kit->Wheels();
        return static_cast<int>(std::count_if(w.begin(), w.end(), [](const Wheel& x) { return x.grounded; }));
    }
};

TEST_F(VehicleTest, RestsOnItsFourWheels) {
    Seconds(2);
    // The springs push after the world has moved the body, so its velocity ends each step about one
    // step of gravity upward; the speed is the one it moved with: still.
    float fastest = 0;
    for (int i = 0; i < 50; ++i) {
        tw.Step(1, kStep);
        fastest = std::max(fastest, kit->CurrentSpeed());
    }
    EXPECT_LT(fastest, 0.05f);
    ASSERT_EQ(kit->Wheels().size(), 4u);
    EXPECT_EQ(Grounded(), 4);
    EXPECT_LT(math::FlatLength(body->Velocity()), 0.02f);
    EXPECT_LT(kit->CurrentMaxSlip(), 0.2f);
    EXPECT_EQ(kit->Wheels()[0].groundCollider.Get(), floor->GetComponent<BoxCollider>());
    EXPECT_NEAR(kit->Wheels()[0].contactPoint.y, 0, 0.02f);
    float y = car->GetTransform().Position().y;
    EXPECT_GT(y, 0.4f);  // the wheels carry it, the chassis does not lie on the floor
}

TEST_F(VehicleTest, ThrottleAcceleratesItForward) {
    kit->CurrentAcceleration = 1;
    Seconds(2);
    EXPECT_GT(kit->CurrentSpeed(), 6.f);
    Vec3 p = car->GetTransform().Position();
    EXPECT_GT(p.z, 5.f);
    EXPECT_LT(std::abs(p.x), 0.5f);
    // The speed the body moved with: the velocity less this step's push of the wheels.
    EXPECT_NEAR(kit->CurrentSpeed(), glm::length(body->Velocity()), 0.3f);
    body->SetVelocity({0, 0, 3});
    EXPECT_FLOAT_EQ(kit->CurrentSpeed(), 3) << "a velocity set by gameplay reads at once";
}

TEST_F(VehicleTest, NegativeThrottleBacksItUpToItsReverseTopSpeed) {
    kit->maxReverseSpeed = 4;
    kit->CurrentAcceleration = -1;
    Seconds(3);
    const float forwardSpeed = glm::dot(body->Velocity(), car->GetTransform().Forward());
    EXPECT_LT(forwardSpeed, -3.f);
    EXPECT_GT(forwardSpeed, -4.5f) << "no reverse drive above maxReverseSpeed";
    EXPECT_LT(car->GetTransform().Position().z, -4.f);
    // Throttle below -1 is read as -1.
    kit->CurrentAcceleration = -5;
    Seconds(1);
    EXPECT_GT(glm::dot(body->Velocity(), car->GetTransform().Forward()), -4.5f);
}

TEST_F(VehicleTest, NonFiniteControlsAreRefusedWithOneWarningAndTheLastGoodValueKept) {
    kit->CurrentAcceleration = 0.5f;
    kit->SetSteerAxis(0.4f);
    Seconds(1);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 20; ++i) {
        kit->CurrentAcceleration = i % 2 ? nan : inf;
        kit->SetSteerWithDirection({i % 2 ? nan : 1e30f * 1e30f, 0, 1});
        kit->SetSteerAxis(nan);
        tw.Step(1, kStep);
    }
    EXPECT_EQ(tw.log->Count(LogLevel::Warning), 1) << "one for the whole run of bad input";
    EXPECT_TRUE(tw.HasWarning("VehicleController on \"car\" refused a non-finite steering input; keeping the last one"));
    EXPECT_FLOAT_EQ(kit->CurrentAcceleration, 0.5f);
    EXPECT_FLOAT_EQ(kit->SteerAxis(), 0.4f);
    const Vec3 p = car->GetTransform().Position(), v = body->Velocity();
    EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z));
    EXPECT_GT(kit->CurrentSpeed(), 2.f) << "it drives on with the last good throttle";

    // A huge but finite direction is a full-strength direction, not an overflow.
    kit->SetSteerWithDirection({1e30f, 0, 0});
    EXPECT_FLOAT_EQ(kit->SteerAxis(), 1.f);
    // Good values clear the refusal; a later bad one warns again.
    kit->CurrentAcceleration = 0.3f;
    tw.Step(1, kStep);
    kit->CurrentAcceleration = nan;
    tw.Step(1, kStep);
    EXPECT_EQ(tw.log->Count(LogLevel::Warning), 2);
}

TEST_F(VehicleTest, TurnsTowardADirectionOnItsRight) {
    kit->CurrentAcceleration = 0.6f;
    for (int i = 0; i < 150; ++i) {
        kit->SetSteerWithDirection({1, 0, 0});
        tw.Step(1, kStep);
    }
    EXPECT_GT(car->GetTransform().Forward().x, 0.7f);
    EXPECT_GT(car->GetTransform().Position().x, 1.f);
    EXPECT_GT(kit->Wheels()[0].steerAngle, 0.f);  // the front wheels point right
    EXPECT_EQ(kit->Wheels()[2].steerAngle, 0.f);  // the rear ones do not steer
}

TEST_F(VehicleTest, BrakeStopsIt) {
    kit->CurrentAcceleration = 1;
    Seconds(2);
    ASSERT_GT(kit->CurrentSpeed(), 6.f);
    kit->CurrentAcceleration = 0;
    kit->SetBreak(true);
    Seconds(3);
    EXPECT_LT(kit->CurrentSpeed(), 0.3f);
}

TEST_F(VehicleTest, SlidingSidewaysReportsSlipAboveTheWheelsThreshold) {
    body->SetVelocity({8, 0, 0});
    tw.Step(2, kStep);
    EXPECT_GT(kit->CurrentMaxSlip(), kit->Wheels()[0].particleSlipThreshold);
    Seconds(3);
    EXPECT_LT(kit->CurrentMaxSlip(), 0.3f);  // the tyres caught it
}

TEST_F(VehicleTest, LiftedWheelsAreNotGrounded) {
    car->GetTransform().SetPosition({0, 5, 0});
    tw.Step(1, kStep);
    EXPECT_EQ(Grounded(), 0);
    EXPECT_FALSE(kit->AnyWheelGrounded());
    EXPECT_EQ(kit->CurrentMaxSlip(), 0.f);
    EXPECT_FALSE(kit->Wheels()[0].groundCollider);
}

TEST_F(VehicleTest, WheelsLookThroughTriggers) {
    SceneObject& pad = tw.Create("pickup");
    auto* c = pad.AddComponent<BoxCollider>();
    c->size = {10, 3, 10};
    c->isTrigger = true;
    tw.Step(2, kStep);
    EXPECT_EQ(Grounded(), 4);
    EXPECT_EQ(kit->Wheels()[1].groundCollider.Get(), floor->GetComponent<BoxCollider>());
}

TEST_F(VehicleTest, DisabledCarNeitherDrivesNorSteersButStandsOnItsWheels) {
    kit->SetEnabled(false);
    kit->CurrentAcceleration = 1;
    kit->SetSteerAxis(1);
    Seconds(2);
    EXPECT_LT(kit->CurrentSpeed(), 0.3f);
    EXPECT_EQ(kit->Wheels()[0].steerAngle, 0.f);
    EXPECT_EQ(Grounded(), 4);
    kit->SetEnabled(true);
    Seconds(1);
    EXPECT_GT(kit->CurrentSpeed(), 1.f);
}

TEST_F(VehicleTest, StaysOnItsWheelsUnderFullThrottleAndFullLock) {
    kit->CurrentAcceleration = 1;
    float lowestUp = 1;
    for (int i = 0; i < 400; ++i) {
        kit->SetSteerAxis(i < 200 ? 1.f : -1.f);
        kit->SetHandBrake(i % 100 > 80);
        tw.Step(1, kStep);
        lowestUp = std::min(lowestUp, car->GetTransform().Up().y);
    }
    EXPECT_GT(lowestUp, 0.85f);
    EXPECT_GT(kit->CurrentSpeed(), 3.f);
}

TEST_F(VehicleTest, WheelEffectsEmitGroundOrAsphaltSmokeByTheGroundsLayer) {
    for (bool loose : {true, false}) {
        SCOPED_TRACE(loose ? "ground in mask" : "asphalt");
        SceneObject& smoke = tw.Create("smoke");
        SceneObject& asphalt = tw.Create("asphalt");
        auto* groundFx = smoke.AddComponent<FakeEmitter>();
        auto* asphaltFx = asphalt.AddComponent<FakeEmitter>();
        auto* fx = car->AddComponent<WheelEffects>();
        fx->groundSmoke.Reset(&smoke);
        fx->asphaltSmoke.Reset(&asphalt);
        fx->groundLayerMask = loose ? 1u : 0u;  // the floor is on layer 0
        tw.Step(5, kStep);
        EXPECT_EQ(groundFx->emitted + asphaltFx->emitted, 0);  // standing still: no slip

        body->SetVelocity({8, 0, 0});
        tw.Step(3, kStep);
        FakeEmitter* used = loose ? groundFx : asphaltFx;
        FakeEmitter* unused = loose ? asphaltFx : groundFx;
        EXPECT_GT(used->emitted, 0);
        EXPECT_EQ(unused->emitted, 0);
        EXPECT_NEAR(used->last.y, 0, 0.05f);
        tw.world.DestroyNow(*fx);
        Seconds(3);
    }
}

TEST_F(VehicleTest, WheelsThatSearchTheWorldLessOftenDriveTheSameAndNoticeGroundComingAndGoing) {
    // Same throttle, once searching every step and once every fifth.
    float distance[2];
    for (int k = 0; k < 2; ++k) {
        kit->wheelRaySearchInterval = k == 0 ? 1 : 5;
        car->GetTransform().SetPositionAndRotation({0, 0.9f, 0}, Quat(1, 0, 0, 0));
        body->SetVelocity(Vec3(0));
        Seconds(1);
        kit->CurrentAcceleration = 1;
        Seconds(2);
        kit->CurrentAcceleration = 0;
        distance[k] = car->GetTransform().Position().z;
        kit->SetBreak(true);
        Seconds(2);
        kit->SetBreak(false);
    }
    EXPECT_NEAR(distance[1], distance[0], 0.02f * distance[0]);
    EXPECT_EQ(Grounded(), 4);

    // A plate slid in under the standing car is stood on within the interval.
    auto& plate = tw.Create("plate");
    plate.GetTransform().SetPosition({0, 0.05f, car->GetTransform().Position().z});
    plate.AddComponent<BoxCollider>()->size = {6, 0.1f, 8};
    tw.Step(6, kStep);
    EXPECT_NEAR(kit->Wheels()[0].contactPoint.y, 0.1f, 0.02f);
    EXPECT_EQ(kit->Wheels()[0].groundCollider.Get(), plate.GetComponent<BoxCollider>());
    // Ground that goes is never tested again: the wheels fall back to the floor.
    tw.world.DestroyNow(plate);
    tw.Step(1, kStep);
    Seconds(0.5f);
    EXPECT_EQ(kit->Wheels()[0].groundCollider.Get(), floor->GetComponent<BoxCollider>());
    EXPECT_EQ(Grounded(), 4);
}

}  // namespace
