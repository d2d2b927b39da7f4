#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/feedback/feedback_player.h"
#include "engine/input/input_system.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/services/haptics.h"
#include "game/core/action_manager.h"
#include "game/core/game_manager.h"
#include "game/core/triggers/action_trigger.h"
#include "game/core/triggers/collision_relay.h"
#include "game/core/triggers/feel_trigger.h"
#include "game/core/triggers/haptic_manager.h"
#include "game/core/triggers/haptic_trigger.h"
#include "game/core/triggers/key_event.h"
#include "game/core/triggers/material_float_lerp_trigger.h"
#include "game/core/triggers/particle_trigger.h"
#include "game/core/triggers/trigger_relay.h"
#include "tests/engine/physics/physics_test_scene.h"
#include "tests/support/test_world.h"

using engine::services::HapticPreset;
using ActionTriggers::EventTypes;

namespace {

/// What scene calls reach: one operation per payload kind.
class CallRecorder : public engine::Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("ping"); }
    void Int(int v) { calls.push_back("int " + std::to_string(v)); }
    void Float(float v) { calls.push_back("float " + std::to_string(static_cast<int>(v))); }
};

engine::SceneCall Call(engine::SceneObject& target, const std::string& op, bool pass = false) {
    engine::SceneCall c;
    c.target.Reset(&target);
    c.component = "Tests.CallRecorder";
    c.operation = op;
    c.passArgument = pass;
    return c;
}

struct Triggers {
    vxtest::TestWorld tw;
    Managers::ActionManager* actions = nullptr;
    CallRecorder* recorder = nullptr;
    explicit Triggers(bool withManager = true) {
        if (withManager) actions = tw.CreateWith<Managers::ActionManager>("ActionManager");
        recorder = tw.CreateWith<CallRecorder>("Recorder");
    }
    template <class T>
    T* Trigger(const std::string& eventName, const std::string& name = "Trigger") {
        auto* t = tw.CreateWith<T>(name);
        t->eventName = eventName;
        return t;
    }
};

TEST(ActionTrigger, ForwardsNamedEventsToSceneEventsWithTheirPayload) {
    Triggers f;
    auto* trigger = f.tw.CreateWith<ActionTriggers::ActionTrigger>("Forwarder");
    ActionTriggers::ActionTrigger::Event level;
    level.eventName = "OnLevelChanged";
    level.eventType = EventTypes::Int;
    level._eventInt.calls = {Call(f.recorder->Owner(), "Int", true)};
    ActionTriggers::ActionTrigger::Event win;
    win.eventName = "OnGameWin";
    win._event.calls = {Call(f.recorder->Owner(), "Ping")};
    ActionTriggers::ActionTrigger::Event money;
    money.eventName = "OnGameMoneyChanged";
    money.eventType = EventTypes::Float;
    money._eventFloat.calls = {Call(f.recorder->Owner(), "Float", true)};
    trigger->Events = {level, win, money};
    f.tw.Step();

    f.actions->OnLevelChanged.Raise(7);
    f.actions->OnGameWin.Raise();
    f.actions->OnGameMoneyChanged.Raise(250.f);
    EXPECT_EQ(f.recorder->calls, (std::vector<std::string>{"int 7", "ping", "float 250"}));
    EXPECT_EQ(f.tw.ErrorCount(), 0);

    f.tw.world.DestroyNow(trigger->Owner());
    f.actions->OnLevelChanged.Raise(8);
    EXPECT_EQ(f.recorder->calls.size(), 3u) << "a destroyed trigger forwards nothing";
}

TEST(ActionTrigger, UnknownEventAndOperationAreReportedAndTheRestStillWorks) {
    Triggers f;
    auto* trigger = f.tw.CreateWith<ActionTriggers::ActionTrigger>("Forwarder");
    ActionTriggers::ActionTrigger::Event missing;
    missing.eventName = "OnDragonSlain";
    missing._event.calls = {Call(f.recorder->Owner(), "Ping")};
    ActionTriggers::ActionTrigger::Event badCall;
    badCall.eventName = "OnGameWin";
    badCall._event.calls = {Call(f.recorder->Owner(), "Dance"), Call(f.recorder->Owner(), "Ping")};
    trigger->Events = {missing, badCall};
    f.tw.Step();
    EXPECT_TRUE(f.tw.HasInfo(
        "ActionTrigger on 'Forwarder' follows the event 'OnDragonSlain', which no component raises; it is skipped"));

    f.actions->OnGameWin.Raise();
    EXPECT_TRUE(f.tw.HasError("Scene event: Tests.CallRecorder has no operation 'Dance'"));
    EXPECT_EQ(f.recorder->calls, std::vector<std::string>{"ping"}) << "the next call of the event still runs";
}

