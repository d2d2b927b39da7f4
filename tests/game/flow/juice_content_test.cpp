// The shipped content's feedback: what a player feels at a level-up, a ram and a car kill.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/feedback/feedback_director.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/scene/instantiate.h"
#include "engine/services/haptics.h"
#include "engine/services/player_preferences.h"
#include "game/core/action_manager.h"
#include "game/economy/garage/garage_controller.h"
#include "game/enemies/cars/car_collider_damager.h"
#include "game/enemies/health/health_controller.h"
#include "tests/support/test_world.h"

using engine::services::HapticPreset;

namespace {

struct Shipped {
    vxtest::TestWorld tw;
    engine::render::Camera* camera = nullptr;
    Shipped() {
        tw.CreateWith<Managers::ActionManager>("ActionManager");
        auto& cam = tw.Create("Main Camera");
        cam.SetTag("MainCamera");
        camera = cam.AddComponent<engine::render::Camera>();
    }
    engine::feedback::FeedbackDirector& Director() { return tw.world.Service<engine::feedback::FeedbackDirector>(); }
    const std::deque<HapticPreset>& Played() { return tw.world.Service<engine::services::Haptics>().played; }
};

TEST(ShippedJuice, ALevelUpFlashesBurstsSparksAtTheGarageAndRumbles) {
    Shipped s;
    ASSERT_NE(engine::Instantiate(s.tw.world, engine::TemplateRef{"templates/levels/arena.json"}), nullptr);
    s.tw.Step(2);
    auto* garage = Vortanix::GarageController::Instance();
    ASSERT_NE(garage, nullptr);
    auto* sparks = s.tw.world.FindObject("LevelUpFeedback")->GetComponent<engine::render::ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->ParticleCount(), 0);

    garage->LevelUp();
    s.tw.Step();
    EXPECT_GT(s.Director().FlashAlpha(), 0.3f);
    EXPECT_EQ(sparks->ParticleCount(), 60);
    ASSERT_FALSE(s.Played().empty());
    EXPECT_EQ(s.Played().back(), HapticPreset::Success);
    EXPECT_EQ(s.tw.ErrorCount(), 0);
}

TEST(ShippedJuice, EveryEnemyCarShakesTheCameraWhenItRamsAndHoldsAHitStopWhenKilled) {
    for (const char* car : {"rammer", "bomber", "gunner"}) {
        SCOPED_TRACE(car);
        Shipped s;
        engine::SceneObject* o =
            engine::Instantiate(s.tw.world, engine::TemplateRef{std::string("templates/cars/") + car + ".json"});
        ASSERT_NE(o, nullptr);
        s.tw.Step();
        o->GetComponent<Vortanix::CarColliderDamager>()->onHit.Invoke();
        s.tw.Step(3);
        EXPECT_GT(glm::length(s.camera->shakeOffset), 0.05f);
        ASSERT_FALSE(s.Played().empty());
        EXPECT_EQ(s.Played().back(), HapticPreset::HeavyImpact);

        s.tw.StepSeconds(0.5);
        const float scale = s.tw.world.GetTime().TimeScale();
        o->GetComponent<Vortanix::HealthController>()->Kill();
        s.tw.Step();
        EXPECT_TRUE(s.Director().Frozen());
        s.tw.StepSeconds(0.1);
        EXPECT_FALSE(s.Director().Frozen());
        EXPECT_FLOAT_EQ(s.tw.world.GetTime().TimeScale(), scale);
        EXPECT_EQ(s.tw.ErrorCount(), 0);
    }
}

TEST(ShippedJuice, ReducedMotionKeepsTheRumbleAndDropsTheShakeAndTheHitStop) {
    Shipped s;
    s.tw.world.Service<engine::services::PlayerPreferences>().reducedMotion = true;
    engine::SceneObject* o = engine::Instantiate(s.tw.world, engine::TemplateRef{"templates/cars/rammer.json"});
    ASSERT_NE(o, nullptr);
    s.tw.Step();
    o->GetComponent<Vortanix::CarColliderDamager>()->onHit.Invoke();
    s.tw.Step(3);
    EXPECT_EQ(s.camera->shakeOffset, engine::Vec3(0));
    EXPECT_EQ(s.Played().size(), 1u);
    o->GetComponent<Vortanix::HealthController>()->Kill();
    s.tw.Step();
    EXPECT_FALSE(s.Director().Frozen());
}

}  // namespace
