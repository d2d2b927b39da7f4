#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/input_script.h"
#include "engine/input/touch_input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::Vec2;
using engine::ui::Button;
using engine::ui::Image;

namespace {

struct ButtonFixture : uitest::UiFixture {
    // Two buttons side by side at the bottom of a 1080 x 1920 screen: left at x 100..300, right at 700..900.
    ButtonFixture() {
        left = MakeButton("Left", {100, 100});
        right = MakeButton("Right", {700, 100});
        leftConn = left->Click.Connect([this] { ++leftClicks; });
        rightConn = right->Click.Connect([this] { ++rightClicks; });
    }
    Button* MakeButton(const std::string& name, Vec2 lowerLeft) {
        auto& rt = Element(name, nullptr, {0, 0}, {0, 0}, {0, 0}, lowerLeft, {200, 100});
        rt.Owner().AddComponent<Image>();
        return rt.Owner().AddComponent<Button>();
    }
    void Tap(Vec2 p, Vec2 lift) {
        input.InjectFingerDown(0, p);
        tw.Step();
        input.InjectFingerMove(0, lift);
        input.InjectFingerUp(0);
        tw.Step();
    }
    void Tap(Vec2 p) { Tap(p, p); }

    Button* left = nullptr;
    Button* right = nullptr;
    int leftClicks = 0, rightClicks = 0;
    engine::ScopedConnection leftConn, rightConn;
};

}  // namespace

TEST(Button, CatchesATouchThatAHiddenOneDoesNot) {
    ButtonFixture f;
    f.right->Owner().SetActive(false);
    EXPECT_TRUE(f.ui.IsOverUi({200, 150}));
    EXPECT_FALSE(f.ui.IsOverUi({800, 150}));

    f.Tap({800, 150});
    f.Tap({200, 150});
    EXPECT_EQ(f.leftClicks, 1);
    EXPECT_EQ(f.rightClicks, 0);

    f.right->Owner().SetActive(true);
    f.Tap({800, 150});
    EXPECT_EQ(f.rightClicks, 1);
}

TEST(Button, ClicksOnlyWhenLiftedOverTheButtonItWentDownOn) {
    ButtonFixture f;
    f.Tap({200, 150}, {800, 150});  // slid off onto the other button
    f.Tap({200, 150}, {500, 900});  // slid off into empty space
    EXPECT_EQ(f.leftClicks + f.rightClicks, 0);
    f.Tap({200, 150}, {290, 190});  // moved but stayed on it
    EXPECT_EQ(f.leftClicks, 1);
}

TEST(Button, WhatIsInFrontOrNotInteractableGetsNoClick) {
    ButtonFixture f;
    f.left->interactable = false;
    f.Tap({200, 150});
    EXPECT_EQ(f.leftClicks, 0);

    // A later sibling draws on top; while it catches touches it takes them from the button below.
    auto& cover = f.Element("Cover", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* coverImage = cover.Owner().AddComponent<Image>();
    f.Tap({800, 150});
    EXPECT_EQ(f.rightClicks, 0);
    coverImage->raycastTarget = false;
    f.Tap({800, 150});
    EXPECT_EQ(f.rightClicks, 1);
    coverImage->raycastTarget = true;
    cover.Owner().AddComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
    f.Tap({800, 150});
    EXPECT_EQ(f.rightClicks, 2);
}

TEST(Button, WorksWhileTheTouchGateIsClosedAndMarksFingersOverUi) {
    ButtonFixture f;
    auto* touch = f.tw.CreateWith<engine::input::TouchInput>("Touch");
    touch->SetEnabled(false);
    f.Tap({200, 150});
    EXPECT_EQ(f.leftClicks, 1);

    touch->SetEnabled(true);
    bool downOverGui = false, emptyOverGui = true;
    engine::ScopedConnection c = f.input.FingerDown.Connect([&](const engine::input::Finger& finger) {
        (finger.index == 0 ? downOverGui : emptyOverGui) = finger.isOverGui;
    });
    f.input.InjectFingerDown(0, {200, 150});
    f.input.InjectFingerDown(1, {500, 900});
    f.tw.Step();
    EXPECT_TRUE(downOverGui);
    EXPECT_FALSE(emptyOverGui);
}

// Scripts tap buttons by name, so a layout change moves the tap with the button.
TEST(Button, ScriptTapsFindButtonsByNameAndWaitForOnesThatShowLater) {
    ButtonFixture f;
    vxtest::TempFolder dir;
    f.tw.CreateWith<engine::input::TouchInput>("Touch");
    f.right->Owner().SetActive(false);
    const std::string path = (dir.Path() / "taps.json").string();
    std::ofstream(path) << R"({"events": [
        {"t": 0.2, "type": "tap", "target": "Left"},
        {"t": 0.4, "type": "tap", "target": "Right", "timeout": 2},
        {"t": 0.6, "type": "tap", "target": "Nowhere"}]})";
    ASSERT_TRUE(engine::input::PlayInputScript(f.tw.world, path));
    f.tw.StepSeconds(1.0);
    EXPECT_EQ(f.leftClicks, 1);
    EXPECT_EQ(f.rightClicks, 0);  // still hidden: the tap waits
    EXPECT_TRUE(f.tw.HasError(path + ": tap at 0.60 s: no UI element named 'Nowhere' is on screen"));

    f.right->Owner().SetActive(true);
    f.tw.StepSeconds(0.2);
    EXPECT_EQ(f.rightClicks, 1);
    EXPECT_EQ(f.leftClicks, 1);
}
