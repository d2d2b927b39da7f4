#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/input/touch_input.h"
#include "tests/support/test_world.h"

using engine::Vec2;
using engine::input::Finger;
using engine::input::InputSystem;
using engine::input::TouchInput;

namespace {

// Records every finger event as "kind:index" with the finger it carried.
struct Recorder {
    std::vector<std::string> kinds;
    std::vector<Finger> fingers;
    explicit Recorder(InputSystem& in) {
        c[0] = in.FingerDown.Connect([this](const Finger& f) { Add("down", f); });
        c[1] = in.FingerUpdate.Connect([this](const Finger& f) { Add("update", f); });
        c[2] = in.FingerUp.Connect([this](const Finger& f) { Add("up", f); });
    }
    void Add(const char* k, const Finger& f) {
        kinds.push_back(std::string(k) + ":" + std::to_string(f.index));
        fingers.push_back(f);
    }
    void Clear() {
        kinds.clear();
        fingers.clear();
    }
    engine::ScopedConnection c[3];
};

}  // namespace

TEST(InputSystem, DisablingTheTouchComponentStopsEventsButKeepsTheFingerList) {
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<InputSystem>();
    auto* touch = tw.CreateWith<TouchInput>("Touch");
    Recorder rec(input);

    touch->SetEnabled(false);
    input.InjectFingerDown(0, {100, 200});
    tw.Step();
    EXPECT_TRUE(rec.kinds.empty());
    ASSERT_EQ(input.Fingers().size(), 1u);
    EXPECT_EQ(input.Fingers()[0].screenPosition, Vec2(100, 200));

    touch->SetEnabled(true);
    input.InjectFingerMove(0, {130, 200});
    tw.Step();
    EXPECT_EQ(rec.kinds, (std::vector<std::string>{"update:0"}));
    EXPECT_EQ(rec.fingers[0].ScreenDelta(), Vec2(30, 0));

    rec.Clear();
    touch->Owner().SetActive(false);  // an inactive object gates like a disabled component
    input.InjectFingerUp(0);
    tw.Step();
    EXPECT_TRUE(rec.kinds.empty());
    EXPECT_TRUE(input.Fingers().empty());
    EXPECT_EQ(TouchInput::Find(tw.world), nullptr);
}

TEST(InputSystem, WithoutATouchComponentEventsFollowRequireTouchComponent) {
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<InputSystem>();
    Recorder rec(input);
    input.InjectFingerDown(0, {1, 1});
    tw.Step();
    EXPECT_TRUE(rec.kinds.empty());

    input.requireTouchComponent = false;
    input.InjectFingerDown(1, {2, 2});
    tw.Step();
    EXPECT_EQ(rec.kinds, (std::vector<std::string>{"down:1", "update:0", "update:1"}));
}

TEST(InputSystem, FingerKnowsStartOverGuiAndAge) {
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<InputSystem>();
    tw.CreateWith<TouchInput>("Touch");
    input.overUiTest = [](Vec2 p) { return p.y < 100; };  // a bottom bar of UI
    Recorder rec(input);

    input.InjectFingerDown(0, {50, 50});
    tw.Step();
    input.InjectFingerMove(0, {50, 500});
    tw.Step(30);
    ASSERT_FALSE(input.Fingers().empty());
    const Finger& f = input.Fingers()[0];
    EXPECT_TRUE(f.startedOverGui);
    EXPECT_FALSE(f.isOverGui);
    EXPECT_EQ(f.startScreenPosition, Vec2(50, 50));
    EXPECT_NEAR(f.age, 30 * vxtest::TestWorld::kFrame, 1e-4);
    EXPECT_TRUE(rec.fingers.front().isOverGui);
}

TEST(InputSystem, AFingerDownAndUpInOneFrameStillRaisesBoth) {
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<InputSystem>();
    tw.CreateWith<TouchInput>("Touch");
    Recorder rec(input);
    input.InjectFingerDown(3, {10, 10});
    input.InjectFingerUp(3);
    tw.Step();
    EXPECT_EQ(rec.kinds, (std::vector<std::string>{"down:3", "up:3"}));
    EXPECT_TRUE(input.Fingers().empty());
}

TEST(InputSystem, KeysAreHeldPressedAndReleasedByFrame) {
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<InputSystem>();
    input.InjectKey("Space", true);
    tw.Step();
    EXPECT_TRUE(input.KeyPressed("Space"));
    EXPECT_TRUE(input.KeyHeld("space"));  // names ignore case
    EXPECT_FALSE(input.KeyReleased("Space"));
    tw.Step();
    EXPECT_FALSE(input.KeyPressed("Space"));
    EXPECT_TRUE(input.KeyHeld("Space"));
    input.InjectKey("Space", false);
    tw.Step();
    EXPECT_TRUE(input.KeyReleased("Space"));
    EXPECT_FALSE(input.KeyHeld("Space"));
    tw.Step();
    EXPECT_FALSE(input.KeyReleased("Space"));
}
