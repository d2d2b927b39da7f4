// The player's car leaves fire at its slipping wheels once it carries the fire trail; other cars, and
// the player's car without it, leave the kit's smoke.
#include <gtest/gtest.h>

#include "engine/core/particle_emitter.h"
#include "engine/vehicle/wheel.h"
#include "game/economy/consumables/iconsumable_controller.h"
#include "game/vehicle/car_wheel_effects.h"
#include "tests/support/test_world.h"

namespace {

using engine::SceneObject;
using Vortanix::CarWheelEffects;
using Vortanix::WeaponType;

struct Emitter : engine::Component, engine::IParticleEmitter {
    void EmitAt(engine::Vec3, int) override {}
};

struct Consumables : Vortanix::Consumables::IConsumableController {
    bool fireTrail = false;
    void WearConsumable(const Vortanix::Consumables::Consumable&) override {}
    bool CanPlayerWearNewWeapon() const override { return true; }
    bool CarriesWeapon(WeaponType type) const override { return fireTrail && type == WeaponType::FireTrail; }
    bool IsWeaponActive(WeaponType type) const override { return CarriesWeapon(type); }
    bool WeaponAccepts(const Vortanix::Consumables::WeaponUpgrade&) const override { return false; }
};

TEST(CarWheelEffects, FireOnlyForThePlayersCarCarryingTheFireTrail) {
    vxtest::TestWorld tw;
    SceneObject& smoke = tw.Create("smoke");
    SceneObject& flames = tw.Create("flames");
    engine::IParticleEmitter* smokeFx = smoke.AddComponent<Emitter>();
    engine::IParticleEmitter* fireFx = flames.AddComponent<Emitter>();
    auto* fx = tw.Create("car").AddComponent<CarWheelEffects>();
    fx->asphaltSmoke.Reset(&smoke);
    Consumables consumables;
    Vortanix::Consumables::IConsumableController::Register(&consumables);

    struct Case {
        CarWheelEffects::Type side;
        bool carriesFireTrail;
        bool fireSlot;
        bool expectFire;
    };
    for (const Case& c : {Case{CarWheelEffects::Type::Player, true, true, true},
                          Case{CarWheelEffects::Type::Player, false, true, false},
                          Case{CarWheelEffects::Type::Enemy, true, true, false},
                          Case{CarWheelEffects::Type::Player, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(c.side) << " fire trail "
                                        << c.carriesFireTrail << " fire slot " << c.fireSlot);
        fx->type = c.side;
        consumables.fireTrail = c.carriesFireTrail;
        fx->fire.Reset(c.fireSlot ? &flames : nullptr);
        EXPECT_EQ(fx->SelectParticles(engine::vehicle::Wheel{}), c.expectFire ? fireFx : smokeFx);
    }
    Vortanix::Consumables::IConsumableController::Register(nullptr);
}

}  // namespace
