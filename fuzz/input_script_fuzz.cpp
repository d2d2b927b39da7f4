// Input scripts (--input-script): read, then played on the game clock into the input system, with a
// touch listener on the fingers as the game's components have.
#include "engine/input/input_script.h"
#include "engine/input/touch_input.h"
#include "fuzz/support/game_world.h"
#include "fuzz/support/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& box = vxfuzz::Sandbox::Get();
    box.BeginInput();
    box.WriteData("script.json", vxfuzz::AsText(data, size));

    engine::World world;
    vxfuzz::PrepareWorld(world);
    world.CreateObject("touch").AddComponent<engine::input::TouchInput>();
    auto& input = world.Service<engine::input::InputSystem>();
    float seen = 0;  // what a listener reads of each finger, so bad values reach the sanitizers
    auto watch = [&](const engine::input::Finger& f) { seen += f.screenPosition.x + f.ScreenDelta().y + f.age; };
    engine::ScopedConnection down = input.FingerDown.Connect(watch);
    engine::ScopedConnection update = input.FingerUpdate.Connect(watch);
    engine::ScopedConnection up = input.FingerUp.Connect(watch);
    const std::string path = (box.Data() / "script.json").string();
    if (!engine::input::PlayInputScript(world, path) && box.Log().Count(engine::LogLevel::Error) == 0)
        vxfuzz::Fail("a refused input script gave no reason");
    vxfuzz::RequireErrorsName({path});
    // A second of frames, then long frames so events far along the clock play too.
    vxfuzz::StepFrames(world, 60);
    for (int i = 0; i < 20; ++i) world.Frame(0.5);
    return 0;
}