TEST(BaseTrigger, WithoutAnActionManagerStaysInertWithOneError) {
    Triggers f(false);
    auto* forwarder = f.tw.CreateWith<ActionTriggers::ActionTrigger>("Forwarder");
    auto* haptic = f.Trigger<ActionTriggers::HapticTrigger>("OnGameWin");
    f.tw.Step(3);
    EXPECT_TRUE(f.tw.HasError("GlobalEventsController not found"));
    EXPECT_EQ(f.tw.ErrorCount(), 2);  // one for each trigger, once
    EXPECT_EQ(forwarder->GetEvents(), std::vector<std::string>{"No GlobalEventsController found"});
    EXPECT_TRUE(haptic->Descriptions().empty());
}

TEST(BaseTrigger, UnknownEventNameIsReportedByNameAndTheTriggerStaysInert) {
    Triggers f;
    auto* particles = f.tw.Create("Sparks").AddComponent<engine::render::ParticleSystem>();
    particles->Stop(true);  // it began playing as it was added
    auto* trigger = particles->Owner().AddComponent<Helpers::ParticleTrigger>();
    trigger->eventName = "OnDragonSlain";
    f.tw.Step();
    EXPECT_TRUE(f.tw.HasError("Action not found: OnDragonSlain"));
    EXPECT_TRUE(f.tw.HasError("Action OnDragonSlain not found"));
    EXPECT_TRUE(f.tw.HasInfo("Trigger on 'Sparks' follows the event 'OnDragonSlain', which no component raises; "
                             "it stays inert"));
    f.actions->OnGameWin.Raise();
    EXPECT_FALSE(particles->IsPlaying());
}

TEST(BaseTrigger, EachKindDoesItsOneThingOnItsEventWhateverThePayload) {
    Triggers f;
    f.tw.CreateWith<Managers::HapticManager>("HapticManager");
    auto& haptics = f.tw.world.Service<engine::services::Haptics>();

    // Feedback players, in list order.
    auto* feel = f.Trigger<Core::ActionTriggers::FeelTrigger>("OnGameWin", "Feel");
    for (HapticPreset p : {HapticPreset::Success, HapticPreset::HeavyImpact}) {
        auto* player = f.tw.CreateWith<engine::feedback::FeedbackPlayer>("Feedback");
        engine::feedback::FeedbackEffect e;
        e.kind = "haptic";
        e.preset = p;
        player->effects = {e};
        feel->feedbacks.emplace_back(player);
    }
    // A haptic preset on an int event.
    auto* haptic = f.Trigger<ActionTriggers::HapticTrigger>("OnLevelChanged", "Haptic");
    haptic->presetType = HapticPreset::Warning;
    // Particles: a burst on a float event, a start on the win.
    auto& sparksObject = f.tw.Create("Sparks");
    auto* sparks = sparksObject.AddComponent<engine::render::ParticleSystem>();
    sparks->Stop(true);  // it began playing as it was added
    auto* burst = sparksObject.AddComponent<Helpers::ParticleTrigger>();
    burst->eventName = "OnGameMoneyChanged";
    burst->mode = Helpers::ParticleTrigger::Mode::Emit;
    burst->emitCount = 12;
    auto& smokeObject = f.tw.Create("Smoke");
    auto* smoke = smokeObject.AddComponent<engine::render::ParticleSystem>();
    smoke->Stop(true);
    smokeObject.AddComponent<Helpers::ParticleTrigger>()->eventName = "OnGameWin";
    f.tw.Step();

    f.actions->OnGameWin.Raise();
    f.tw.Step();
    EXPECT_EQ(std::vector<HapticPreset>(haptics.played.begin(), haptics.played.end()),
              (std::vector<HapticPreset>{HapticPreset::Success, HapticPreset::HeavyImpact}));
    EXPECT_TRUE(smoke->IsPlaying());
    EXPECT_FALSE(sparks->IsPlaying());

    f.actions->OnLevelChanged.Raise(3);
    EXPECT_EQ(haptics.played.back(), HapticPreset::Warning);
    f.actions->OnGameMoneyChanged.Raise(5.f);
    EXPECT_EQ(sparks->ParticleCount(), 12);
    EXPECT_FALSE(sparks->IsPlaying()) << "a burst does not start the system";
}

