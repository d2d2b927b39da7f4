/*
 * Records the hooks that components receive, as "label:hook" strings in one shared trace, and
 * compares their order and number with what the world promises. The fixture points the global
 * g_trace at its own vector, the components append to it, and tests clear it between phases so
 * that each comparison covers one phase. Creating, activating and destroying at once run hooks
 * inside the call, while frame hooks need a Step. The later tests ask components and objects which
 * step and contact hooks their classes override, and check that this governs delivery.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Set for the length of one test by LifecycleTest. Recorder checks it for null; the other
// components here that write to it do not, so they may run their writing hooks only while the
// fixture has it set.
std::vector<std::string>* g_trace = nullptr;

struct Recorder : Component {
    // CreateWith runs OnCreated and OnEnabled before it returns, so a label set by the caller
    // comes too late for those two, which show up as "r:".
    std::string label = "r";
    void Note(const std::string& hook) {
        if (g_trace) g_trace->push_back(label + ":" + hook);
    }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrame() override { Note("frame"); }
    void OnAfterFrame() override { Note("after"); }
    void OnDestroyed() override { Note("destroyed"); }
};

struct Late : Recorder {
    // Set in the constructor because AddComponent runs the first hooks before Spawner could change
    // the label.
    Late() { label = "late"; }
};

/// Creates another recorder from inside its own OnFrame, once.
struct Spawner : Recorder {
    bool spawned = false;
    void OnFrame() override {
        Recorder::OnFrame();
        // Without this guard each frame would add another Late, and the second step of the test
        // would mix two of them in the trace.
        if (spawned) return;
        spawned = true;
        // The condition below reads the last trace entry before Note adds its own, so
        // "saw-late-created" means that created and enabled both ran inside this call.
        GetWorld().CreateObject("late").AddComponent<Late>();
        // OnCreated already ran by now, in the middle of this frame.
        Note(g_trace->back() == "late:enabled" ? "saw-late-created" : "missed-late-created");
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &trace; }
    // Runs before the members are destroyed, so recorders that die with the world write nothing.
    void TearDown() override { g_trace = nullptr; }
    // Declared before the world and so destroyed after it.
    std::vector<std::string> trace;
    vxtest::TestWorld tw;
};

// The physics step is as long as the frame, which gives one physics hook in each of the two
// frames. "r:first" appears once, ahead of the first physics hook and not just ahead of the first
// OnFrame.
TEST_F(LifecycleTest, HooksRunInFrameOrderAndOnlyOncePerPhase) {
    tw.world.GetTime().SetFixedDeltaTime(1.f / 60.f);
    tw.CreateWith<Recorder>("a");
    EXPECT_EQ(trace, (std::vector<std::string>{"r:created", "r:enabled"}));
    trace.clear();
    tw.Step(2, 1.0 / 60.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"r:first", "r:physics", "r:frame", "r:after", "r:physics", "r:frame",
                                               "r:after"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringAFrameGetsFirstFrameBeforeItsFirstFrameHook) {
    auto* s = tw.CreateWith<Spawner>("spawner");
    s->label = "s";
    // A physics step falls due only after ten seconds of game time, far more than the two frames
    // run here.
    tw.world.GetTime().SetFixedDeltaTime(10.f);  // no physics steps in this test
    tw.Step(1);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "s:saw-late-created"), trace.end());
    // The late component got no frame hook in the frame that made it.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "late:frame"), 0);
    trace.clear();
    tw.Step(1);
    auto first = std::find(trace.begin(), trace.end(), "late:first");
    auto frame = std::find(trace.begin(), trace.end(), "late:frame");
    ASSERT_NE(first, trace.end());
    ASSERT_NE(frame, trace.end());
    EXPECT_LT(first, frame);
}

// Both the object's own flag and those above it count. The child keeps ActiveSelf true throughout,
// and that is why activating the parent is enough to bring its component to life.
TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilActivated) {
    auto& parent = tw.Create("parent");
    parent.SetActive(false);
    auto& child = tw.Create("child", &parent);
    child.AddComponent<Recorder>();
    tw.Step(1);
    EXPECT_TRUE(trace.empty());
    // No Step lies between this call and the check: the delayed hooks run inside SetActive.
    parent.SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"r:created", "r:enabled"}));
    trace.clear();
    parent.SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"r:disabled"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
}

TEST_F(LifecycleTest, EndOfFrameDestructionKeepsRefsUntilTheFrameEnds) {
    auto* r = tw.CreateWith<Recorder>("doomed");
    Ref<Recorder> ref(r);
    Ref<SceneObject> objRef(&r->Owner());

    // Destroys its victim from inside a frame and looks at the reference again in the same hook,
    // when the object is marked as being destroyed but still there. Once the frame ends the
    // reference is empty, and the first line of OnFrame turns later frames into nothing.
    struct Killer : Component {
        Ref<SceneObject> victim;
        bool sawAliveAfterDestroy = false;
        void OnFrame() override {
            if (!victim) return;
            GetWorld().Destroy(*victim);
            sawAliveAfterDestroy = static_cast<bool>(victim) && victim->IsDestroying();
        }
    };
    auto* killer = tw.CreateWith<Killer>("killer");
    killer->victim = objRef;
    tw.Step(1);
    EXPECT_TRUE(killer->sawAliveAfterDestroy);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // The component goes down with its object, and its hook must not run a second time in the
    // cleanup.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "r:destroyed"), 1);
    EXPECT_EQ(tw.world.FindObject("doomed"), nullptr);
}

// Hooks run inside DestroyNow, disabled before destroyed. References and finders let go of the
// objects at once, even though their memory is kept until the frame ends.
TEST_F(LifecycleTest, ImmediateDestructionRunsHooksAtOnceAndDestroysChildren) {
    auto& parent = tw.Create("parent");
    auto* child = tw.CreateWith<Recorder>("child", &parent);
    Ref<Recorder> ref(child);
    trace.clear();
    tw.world.DestroyNow(parent);
    EXPECT_EQ(trace, (std::vector<std::string>{"r:disabled", "r:destroyed"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(tw.world.FindObject("child"), nullptr);
    tw.Step(1);  // memory is released at the end of the frame without touching the dead objects
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "r:frame"), 0);
}

TEST_F(LifecycleTest, DelayedDestructionWaitsGameTime) {
    auto& o = tw.Create("later");
    Ref<SceneObject> ref(&o);
    tw.world.Destroy(o, 0.5f);
    // The two spans lie on either side of the delay: 0.4 s is short of 0.5, and 0.6 s in total is
    // past it.
    tw.StepSeconds(0.4);
    EXPECT_TRUE(ref);
    tw.StepSeconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoHooksAndFindersSkipIt) {
    auto* r = tw.CreateWith<Recorder>("a");
    r->SetEnabled(false);
    trace.clear();
    tw.Step(1);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(tw.world.FindFirst<Recorder>(), nullptr);
    // The argument true lets the search include disabled components.
    EXPECT_EQ(tw.world.FindFirst<Recorder>(true), r);
    r->SetEnabled(true);
    tw.Step(1);
    // The trace was empty up to here, so the entry at the front comes from SetEnabled.
    // OnFirstFrame is still owed, because the component was disabled before its first step.
    EXPECT_EQ(trace.front(), "r:enabled");
    EXPECT_NE(std::find(trace.begin(), trace.end(), "r:first"), trace.end());
}

TEST_F(LifecycleTest, CreationBatchHoldsHooksUntilClosed) {
    // Reads its sibling in OnCreated, which works only if the reference has been filled in by
    // then.
    struct Reader : Component {
        Ref<Recorder> sibling;
        std::string seen;
        void OnCreated() override { seen = sibling ? sibling->label : "none"; }
    };
    Reader* reader;
    {
        // Without the batch the reader's OnCreated would run inside CreateWith, before `rec`
        // exists, and `seen` would be "none". The hooks run when the batch goes out of scope, so
        // the reference and the label must both be set within this block.
        World::CreationBatch batch(tw.world);
        reader = tw.CreateWith<Reader>("reader");
        auto* rec = tw.CreateWith<Recorder>("rec");
        rec->label = "set-before-hooks";
        reader->sibling = rec;
        EXPECT_TRUE(trace.empty());
    }
    EXPECT_EQ(reader->seen, "set-before-hooks");
}

TEST_F(LifecycleTest, KeptObjectsSurviveUnloadingTheirScene) {
    Scene& first = tw.world.CreateScene("first");
    // Makes the new scene the one that receives the two objects, so that unloading it would take
    // both. "keep" has to be moved out before the unload.
    tw.world.SetActiveScene(&first);
    auto& keep = tw.Create("keep");
    tw.Create("lose");
    tw.world.KeepAcrossLoads(keep);
    tw.world.UnloadScene(first);
    EXPECT_NE(tw.world.FindObject("keep"), nullptr);
    EXPECT_EQ(tw.world.FindObject("lose"), nullptr);
}

TEST_F(LifecycleTest, PhysicsStepsFollowTheAccumulatedScaledTime) {
    tw.world.GetTime().SetFixedDeltaTime(0.02f);
    tw.world.GetTime().SetTimeScale(0.5f);
    tw.CreateWith<Recorder>("a");
    trace.clear();
    // A frame adds 1/120 s of game time, so a step of 0.02 s falls due every 2.4 frames. The 25th
    // is due just as the last frame completes half a second, so even a small loss in the
    // accumulated time would show up as 24.
    tw.Step(60, 1.0 / 60.0);  // one unscaled second, half a second of game time: 25 steps
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "r:physics"), 25);
    EXPECT_NEAR(tw.world.GetTime().GameTime(), 0.5f, 1e-4);
    EXPECT_NEAR(tw.world.GetTime().UnscaledTime(), 1.0f, 1e-4);
}

}  // namespace

namespace {

/// Takes OnFrame only.
struct FrameOnly : Component {
    std::string label;
    void OnFrame() override { g_trace->push_back(label + ":frame"); }
};

/// Overrides its hooks out of public sight; they must be called all the same.
class Hidden : public Component {
public:
    std::string label;

private:
    // Private overrides cannot be named from outside the class, so finding out which hooks a class
    // overrides must not rely on access to them. The virtual call itself goes through Component
    // and is not affected.
    void OnPhysicsStep() override { g_trace->push_back(label + ":physics"); }
    void OnAfterFrame() override { g_trace->push_back(label + ":after"); }
};

/// Inherits its base's OnFrame.
struct InheritsFrame : FrameOnly {};

/// Overrides nothing per step.
struct Quiet : Component {
    // Writes to the trace, yet is no step hook, so HasStepHook must stay false for this class.
    void OnEnabled() override { g_trace->push_back("quiet:enabled"); }
};

/// Contact hooks: one public, one out of sight, and one inherited.
struct HearsCollisions : Component {
    // The empty body still counts as an override: what matters is that the class declares the
    // hook, not what it does.
    void OnCollisionExit(const physics::Collision&) override {}
};
class HearsTriggersPrivately : public Component {
    void OnTriggerStay(physics::Collider&) override {}
};
// Declares nothing itself; the hook one level up has to be found for it as well.
struct InheritsCollisions : HearsCollisions {};

}  // namespace

TEST_F(LifecycleTest, ComponentsKnowWhetherTheyListenToContacts) {
    EXPECT_TRUE(tw.CreateWith<HearsCollisions>("c")->ListensToContacts());
    EXPECT_TRUE(tw.CreateWith<HearsTriggersPrivately>("t")->ListensToContacts());
    EXPECT_TRUE(tw.CreateWith<InheritsCollisions>("i")->ListensToContacts());
    EXPECT_FALSE(tw.CreateWith<Quiet>("q")->ListensToContacts());
    EXPECT_FALSE(tw.CreateWith<FrameOnly>("f")->ListensToContacts());
}

// Delivery passes over a component for a hook its class leaves at the empty default, so each hook is
// known on its own; one out of sight counts as overridden.
TEST_F(LifecycleTest, ComponentsKnowWhichContactHooksTheyOverride) {
    // Held as plain Component pointers, so the answer has to come from the object's real class and
    // not from the pointer's type.
    const Component* c = tw.CreateWith<HearsCollisions>("c");
    const Component* t = tw.CreateWith<HearsTriggersPrivately>("t");
    const Component* i = tw.CreateWith<InheritsCollisions>("i");
    EXPECT_TRUE(c->HasContactHook(ContactHook::CollisionExit));
    EXPECT_FALSE(c->HasContactHook(ContactHook::CollisionStay));
    EXPECT_FALSE(c->HasContactHook(ContactHook::TriggerExit));
    EXPECT_TRUE(t->HasContactHook(ContactHook::TriggerStay));
    EXPECT_FALSE(t->HasContactHook(ContactHook::TriggerEnter));
    EXPECT_FALSE(t->HasContactHook(ContactHook::CollisionStay));
    EXPECT_TRUE(i->HasContactHook(ContactHook::CollisionExit));
    EXPECT_FALSE(i->HasContactHook(ContactHook::CollisionEnter));
}

// The object's own list follows its listening components, in their order, as they are added and,
// once destroyed, leave it.
TEST_F(LifecycleTest, AnObjectKnowsWhichOfItsComponentsListenToContacts) {
    auto& o = tw.Create("o");
    o.AddComponent<Quiet>();
    EXPECT_FALSE(o.HasContactListeners());
    auto* hears = o.AddComponent<HearsCollisions>();
    o.AddComponent<FrameOnly>();
    auto* alsoHears = o.AddComponent<HearsTriggersPrivately>();
    EXPECT_TRUE(o.HasContactListeners());
    // Quiet and FrameOnly were added before and between these two, and are left out without
    // disturbing the order.
    EXPECT_EQ(o.ContactListeners(), (std::vector<Component*>{hears, alsoHears}));
    EXPECT_TRUE(o.HasContactHook(ContactHook::CollisionExit));
    EXPECT_TRUE(o.HasContactHook(ContactHook::TriggerStay));
    EXPECT_FALSE(o.HasContactHook(ContactHook::CollisionEnter));
    tw.world.DestroyNow(*hears);
    // The list is looked at after a step, when the frame's cleanup has run.
    tw.Step();
    EXPECT_TRUE(o.HasContactListeners()) << "one listener is left";
    EXPECT_EQ(o.ContactListeners(), (std::vector<Component*>{alsoHears}));
    EXPECT_FALSE(o.HasContactHook(ContactHook::CollisionExit)) << "the hooks of the one that left go with it";
    EXPECT_TRUE(o.HasContactHook(ContactHook::TriggerStay));
    tw.world.DestroyNow(*alsoHears);
    tw.Step();
    EXPECT_FALSE(o.HasContactListeners());
    EXPECT_FALSE(o.HasContactHook(ContactHook::TriggerStay));
    EXPECT_TRUE(o.ContactListeners().empty());
}

// The first step uses up the first-frame work and its trace is dropped, along with
// "quiet:enabled". Then a and h go off and on while i stays live, so i is now ahead of a in the
// frame list. h is alone in its two lists, so its move does not show; its hooks must simply still
// come once each.
TEST_F(LifecycleTest, StepHooksReachTheClassesThatOverrideThemInTheOrderTheyBecameLive) {
    tw.world.GetTime().SetFixedDeltaTime(1.f / 60.f);
    auto* a = tw.CreateWith<FrameOnly>("a");
    a->label = "a";
    auto* h = tw.CreateWith<Hidden>("h");
    h->label = "h";
    auto* i = tw.CreateWith<InheritsFrame>("i");
    i->label = "i";
    auto* q = tw.CreateWith<Quiet>("q");
    EXPECT_TRUE(a->HasStepHook(StepHook::Frame));
    EXPECT_FALSE(a->HasStepHook(StepHook::PhysicsStep));
    EXPECT_TRUE(h->HasStepHook(StepHook::PhysicsStep) && h->HasStepHook(StepHook::AfterFrame));
    EXPECT_TRUE(i->HasStepHook(StepHook::Frame));
    EXPECT_FALSE(q->HasStepHook(StepHook::Frame) || q->HasStepHook(StepHook::PhysicsStep) ||
                 q->HasStepHook(StepHook::AfterFrame));
    tw.Step(1, 1.0 / 60.0);
    trace.clear();
    // Re-enabling moves a component to the end of every list it is in, as becoming live again does.
    a->SetEnabled(false);
    a->SetEnabled(true);
    h->Owner().SetActive(false);
    h->Owner().SetActive(true);
    tw.Step(1, 1.0 / 60.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"h:physics", "i:frame", "a:frame", "h:after"}));
}

// Here the class is known only through its TypeInfo, so the component's step hooks must be worked
// out without a template argument at the call.
TEST_F(LifecycleTest, ComponentsMadeByTypeNameKnowTheirStepHooks) {
    const TypeInfo* type = TypeRegistry::Find("Tests.Lifecycle.FrameOnly");
    ASSERT_NE(type, nullptr);
    SceneObject& o = tw.world.CreateObject("by name");
    Component* c = o.AddComponent(*type);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->HasStepHook(StepHook::Frame));
    EXPECT_FALSE(c->HasStepHook(StepHook::PhysicsStep) || c->HasStepHook(StepHook::AfterFrame));
    // The cast is sound because the type looked up is registered for FrameOnly. The label is set
    // before the step, since OnFrame writes it.
    static_cast<FrameOnly*>(c)->label = "named";
    tw.Step(1, 1.0 / 60.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"named:frame"}));
}

// Gives FrameOnly the name under which the test above looks it up; the two strings must stay
// equal, or Find returns null there.
ENGINE_TYPE(FrameOnly, "Tests.Lifecycle.FrameOnly") {}
