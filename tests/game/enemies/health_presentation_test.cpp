/*
 * Checks what the player sees of a unit's health: floating damage numbers, the health bar and the
 * flash on its materials. The fixture makes a unit first and then hangs the views on it with
 * MakeBar, MakeSpawner and MakeModel, because each view looks for a HealthController when it is
 * set up. Tests then hurt the unit, step the world and read alphas, fills, texts and material
 * values. Times given in frames count on the default step of 1/60 s. The last tests combine the
 * views, send units through the object pool and leave the controller out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/pool/object_pool.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/world_text.h"
#include "game/enemies/health/damage_material_controller.h"
#include "game/enemies/health/damage_text_spawner.h"
#include "game/enemies/health/health_bar.h"
#include "game/enemies/health/health_controller.h"
#include "tests/support/test_world.h"

using engine::Color;
using engine::SceneObject;
using engine::Vec3;
using engine::World;
using engine::render::Material;
using engine::render::MeshRenderer;
using engine::ui::Image;
using engine::ui::WorldText;
using Vortanix::DamageMaterialController;
using Vortanix::DamageTextSpawner;
using Vortanix::HealthBar;
using Vortanix::HealthController;

namespace {

// Renderers with this material get a private copy that flashes; those with the other one are there
// to show that nothing else changes.
constexpr const char* kAimMaterial = "render/materials/enemy.json";
constexpr const char* kOtherMaterial = "render/materials/lit.json";

struct Bar {
    HealthBar* bar;
    Image* foreground;
    Image* background;
    Image* frame;
};

struct Model {
    DamageMaterialController* controller;
    MeshRenderer* body;    // uses the aimed material
    MeshRenderer* wheel;   // uses another one
};

class HealthPresentation : public ::testing::Test {
protected:
    // Keeps the controller's default health, which the tests take to be 100: Damage(10) is
    // expected to leave a ratio of 0.9.
    HealthController& Unit() { return *tw.CreateWith<HealthController>("unit"); }

    Bar MakeBar(SceneObject& parent, const std::function<void(HealthBar&)>& tune = {}) {
        auto& o = tw.Create("bar", &parent);
        // Holds back the hooks of the components added below until the bar has its images and
        // `tune` has run.
        World::CreationBatch batch(tw.world);
        Bar b{};
        // The frame is never handed to the bar, yet the tests expect it to fade with the other
        // two, so the bar has to find it among its children.
        b.frame = tw.Create("frame", &o).AddComponent<Image>();
        b.background = tw.Create("background", &o).AddComponent<Image>();
        b.foreground = tw.Create("foreground", &o).AddComponent<Image>();
        b.bar = o.AddComponent<HealthBar>();
        b.bar->foregroundBar = b.foreground;
        b.bar->backgroundBar = b.background;
        if (tune) tune(*b.bar);
        return b;
    }

    DamageTextSpawner& MakeSpawner(SceneObject& parent, float radius = 0) {
        auto& o = tw.Create("numbers", &parent);
        // This height matters: the test of the rising number expects it to end at this 2 plus the
        // rise of 1.
        o.GetTransform().SetLocalPosition({0, 2, 0});
        World::CreationBatch batch(tw.world);
        auto* s = o.AddComponent<DamageTextSpawner>();
        s->textTemplate = {"templates/damage_number.json"};
        // A radius of 0 leaves no random offset; the one test that checks the scatter passes 1.
        s->randomnessRadius = radius;
        return *s;
    }

    /// Numbers currently shown by a spawner (pooled copies handed out under it).
    static std::vector<SceneObject*> Numbers(DamageTextSpawner& s) {
        std::vector<SceneObject*> out;
        // Copies that went back to the pool are inactive and so left out. The result follows child
        // order, and the tests read a later number at a higher index.
        for (engine::Transform* c : s.GetTransform().Children())
            if (c->Owner().ActiveSelf() && c->Owner().GetComponent<WorldText>()) out.push_back(&c->Owner());
        return out;
    }
    static std::string TextOf(SceneObject& number) { return number.GetComponent<WorldText>()->GetText(); }

    Model MakeModel(SceneObject& unit) {
        World::CreationBatch batch(tw.world);
        Model m{};
        m.body = tw.Create("body", &unit).AddComponent<MeshRenderer>();
        m.body->material = kAimMaterial;
        m.wheel = tw.Create("wheel", &unit).AddComponent<MeshRenderer>();
        m.wheel->material = kOtherMaterial;
        // Sits on the unit itself, above both renderers. The batch lets the renderers get their
        // materials before the controller's hooks look for the aimed one.
        m.controller = unit.AddComponent<DamageMaterialController>();
        m.controller->aimMaterial.path = kAimMaterial;
        m.controller->deadTexture.asset = deadTexture;
        return m;
    }

    // The material the renderer really draws with in slot 0: its private copy if it has one,
    // otherwise the shared material.
    static std::shared_ptr<Material> Copy(MeshRenderer& r) { return r.DrawMaterial(0); }

    vxtest::TestWorld tw;
    // Initialised from tw, so it must stay declared after it.
    engine::tween::TweenManager& tweens = tw.world.Service<engine::tween::TweenManager>();
    // Compared by pointer, so its pixel has no bearing on the tests.
    std::shared_ptr<engine::render::Texture> deadTexture =
        std::make_shared<engine::render::Texture>(1, 1, std::vector<std::uint8_t>{40, 40, 40, 255}, "dead");
};

// --- damage numbers ------------------------------------------------------------------------------

TEST(DamageNumberText, ShowsAtMostOneDecimalWithoutTrailingZero) {
    struct Case {
        float damage;
        const char* text;
    };
    // Rounded to one decimal, then a trailing zero is dropped: 12.96 becomes 13.0 and shows as
    // "13". 7.25 is exact in binary and must go up to 7.3, where a plain %.1f usually gives 7.2.
    // 0.04 shows as "0", without a decimal.
    const Case cases[] = {{12.34f, "12.3"}, {12.0f, "12"}, {12.96f, "13"}, {7.25f, "7.3"},
                          {0.04f, "0"},     {100.f, "100"}, {0.5f, "0.5"}, {-2.5f, "-2.5"}};
    for (const Case& c : cases) EXPECT_EQ(DamageTextSpawner::FormatDamage(c.damage), c.text) << c.damage;
}

TEST_F(HealthPresentation, ThrottledDamageIsHeldAndAddedToTheNextNumber) {
    auto& unit = Unit();
    auto& spawner = MakeSpawner(unit.Owner());

    unit.Damage(12.34f);
    auto shown = Numbers(spawner);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(TextOf(*shown[0]), "12.3");

    tw.Step(3);
    unit.Damage(2.5f);  // three frames later: held back
    EXPECT_EQ(Numbers(spawner).size(), 1u);
    EXPECT_FLOAT_EQ(spawner.WaitingDamage(), 2.5f);

    tw.Step(6);
    unit.Damage(1);  // nine frames after the first: still held
    EXPECT_EQ(Numbers(spawner).size(), 1u);

    tw.Step(1);
    unit.Damage(8.5f);  // ten frames after the first: shown with everything held
    shown = Numbers(spawner);
    ASSERT_EQ(shown.size(), 2u);
    // 2.5 + 1 + 8.5 = 12. The 0.04 that rounding hid in the first number is not carried over.
    EXPECT_EQ(TextOf(*shown[1]), "12");
    EXPECT_FLOAT_EQ(spawner.WaitingDamage(), 0);
}

// Poison deals a little damage every frame: the numbers follow game time, not the frame rate, and
// lose none of what was dealt.
TEST_F(HealthPresentation, PoisonTicksShowAFewNumbersPerSecondCarryingAllTheDamage) {
    auto& unit = Unit();
    auto& spawner = MakeSpawner(unit.Owner());
    spawner.minSecondsBetweenSpawns = 0.5f;
    const float before = unit.health;
    int numbers = 0;
    float shown = 0;
    // 150 frames are 2.5 s, half a second longer than the poison, so its end falls inside the
    // loop.
    for (int frame = 0; frame < 150; ++frame) {
        // Read before the frame runs, because showing a number sets the waiting damage back to
        // zero.
        const float held = spawner.WaitingDamage();
        const float health = unit.health;
        if (frame == 0)
            unit.GivePoison(3, 2);  // its first tick is dealt at once
        else
            tw.Step();
        const float tick = health - unit.health;
        // Damage was dealt and nothing is waiting, so a number appeared in this frame, carrying
        // what was held before plus this tick.
        if (tick > 0 && spawner.WaitingDamage() == 0) {
            ++numbers;
            shown += held + tick;
        }
    }
    // Two seconds of poison, one number each half second (a tenth of the ticks would be 12).
    EXPECT_GE(numbers, 3);
    EXPECT_LE(numbers, 4);
    // What was shown plus what still waits equals the health lost, so throttling drops nothing.
    // The total is 3 a second for 2 s, which makes 6.
    EXPECT_NEAR(shown + spawner.WaitingDamage(), before - unit.health, 1e-3);
    EXPECT_NEAR(before - unit.health, 6, 0.1);
}

TEST_F(HealthPresentation, NumberRisesFacesTheCameraAndReturnsToThePoolOpaque) {
    auto& cam = tw.Create("camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::render::Camera>();
    cam.GetTransform().SetPosition({0, 10, -10});
    cam.GetTransform().LookAt({0, 0, 0});
    auto& unit = Unit();
    // Off the camera's axis on purpose: here the camera's forward direction and the direction
    // towards the camera differ, so the check below can tell them apart.
    unit.Owner().GetTransform().SetPosition({5, 0, 5});
    auto& spawner = MakeSpawner(unit.Owner(), 1);

    unit.Damage(10);
    ASSERT_EQ(Numbers(spawner).size(), 1u);
    // Stays valid after the number has gone, since the pool keeps the copy and just makes it
    // inactive.
    SceneObject& number = *Numbers(spawner)[0];
    auto* text = number.GetComponent<WorldText>();
    const Vec3 at = number.GetTransform().Position();
    const Vec3 origin = spawner.GetTransform().Position();
    EXPECT_LE(std::abs(at.x - origin.x), 1.f);
    EXPECT_LE(std::abs(at.z - origin.z), 1.f);
    // The random offset applies to x and z; the height is exactly the spawner's.
    EXPECT_NEAR(at.y, origin.y, 1e-4);

    tw.Step(28);  // nearly the whole rise of 0.5 s
    // The rise ends at the spawner's own local height plus the distance, in the spawner's space.
    EXPECT_NEAR(number.GetTransform().LocalPosition().y, 2 + 1, 0.05);
    // The number takes over the camera's own direction instead of turning towards its position,
    // which keeps the text parallel to the screen.
    const Vec3 facing = number.GetTransform().Forward();
    const Vec3 camForward = cam.GetTransform().Forward();
    EXPECT_NEAR(facing.x, camForward.x, 1e-4);
    EXPECT_NEAR(facing.y, camForward.y, 1e-4);
    EXPECT_NEAR(facing.z, camForward.z, 1e-4);

    // 28 frames plus 0.1 s is about 0.57 s, past the 0.5 s that a number lives.
    tw.StepSeconds(0.1);
    EXPECT_FALSE(number.ActiveSelf());
    EXPECT_TRUE(Numbers(spawner).empty());
    tw.StepSeconds(1);  // the fade must not go on dimming the kept copy
    EXPECT_FLOAT_EQ(text->Alpha(), 1);
}

// --- health bar ----------------------------------------------------------------------------------

TEST_F(HealthPresentation, BarHidesAtFullHealthShowsOnChangeAndStaysUnderTheThreshold) {
    auto& unit = Unit();
    Bar b = MakeBar(unit.Owner());
    auto alphas = [&] { return std::vector<float>{b.frame->Alpha(), b.background->Alpha(), b.foreground->Alpha()}; };

    tw.Step();
    // Turns false as soon as hiding begins; the alphas need the following 0.3 s to reach zero.
    EXPECT_FALSE(b.bar->IsShowing());
    tw.StepSeconds(0.3);
    EXPECT_EQ(alphas(), (std::vector<float>{0, 0, 0}));

    unit.Damage(10);
    EXPECT_TRUE(b.bar->IsShowing());
    tw.StepSeconds(0.3);
    EXPECT_EQ(alphas(), (std::vector<float>{1, 1, 1}));
    tw.StepSeconds(1);  // ratio 0.9 is above the threshold: hidden again once the show time is over
    EXPECT_FALSE(b.bar->IsShowing());

    unit.Damage(10);  // ratio 0.8: never hidden
    // Far longer than the show time that hid the bar at 0.9, so a ratio of 0.8 must be what keeps
    // it up.
    tw.StepSeconds(3);
    EXPECT_TRUE(b.bar->IsShowing());
    EXPECT_EQ(alphas(), (std::vector<float>{1, 1, 1}));
    EXPECT_FLOAT_EQ(b.foreground->FillAmount(), 0.8f);
}

TEST_F(HealthPresentation, HiddenBarSwitchesItsCanvasOffOnceFadedAndOnWhenShown) {
    auto& unit = Unit();
    Bar b = MakeBar(unit.Owner());
    // Added after MakeBar has closed its batch, so the bar has to pick up the canvas later than
    // its own creation.
    auto* canvas = b.bar->Owner().AddComponent<engine::ui::Canvas>();
    canvas->renderMode = engine::ui::CanvasRenderMode::WorldSpace;

    tw.Step();
    EXPECT_FALSE(b.bar->IsShowing());
    EXPECT_TRUE(canvas->IsActiveAndEnabled()) << "still fading out";
    tw.StepSeconds(0.3);
    EXPECT_FALSE(canvas->IsActiveAndEnabled());

    unit.Damage(10);
    EXPECT_TRUE(canvas->IsActiveAndEnabled());
    tw.StepSeconds(1.1);  // shown, then fading out again...
    // The next hit must land during the fade-out; if the bar were still showing, the rest of the
    // test would prove nothing.
    ASSERT_FALSE(b.bar->IsShowing());
    unit.Damage(1);  // ...when a hit shows it once more: the fade-out's end must not switch it off
    tw.StepSeconds(0.3);
    EXPECT_TRUE(canvas->IsActiveAndEnabled());
    EXPECT_FLOAT_EQ(b.foreground->Alpha(), 1);
}

TEST_F(HealthPresentation, BackgroundWaitsItsDelayWhichAFurtherHitDoesNotRestart) {
    auto& unit = Unit();
    Bar b = MakeBar(unit.Owner(), [](HealthBar& bar) {
        // A bar that is already visible skips the reset of both fills on appearing, which would
        // hide the delay being tested.
        bar.onlyShowOnDamage = false;
        bar.backgroundDelay = 2;
    });
    tw.StepSeconds(2.5);  // the countdown armed at creation is over

    unit.Damage(50);
    tw.StepSeconds(0.6);  // 0.5 fill units at 1 unit per second
    EXPECT_FLOAT_EQ(b.foreground->FillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(b.background->FillAmount(), 1);

    tw.StepSeconds(1);
    // 1.6 s after the first hit. If this one restarted the 2 s delay, the background would stay at
    // 1 until 3.6 s.
    unit.Damage(10);
    tw.StepSeconds(0.3);  // 1.9 s after the first hit
    EXPECT_FLOAT_EQ(b.foreground->FillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(b.background->FillAmount(), 1);

    tw.StepSeconds(0.9);  // caught up from 2 s after the first hit: 0.6 units take 0.6 s
    // Now 2.8 s after the first hit: the background set off at 2 s and needed 0.6 s to go from 1
    // to 0.4.
    EXPECT_NEAR(b.background->FillAmount(), 0.4f, 1e-4);
}

TEST_F(HealthPresentation, AShownBarKeepsTheTrailOfTheHealthJustLost) {
    auto& unit = Unit();
    Bar b = MakeBar(unit.Owner());  // shown only on damage, the default
    tw.StepSeconds(0.5);
    unit.Damage(50);  // appears: both fills start at the health now
    tw.StepSeconds(0.5);
    // No trail after the first hit, because a hidden bar starts afresh: the background is at 0.5
    // at once instead of moving down from 1.
    EXPECT_FLOAT_EQ(b.background->FillAmount(), 0.5f);
    unit.Damage(10);  // already shown: the foreground moves, the background waits
    tw.StepSeconds(0.3);
    EXPECT_NEAR(b.foreground->FillAmount(), 0.4f, 1e-4);
    // The default delay is longer than these 0.3 s, so the gap between 0.4 and 0.5 is the visible
    // trail.
    EXPECT_FLOAT_EQ(b.background->FillAmount(), 0.5f);
}

TEST_F(HealthPresentation, BarPunchesItsScaleOnDamage) {
    auto& unit = Unit();
    Bar b = MakeBar(unit.Owner(), [](HealthBar& bar) { bar.punchOnDamage = true; });
    engine::Transform& t = b.bar->GetTransform();
    unit.Damage(10);
    tw.Step(2);
    EXPECT_NE(t.LocalScale(), Vec3(1));
    tw.StepSeconds(0.2);
    // Compared exactly: the punch must end on the original scale, or repeated hits would slowly
    // change the bar's size.
    EXPECT_EQ(t.LocalScale(), Vec3(1));
}

TEST_F(HealthPresentation, ShippedBarTemplateFindsItsImagesAndFollowsHealth) {
    auto& unit = Unit();
    SceneObject* o = engine::Instantiate(tw.world, engine::TemplateRef{"templates/health_bar.json"},
                                         &unit.Owner().GetTransform());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(tw.ErrorCount(), 0);
    auto* bar = o->GetComponent<HealthBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->foregroundBar && bar->backgroundBar);
    // Both references could resolve to the same image without an error, and the trail would then
    // never be seen.
    EXPECT_NE(bar->foregroundBar.Get(), bar->backgroundBar.Get());
    EXPECT_EQ(bar->foregroundBar->type, engine::ui::ImageType::Filled);
    unit.Damage(30);
    tw.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(bar->foregroundBar->FillAmount(), 0.7f);
    EXPECT_TRUE(bar->IsShowing());
}

// --- material flash ------------------------------------------------------------------------------

TEST_F(HealthPresentation, FlashAnimatesOnlyTheCopiesOfTheAimedMaterial) {
    auto& unit = Unit();
    Model m = MakeModel(unit.Owner());
    // The copies are made when the controller is set up, before any damage. One entry means that
    // the wheel's material was passed over.
    ASSERT_EQ(m.controller->MaterialsToEffect().size(), 1u);
    EXPECT_EQ(m.controller->MaterialsToEffect()[0], Copy(*m.body));
    EXPECT_NE(Copy(*m.body), m.body->SharedMaterial());
    EXPECT_EQ(Copy(*m.wheel), m.wheel->SharedMaterial());

    unit.Damage(10);
    tw.Step(9);  // the peak is at half of 0.3 s
    // The same copy is read again after the flash, so both sets of values come from one object.
    auto copy = Copy(*m.body);
    EXPECT_GT(copy->GetColor("_OutlineColor").r, 0.8f);
    EXPECT_GT(copy->GetFloat("_OutlineWidth"), 6.f);
    EXPECT_GT(copy->GetColor("_EmissionColor").g, 0.8f);

    // 0.45 s after the hit, past the flash's 0.3 s, so the copy must be exactly back at its rest
    // values.
    tw.StepSeconds(0.3);
    EXPECT_EQ(copy->GetColor("_OutlineColor"), Color(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(copy->GetFloat("_OutlineWidth"), 4.31f);
    EXPECT_EQ(copy->GetColor("_EmissionColor"), Color(0, 0, 0, 1));
    // The shared material belongs to every renderer using it; animating it would make other units
    // flash too.
    EXPECT_EQ(m.body->SharedMaterial()->GetColor("_OutlineColor"), Color(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(m.body->SharedMaterial()->GetFloat("_OutlineWidth"), 4.31f);
}

TEST_F(HealthPresentation, SecondHitCompletesTheRunningFlashInsteadOfStacking) {
    auto& unit = Unit();
    Model m = MakeModel(unit.Owner());
    auto copy = Copy(*m.body);
    unit.Damage(10);
    // 0.1 s in, on the way to the peak at 0.15 s, so the outline is clearly away from its rest
    // width.
    tw.Step(6);
    ASSERT_GT(copy->GetFloat("_OutlineWidth"), 5.f);

    unit.Damage(10);  // the first flash jumps to its rest state before the new one starts
    // Back at rest first, so the new flash starts from 4.31. Starting from a half-raised width
    // would make that width the one it returns to.
    EXPECT_FLOAT_EQ(copy->GetFloat("_OutlineWidth"), 4.31f);
    EXPECT_EQ(copy->GetColor("_EmissionColor"), Color(0, 0, 0, 1));
    tw.Step();
    // Kill returns how many tweens it stopped, so 1 means that the flashes did not pile up under
    // this id. Outline and emission have separate ids and are checked one by one.
    EXPECT_EQ(tweens.Kill(engine::tween::TweenId(m.controller->OutlineTweenId())), 1);
    EXPECT_EQ(tweens.Kill(engine::tween::TweenId(m.controller->EmissionTweenId())), 1);
}

TEST_F(HealthPresentation, PoisonTicksLetTheRunningFlashPlayOutAndFlashAgainAfterTheLimit) {
    auto& unit = Unit();
    Model m = MakeModel(unit.Owner());
    // As long as the flash itself, so each flash can finish before the next tick is allowed to
    // start one.
    m.controller->minSecondsBetweenFlashes = 0.3f;
    auto copy = Copy(*m.body);
    unit.GivePoison(1, 1);
    float widest = 0;
    // 17 frames are 0.283 s. The widest value is kept along the way, since the peak near frame 9
    // is over by the end of the loop.
    for (int frame = 0; frame < 17; ++frame) {  // just under the limit
        tw.Step();
        widest = std::max(widest, copy->GetFloat("_OutlineWidth"));
    }
    EXPECT_GT(widest, 6.f) << "the first flash reached its peak, not restarted by each tick";
    EXPECT_LT(copy->GetFloat("_OutlineWidth"), 4.6f) << "and is nearly back";
    tw.Step(10);  // past the limit: the next tick flashes again
    // Frame 27 is 0.45 s in, so a flash that began at about 0.3 s is near its peak. The poison
    // lasts 1 s, so ticks are still coming.
    EXPECT_GT(copy->GetFloat("_OutlineWidth"), 5.f);
    EXPECT_EQ(tweens.Kill(engine::tween::TweenId(m.controller->OutlineTweenId())), 1);
}

TEST_F(HealthPresentation, DeathPutsTheDeadTextureOnTheCopies) {
    auto& unit = Unit();
    Model m = MakeModel(unit.Owner());
    unit.Kill();
    EXPECT_EQ(Copy(*m.body)->GetTexture("_BaseMap").get(), deadTexture.get());
    // The shared material keeps its texture, or one death would darken all units that use it.
    EXPECT_NE(m.body->SharedMaterial()->GetTexture("_BaseMap").get(), deadTexture.get());
    EXPECT_NE(Copy(*m.wheel)->GetTexture("_BaseMap").get(), deadTexture.get());
}

TEST_F(HealthPresentation, MaterialCopiesAreReleasedAtDestruction) {
    auto& unit = Unit();
    Model m = MakeModel(unit.Owner());
    // A weak pointer, since a shared one held by the test would itself keep the copy alive.
    std::weak_ptr<Material> copy = Copy(*m.body);
    unit.Damage(10);
    tw.Step(3);  // a flash is running and must not keep the copy either
    // Destroys the component and not the unit; m.controller dangles from here on, while the
    // renderers live on and can be checked.
    tw.world.DestroyNow(*m.controller);
    tw.Step();
    EXPECT_TRUE(copy.expired());
    // With its copy gone, the renderer draws the shared material again.
    EXPECT_EQ(Copy(*m.body), m.body->SharedMaterial());
}

// --- together ------------------------------------------------------------------------------------

TEST_F(HealthPresentation, LethalHitShowsNoNumberPunchOrFlash) {
    auto& unit = Unit();
    Bar b = MakeBar(unit.Owner(), [](HealthBar& bar) { bar.punchOnDamage = true; });
    auto& spawner = MakeSpawner(unit.Owner());
    Model m = MakeModel(unit.Owner());

    // More than the unit has. A lethal hit raises the kill notifications without OnDamage or
    // OnDamageParam, so the effects of an ordinary hit must stay away.
    unit.Damage(150);
    tw.Step(2);
    EXPECT_TRUE(Numbers(spawner).empty());
    // The 150 must not be held back either, or it would turn up in the next number after a
    // revival.
    EXPECT_FLOAT_EQ(spawner.WaitingDamage(), 0);
    EXPECT_FALSE(tweens.IsTweening(b.bar->Owner()));
    EXPECT_EQ(b.bar->GetTransform().LocalScale(), Vec3(1));
    EXPECT_FALSE(tweens.IsTweening(engine::tween::TweenId(m.controller->OutlineTweenId())));
    EXPECT_FALSE(tweens.IsTweening(engine::tween::TweenId(m.controller->EmissionTweenId())));
    EXPECT_FLOAT_EQ(Copy(*m.body)->GetFloat("_OutlineWidth"), 4.31f);
}

TEST_F(HealthPresentation, AUnitBackFromThePoolShowsItsHealthAfresh) {
    auto& pool = tw.world.Service<engine::pool::ObjectPool>();
    const engine::TemplateRef unitTemplate{"templates/pooled_unit.json"};
    Bar b{};
    DamageTextSpawner* spawner = nullptr;
    Model m{};
    // The pool calls this when it needs a new object. Units are put together here, and the
    // captured locals then point at their parts; the damage numbers come through the same factory
    // and are loaded from their template as usual.
    pool.SetFactory([&](World& w, const engine::TemplateRef& t, Vec3 p, engine::Quat r,
                        engine::Transform* parent) -> SceneObject* {
        if (!(t == unitTemplate)) return engine::Instantiate(w, t, p, r, parent);
        World::CreationBatch batch(w);
        auto& o = tw.Create("unit");
        o.AddComponent<HealthController>();
        b = MakeBar(o);
        spawner = &MakeSpawner(o);
        m = MakeModel(o);
        return &o;
    });
    SceneObject* unitObject = pool.Spawn(unitTemplate, Vec3(0), engine::Quat(1, 0, 0, 0));
    ASSERT_NE(unitObject, nullptr);
    auto* unit = unitObject->GetComponent<HealthController>();
    unit->Kill();
    ASSERT_EQ(Copy(*m.body)->GetTexture("_BaseMap").get(), deadTexture.get());
    pool.Despawn(*unitObject);
    tw.Step();

    // Handed out again: every handle of the copy is new, and the unit is alive.
    ASSERT_EQ(pool.Spawn(unitTemplate, Vec3(0), engine::Quat(1, 0, 0, 0)), unitObject);
    unit->Revive();
    // The copy that got the dead texture at the kill must not come back with the unit.
    EXPECT_NE(Copy(*m.body)->GetTexture("_BaseMap").get(), deadTexture.get());
    tw.Step(2);
    unit->Damage(10);
    // Exactly one: the spawner is connected again after its return, and not connected twice.
    EXPECT_EQ(Numbers(*spawner).size(), 1u);
    EXPECT_TRUE(b.bar->IsShowing());
    tw.Step(3);
    EXPECT_GT(Copy(*m.body)->GetFloat("_OutlineWidth"), 4.5f);
    tw.StepSeconds(0.3);  // the shown bar's fill moves to the new health at its speed
    EXPECT_NEAR(b.foreground->FillAmount(), 0.9f, 1e-4);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST_F(HealthPresentation, ABarHiddenWhenItsUnitWentBackToThePoolShowsWhenTheReusedUnitIsHurtAtOnce) {
    auto& pool = tw.world.Service<engine::pool::ObjectPool>();
    const engine::TemplateRef unitTemplate{"templates/pooled_unit.json"};
    Bar b{};
    // Ignores the template, since the unit has no number spawner and nothing else is taken from
    // the pool in this test.
    pool.SetFactory([&](World& w, const engine::TemplateRef&, Vec3, engine::Quat, engine::Transform*) -> SceneObject* {
        World::CreationBatch batch(w);
        auto& o = tw.Create("unit");
        o.AddComponent<HealthController>();
        b = MakeBar(o);
        return &o;
    });
    auto alphas = [&] { return std::vector<float>{b.frame->Alpha(), b.background->Alpha(), b.foreground->Alpha()}; };
    SceneObject* unitObject = pool.Spawn(unitTemplate, Vec3(0), engine::Quat(1, 0, 0, 0));
    ASSERT_NE(unitObject, nullptr);
    tw.StepSeconds(0.5);  // full health: faded out
    ASSERT_FALSE(b.bar->IsShowing());
    // The images go into the pool fully transparent, so the bar cannot rely on them being visible
    // when it comes back.
    ASSERT_EQ(alphas(), (std::vector<float>{0, 0, 0}));
    pool.Despawn(*unitObject);
    tw.Step();

    ASSERT_EQ(pool.Spawn(unitTemplate, Vec3(0), engine::Quat(1, 0, 0, 0)), unitObject);
    // The hit comes before the bar's first frame, and the hiding that a full bar does at its start
    // must not undo it. 0.8 is low enough to keep the bar up for good.
    unitObject->GetComponent<HealthController>()->Damage(20);  // ratio 0.8, before its first frame
    tw.StepSeconds(0.5);
    EXPECT_TRUE(b.bar->IsShowing());
    EXPECT_EQ(alphas(), (std::vector<float>{1, 1, 1}));
    EXPECT_FLOAT_EQ(b.foreground->FillAmount(), 0.8f);
}

TEST_F(HealthPresentation, WithoutAHealthControllerEachLogsItsErrorAndStaysInert) {
    auto& orphan = tw.Create("orphan");

    // The error comes as soon as MakeBar closes its batch, with no frame stepped. The count is
    // checked after each view, so each adds exactly one.
    Bar b = MakeBar(orphan);
    EXPECT_TRUE(tw.HasError("No health controller found"));
    EXPECT_EQ(tw.ErrorCount(), 1);

    auto& spawner = MakeSpawner(orphan);
    EXPECT_TRUE(tw.HasError("No HealthController found on this object or its parents"));
    EXPECT_EQ(tw.ErrorCount(), 2);

    auto& body = tw.Create("body", &orphan);
    MeshRenderer* renderer;
    DamageMaterialController* controller;
    {
        // The material and the aimed path are set before the hooks run, so the missing health
        // controller is the one thing left to complain about.
        World::CreationBatch batch(tw.world);
        renderer = body.AddComponent<MeshRenderer>();
        renderer->material = kAimMaterial;
        controller = body.AddComponent<DamageMaterialController>();
        controller->aimMaterial.path = kAimMaterial;
    }
    EXPECT_EQ(tw.ErrorCount(), 3);

    // A value that no health ratio produced: if the bar still drove its images, the fill would not
    // be 0.3 after two seconds.
    b.foreground->SetFillAmount(0.3f);
    // Called directly, as there is no health controller to raise the events that normally lead
    // here.
    spawner.SpawnDamageText(5);
    controller->Pulse();
    tw.StepSeconds(2);
    EXPECT_FLOAT_EQ(b.foreground->FillAmount(), 0.3f);
    EXPECT_FLOAT_EQ(b.foreground->Alpha(), 1);
    EXPECT_TRUE(b.bar->IsShowing());
    EXPECT_TRUE(Numbers(spawner).empty());
    EXPECT_TRUE(controller->MaterialsToEffect().empty());
    EXPECT_EQ(Copy(*renderer), renderer->SharedMaterial());
    // Neither the bar's fade nor the flash asked for by Pulse() left a tween running.
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // Still three after 2 s of frames, so each error is logged once and not every frame.
    EXPECT_EQ(tw.ErrorCount(), 3);
}

}  // namespace