TEST(MaterialFloatLerpTrigger, MovesThePropertyLinearlyOverItsDurationOrAtOnceForZero) {
    struct Case {
        const char* name;
        float duration;
        bool unscaled;
    };
    for (const Case c : {Case{"one second of game time", 1, false}, Case{"unscaled, during a slow-down", 1, true},
                         Case{"zero duration: at once", 0, false}}) {
        SCOPED_TRACE(c.name);
        Triggers f;
        auto& body = f.tw.Create("Body");
        auto* renderer = body.AddComponent<engine::render::MeshRenderer>();
        auto* lerp = body.AddComponent<ActionTriggers::MaterialFloatLerpTrigger>();
        lerp->eventName = "OnGameLost";
        lerp->mode = ActionTriggers::MaterialFloatLerpTrigger::Mode::MeshRenderer;
        lerp->renderer.Reset(renderer);
        lerp->propertyName = "_OutlineWidth";
        lerp->floatValue = 8;
        lerp->duration = c.duration;
        lerp->unscaledTime = c.unscaled;
        f.tw.Step();
        if (c.unscaled) f.tw.world.GetTime().SetTimeScale(0.25f);

        f.actions->OnGameLost.Raise();
        auto material = renderer->GetMaterial();
        if (c.duration == 0) {
            EXPECT_FLOAT_EQ(material->GetFloat("_OutlineWidth"), 8);
            f.tw.Step();
            EXPECT_FLOAT_EQ(material->GetFloat("_OutlineWidth"), 8);
            continue;
        }
        f.tw.Step(30);
        EXPECT_NEAR(material->GetFloat("_OutlineWidth"), 4, 0.2f);
        f.tw.Step(40);
        EXPECT_FLOAT_EQ(material->GetFloat("_OutlineWidth"), 8);
        EXPECT_FLOAT_EQ(renderer->SharedMaterial()->GetFloat("_OutlineWidth"), 0) << "only the own copy changes";
    }
}

TEST(HapticManager, DropsPatternsCloserThanTheMinimumBreak) {
    Triggers f;
    auto* manager = f.tw.CreateWith<Managers::HapticManager>("HapticManager");
    manager->minBreak = 0.5f;
    auto& haptics = f.tw.world.Service<engine::services::Haptics>();
    manager->Haptic(HapticPreset::LightImpact);
    f.tw.StepSeconds(0.2);
    manager->Haptic(HapticPreset::HeavyImpact);
    EXPECT_EQ(haptics.playedCount, 1) << "0.2 s after the last: dropped, not queued";
    f.tw.StepSeconds(0.4);
    EXPECT_EQ(haptics.playedCount, 1);
    manager->Haptic(HapticPreset::Success);
    EXPECT_EQ(haptics.played.back(), HapticPreset::Success);
}

TEST(HapticTrigger, AWinPlaysItsPatternBesideTheGameManagersOwnAndTheBreakHoldsOnlyForTheManager) {
    Triggers f;
    f.tw.CreateWith<Core::Managers::GameManager>("GameManager");
    f.tw.CreateWith<Managers::HapticManager>("HapticManager")->minBreak = 0.5f;
    f.Trigger<ActionTriggers::HapticTrigger>("OnGameWin")->presetType = HapticPreset::HeavyImpact;
    f.tw.Step();
    auto& played = f.tw.world.Service<engine::services::Haptics>().played;
    f.actions->OnGameWin.Raise();
    EXPECT_EQ(std::vector<HapticPreset>(played.begin(), played.end()),
              (std::vector<HapticPreset>{HapticPreset::Success, HapticPreset::HeavyImpact}));
    f.tw.StepSeconds(0.2);
    f.actions->OnGameWin.Raise();
    EXPECT_EQ(played.size(), 3u) << "the game manager's success plays again; the trigger's pattern waits out the break";
    EXPECT_EQ(played.back(), HapticPreset::Success);
}

