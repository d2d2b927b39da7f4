#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::render;

namespace {

struct ParticleFixture : ::testing::Test {
    vxtest::TestWorld tw;
    ParticleSystem* ps = nullptr;
    void SetUp() override {
        auto& o = tw.Create("Fx");
        ps = o.AddComponent<ParticleSystem>();
        ps->Stop(true);  // made with play-on-awake; the tests start from silence
        ps->startLifetime = 1;
        ps->startSpeed = 2;
    }
};

TEST_F(ParticleFixture, EmitsExactlyTheCountAskedAndExpiresThemAtTheirLifetime) {
    ps->Emit(7);
    EXPECT_EQ(ps->ParticleCount(), 7);
    for (const Particle& p : ps->Particles()) {
        EXPECT_FLOAT_EQ(p.startLifetime, 1);
        EXPECT_FLOAT_EQ(p.remainingLifetime, 1);
        EXPECT_NEAR(glm::length(p.velocity), 2, 1e-4f);
    }
    tw.Step(59);  // 59/60 s
    EXPECT_EQ(ps->ParticleCount(), 7);
    EXPECT_NEAR(ps->Particles()[0].remainingLifetime, 1.f / 60, 1e-4f);
    tw.Step(1);  // exactly 1 s
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleFixture, MaxParticlesCapsBurstsAndEmitAtMovesTheSystem) {
    ps->maxParticles = 5;
    ps->EmitAt({3, 0, 0}, 9);
    EXPECT_EQ(ps->ParticleCount(), 5);
    ps->shape = ParticleShape::Point;
    ps->maxParticles = 10;
    ps->Emit(1);
    EXPECT_EQ(ps->Particles().back().position, Vec3(3, 0, 0));
}

TEST_F(ParticleFixture, EmitsAtItsRateAndStopsAfterItsDurationWhenNotLooping) {
    ps->looping = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 20;
    ps->startLifetime = 5;
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    tw.Step(45);  // 0.75 s: emission ended at 0.5 s
    EXPECT_EQ(ps->ParticleCount(), 10);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying());  // until the last particle dies
    tw.StepSeconds(5);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleFixture, GravityPullsAndConeDirectionsStayWithinTheAngle) {
    ps->shape = ParticleShape::Cone;
    ps->shapeAngle = 20;
    ps->shapeRadius = 0;
    ps->gravityModifier = 1;
    ps->Emit(50);
    for (const Particle& p : ps->Particles())
        EXPECT_LE(glm::degrees(std::acos(glm::dot(glm::normalize(p.velocity), math::Up))), 20.01f);
    Vec3 v0 = ps->Particles()[0].velocity;
    tw.Step(30);
    EXPECT_NEAR(ps->Particles()[0].velocity.y, v0.y - 9.81f * 0.5f, 1e-3f);
}

TEST_F(ParticleFixture, WrittenParticlesReplaceTheLiveOnesAndEndedOnesAreRemoved) {
    ps->Emit(3);
    std::vector<Particle> buffer(10);
    ASSERT_EQ(ps->GetParticles(buffer), 3);
    buffer[0].position = {1, 2, 3};
    buffer[1].remainingLifetime = 0;
    buffer[2].startColor = Color::Red();
    ps->SetParticles(buffer, 3);
    ASSERT_EQ(ps->ParticleCount(), 2);
    EXPECT_EQ(ps->Particles()[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(ps->Particles()[1].startColor, Color::Red());
}

}  // namespace
