#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/input/touch_input.h"
#include "tests/support/test_world.h"

using engine::Vec2;
using engine::input::Finger;
using engine::input::InputSystem;

namespace {

std::string WriteFile(const vxtest::TempFolder& dir, const std::string& name, const std::string& text) {
    std::string path = (dir.Path() / name).string();
    std::ofstream(path) << text;
    return path;
}

struct Seen {
    std::string kind;
    double time;
    Finger finger;
};

}  // namespace

TEST(InputScript, MovesAFingerWithDownUpdatesAndUpInOrderAtTheScriptedTimes) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto& input = tw.world.Service<InputSystem>();
    tw.CreateWith<engine::input::TouchInput>("Touch");
    std::vector<Seen> seen;
    auto record = [&](const char* kind) {
        return [&, kind](const Finger& f) { seen.push_back({kind, tw.world.GetTime().GameTimeExact(), f}); };
    };
    engine::ScopedConnection a = input.FingerDown.Connect(record("down"));
    engine::ScopedConnection b = input.FingerUpdate.Connect(record("update"));
    engine::ScopedConnection c = input.FingerUp.Connect(record("up"));

    // Out of order on purpose: the script plays by time.
    std::string path = WriteFile(dir, "s.json", R"({"events": [
        {"t": 1.0, "type": "up"},
        {"t": 0.5, "type": "down", "x": 540, "y": 500},
        {"t": 0.7, "type": "move", "x": 700, "y": 520}]})");
    ASSERT_TRUE(engine::input::PlayInputScript(tw.world, path));
    tw.StepSeconds(1.5);

    ASSERT_GE(seen.size(), 3u);
    const double frame = vxtest::TestWorld::kFrame;
    EXPECT_EQ(seen.front().kind, "down");
    EXPECT_GE(seen.front().time, 0.5 - 1e-6);
    EXPECT_LT(seen.front().time, 0.5 + frame);
    EXPECT_EQ(seen.front().finger.screenPosition, Vec2(540, 500));
    EXPECT_EQ(seen.back().kind, "up");
    EXPECT_GE(seen.back().time, 1.0 - 1e-6);
    EXPECT_LT(seen.back().time, 1.0 + frame);
    EXPECT_EQ(seen.back().finger.screenPosition, Vec2(700, 520));

    // Every frame between them is one update; the move shows up as one delta.
    int moved = 0;
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, "update");
        EXPECT_NEAR(seen[i].time - seen[i - 1].time, i == 1 ? 0 : frame, 1e-6);
        if (seen[i].finger.ScreenDelta() != Vec2(0)) {
            ++moved;
            EXPECT_EQ(seen[i].finger.ScreenDelta(), Vec2(160, 20));
            EXPECT_GE(seen[i].time, 0.7 - 1e-6);
            EXPECT_LT(seen[i].time, 0.7 + frame);
        }
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(std::lround(0.5 / frame)) + 2);
}

TEST(InputScript, KeyEventPressesTheKeyForOneFrame) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto& input = tw.world.Service<InputSystem>();
    std::string path = WriteFile(dir, "k.json", R"({"events": [{"t": 0.1, "type": "key", "key": "K"}]})");
    ASSERT_TRUE(engine::input::PlayInputScript(tw.world, path));
    int pressedFrames = 0, releasedFrames = 0;
    for (int i = 0; i < 20; ++i) {
        tw.Step();
        pressedFrames += input.KeyPressed("K");
        releasedFrames += input.KeyReleased("K");
    }
    EXPECT_EQ(pressedFrames, 1);
    EXPECT_EQ(releasedFrames, 1);
    EXPECT_FALSE(input.KeyHeld("K"));
}

// A script made on another screen (a recording from a window) lands at the same places on this one.
TEST(InputScript, PositionsOfAnotherScreenSizeAreScaledToThisOne) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto& input = tw.world.Service<InputSystem>();
    input.requireTouchComponent = false;
    input.SetScreenSize({1080, 1920});
    Vec2 landed{0};
    engine::ScopedConnection c = input.FingerDown.Connect([&](const Finger& f) { landed = f.screenPosition; });
    std::string path = WriteFile(dir, "s.json", R"({"screen": [540, 960], "events": [
        {"t": 0.1, "type": "down", "x": 270, "y": 100}, {"t": 0.2, "type": "up"}]})");
    ASSERT_TRUE(engine::input::PlayInputScript(tw.world, path));
    tw.StepSeconds(0.3);
    EXPECT_EQ(landed, Vec2(540, 200));
    EXPECT_TRUE(tw.HasInfo(path + ": recorded on a 540x960 screen; positions scaled to 1080x1920"));
}

