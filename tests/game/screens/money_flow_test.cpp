// Coins of a burst fly by the particle system's own rules, then glide to the screen aim and announce
// their arrival one by one.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "game/screens/money_flow_controller.h"
#include "tests/support/test_world.h"

TEST(MoneyFlow, CoinsGlideToTheAimAndEachArrivalIsAnnounced) {
    vxtest::TestWorld tw;
    engine::SceneObject& cam = tw.Create("Camera");
    cam.SetTag("MainCamera");
    auto* camera = cam.AddComponent<engine::render::Camera>();
    engine::SceneObject& o = tw.Create("MoneyFlow");
    engine::render::ParticleSystem* particles = nullptr;
    Helpers::MoneyFlowController* flow = nullptr;
    {
        engine::World::CreationBatch batch(tw.world);  // fields first, as a scene sets them
        particles = o.AddComponent<engine::render::ParticleSystem>();
        particles->playOnAwake = false;
        particles->startLifetime = 1;
        particles->startSpeed = 2;
        particles->maxParticles = 10;
        flow = o.AddComponent<Helpers::MoneyFlowController>();
        flow->flowStartLifeTime = 0.3f;
        flow->deltaBetweenEmits = 0.1f;
    }
    int arrived = 0;
    engine::ScopedConnection c = flow->moneyDestroyed.Connect([&] { ++arrived; });
    tw.Step();

    flow->Burst({0, 0, 20}, 4);
    tw.StepSeconds(0.05);
    EXPECT_EQ(particles->ParticleCount(), 1) << "one coin per emission, a tenth of a second apart";
    tw.StepSeconds(0.8);
    const engine::Vec3 aim = camera->ViewportToWorldPoint({flow->ViewPortAim, flow->planeDistance});
    ASSERT_GT(particles->ParticleCount(), 0);
    const engine::render::Particle& first = particles->Particles().front();
    ASSERT_GT(first.Age(), 0.8f);
    EXPECT_LT(glm::length(first.position - aim), 0.35f * glm::length(engine::Vec3(0, 0, 20) - aim))
        << "most of the way to the aim";
    tw.StepSeconds(0.6);
    EXPECT_EQ(arrived, 4);
    EXPECT_EQ(particles->ParticleCount(), 0);
}