TEST(KeyEvent, AChordFiresOnceAtItsFirstRelease) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::pair<std::string, bool>> presses;  // one per frame
        int fired;
    };
    const std::vector<Case> cases = {
        {"both held, one let go, then the other", {"Left Ctrl", "K"},
         {{"Left Ctrl", true}, {"K", true}, {"K", false}, {"Left Ctrl", false}}, 1},
        {"one key of two alone", {"Left Ctrl", "K"}, {{"K", true}, {"K", false}}, 0},
        {"a single key on release", {"F1"}, {{"F1", true}, {"F1", false}}, 1},
        {"no keys never fire", {}, {{"F1", true}, {"F1", false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vxtest::TestWorld tw;
        auto* key = tw.CreateWith<Helpers::KeyEvent>("Keys");
        key->keys = c.keys;
        int fired = 0;
        key->keyPress.AddListener([&] { ++fired; });
        auto& input = tw.world.Service<engine::input::InputSystem>();
        for (const auto& [name, down] : c.presses) {
            input.InjectKey(name, down);
            tw.Step();
        }
        tw.Step(2);
        EXPECT_EQ(fired, c.fired);
    }
}

TEST(TriggerRelay, RelaysListedTagsAndDestroysOnExitOnly) {
    vxtest::PhysicsScene s;
    auto& zone = s.Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* relay = zone.AddComponent<Helpers::TriggerRelay>();
    relay->tags = {Helpers::Tag{"Player"}};
    relay->destroyOnExit = true;
    std::vector<std::string> heard;
    relay->triggerEnter.AddListener([&](engine::SceneObject& o) { heard.push_back("enter " + o.Name()); });
    relay->triggerExit.AddListener([&](engine::SceneObject& o) { heard.push_back("exit " + o.Name()); });
    engine::Ref<engine::SceneObject> zoneRef(&zone);

    auto mover = [&](const std::string& name, const std::string& tag) {
        auto& o = s.Sphere(name, {-5, 0, 0}, 0.4f);
        o.SetTag(tag);
        o.AddComponent<engine::physics::Rigidbody>()->isKinematic = true;
        return o.GetComponent<engine::physics::Rigidbody>();
    };
    auto* car = mover("Car", "Player");
    auto* crate = mover("Crate", "Obstacle");
    s.Steps(1);
    car->MovePosition({0, 0, 0});
    crate->MovePosition({0, 0.5f, 0});
    s.Steps(2);
    EXPECT_EQ(heard, std::vector<std::string>{"enter Car"});
    EXPECT_TRUE(zoneRef) << "destroyOnEnter is off";
    crate->MovePosition({5, 0, 0});
    s.Steps(2);
    EXPECT_TRUE(zoneRef) << "an ignored tag leaving destroys nothing";
    car->MovePosition({5, 0, 0});
    s.Steps(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter Car", "exit Car"}));
    EXPECT_FALSE(zoneRef);
}

TEST(CollisionRelay, RelaysCollisionsWithListedTags) {
    vxtest::PhysicsScene s;
    auto& floor = s.Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* relay = floor.AddComponent<Helpers::CollisionRelay>();
    relay->tags = {"Player"};
    std::vector<std::string> heard;
    relay->collisionEnter.AddListener([&](engine::SceneObject& o) { heard.push_back("enter " + o.Name()); });
    relay->collisionExit.AddListener([&](engine::SceneObject& o) { heard.push_back("exit " + o.Name()); });
    auto& car = s.Box("Car", {0, 0.6f, 0}, {1, 1, 1});
    car.SetTag("Player");
    car.AddComponent<engine::physics::Rigidbody>();
    auto& crate = s.Box("Crate", {3, 0.6f, 0}, {1, 1, 1});
    crate.SetTag("Obstacle");
    crate.AddComponent<engine::physics::Rigidbody>();
    s.Steps(30);
    EXPECT_EQ(heard, std::vector<std::string>{"enter Car"});
    car.GetTransform().SetPosition({0, 5, 0});
    s.Steps(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter Car", "exit Car"}));
}

}  // namespace

ENGINE_TYPE(CallRecorder, "Tests.CallRecorder") {
    t.Operation("Ping", &CallRecorder::Ping).Operation("Int", &CallRecorder::Int).Operation("Float", &CallRecorder::Float);
}