// Focus changes reach the game whatever the touch gate, once per change, and a script keeps playing
// on the unscaled clock while the game clock stands still.
TEST(InputScript, FocusEventsPlayWhileTheGameClockIsStopped) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto& input = tw.world.Service<InputSystem>();
    std::vector<bool> changes;
    engine::ScopedConnection c = input.FocusChanged.Connect([&](bool focused) { changes.push_back(focused); });
    std::string path = WriteFile(dir, "f.json", R"({"events": [
        {"t": 0.1, "type": "focus", "focused": false},
        {"t": 0.2, "type": "focus", "focused": false},
        {"t": 0.5, "type": "focus", "focused": true},
        {"t": 0.6, "type": "focus"}]})");
    ASSERT_TRUE(engine::input::PlayInputScript(tw.world, path));
    EXPECT_TRUE(tw.HasError(path + ": events[3]: \"focus\" needs \"focused\": true or false"));
    tw.world.GetTime().SetTimeScale(0);
    tw.StepSeconds(0.3);
    EXPECT_EQ(changes, std::vector<bool>{false}) << "a second loss in a row is no change";
    EXPECT_FALSE(input.HasFocus());
    tw.StepSeconds(0.4);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(input.HasFocus());
    EXPECT_EQ(tw.world.GetTime().GameTimeExact(), 0.0);
}

TEST(InputScript, BadLinesAreErrorsNamingFileAndEventAndTheRestPlays) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto& input = tw.world.Service<InputSystem>();
    std::string path = WriteFile(dir, "bad.json", R"({"events": [
        {"t": 0.0, "type": "jump"},
        {"t": 0.0, "type": "down", "x": 10},
        {"t": "soon", "type": "up"},
        {"t": 0.0, "type": "key"},
        {"t": 0.0, "type": "down", "x": 10, "y": 20}]})");
    ASSERT_TRUE(engine::input::PlayInputScript(tw.world, path));
    for (const char* line : {": events[0]: unknown type \"jump\"", ": events[1]: \"down\" needs \"x\" and \"y\"",
                             ": events[2]: \"t\" must be a number", ": events[3]: \"key\" needs a key name"})
        EXPECT_TRUE(tw.HasError(path + line)) << line;
    EXPECT_EQ(tw.ErrorCount(), 4);
    tw.Step(2);
    ASSERT_EQ(input.Fingers().size(), 1u);
    EXPECT_EQ(input.Fingers()[0].screenPosition, Vec2(10, 20));
}

TEST(InputScript, UnreadableOrBrokenFilesAreRefused) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    std::string missing = (dir.Path() / "none.json").string();
    EXPECT_FALSE(engine::input::PlayInputScript(tw.world, missing));
    EXPECT_TRUE(tw.HasError(missing + ": cannot read the input script"));

    // A syntax error names the line, the column and the JSON path where the parser stopped.
    std::string broken = WriteFile(dir, "broken.json", "{\"events\": [\n  {\"t\": 0.5, \"type\": \"up\"},\n  {\"t\": 1,}\n]}");
    EXPECT_FALSE(engine::input::PlayInputScript(tw.world, broken));
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error,
                                      broken + ": /events/1/t: the input script is not valid JSON: syntax error at "
                                               "line 3, column 11: "));

    std::string noEvents = WriteFile(dir, "empty.json", "{\"evts\": []}");
    EXPECT_FALSE(engine::input::PlayInputScript(tw.world, noEvents));
    EXPECT_TRUE(tw.HasError(noEvents + ": the input script needs an \"events\" array"));
}

// A huge or infinite position used to reach the car as NaN for the rest of the run, without a word.
TEST(InputScript, PositionsNoScreenCanHaveAreRefused) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto& input = tw.world.Service<InputSystem>();
    std::string path = WriteFile(dir, "far.json", R"({"events": [
        {"t": 0.0, "type": "down", "x": 1e300, "y": 500},
        {"t": 0.0, "type": "move", "x": 10, "y": -1e300},
        {"t": 0.0, "type": "up", "x": 100001, "y": 0},
        {"t": 0.0, "type": "down", "finger": 4294967296, "x": 1, "y": 1},
        {"t": 0.0, "type": "down", "x": -100000, "y": 100000}]})");
    ASSERT_TRUE(engine::input::PlayInputScript(tw.world, path));
    for (const char* line : {
             ": events[0]: \"x\" 1e+300 is not a screen position (at most 100000 pixels from the origin)",
             ": events[1]: \"y\" -1e+300 is not a screen position (at most 100000 pixels from the origin)",
             ": events[2]: \"x\" 100001 is not a screen position (at most 100000 pixels from the origin)",
             ": events[3]: \"finger\" 4294967296 does not fit a finger index",
         })
        EXPECT_TRUE(tw.HasError(path + line)) << line;
    EXPECT_EQ(tw.ErrorCount(), 4);
    tw.Step(2);
    ASSERT_EQ(input.Fingers().size(), 1u);
    EXPECT_EQ(input.Fingers()[0].screenPosition, Vec2(-100000, 100000));

    // Beyond even a double, the file does not parse; the line says where.
    tw.log->Clear();
    std::string beyond = WriteFile(dir, "beyond.json", "{\"events\": [\n  {\"t\": 0, \"type\": \"down\", \"x\": 1e400, \"y\": 0}]}");
    EXPECT_FALSE(engine::input::PlayInputScript(tw.world, beyond));
    EXPECT_TRUE(tw.HasError(beyond + ": /events/0/x: the input script is not valid JSON: number out of range at line 2, "
                                     "column 37: number overflow parsing '1e400'"));
}
