#pragma once
#include "engine/assets/asset_database.h"
#include "engine/core/launch_options.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace vxfuzz {

/// Length of one simulated frame, as in headless runs.
constexpr double kFrame = 1.0 / 60.0;

/// Readies a fresh world as a headless run does: the project read, the portrait screen size, and no
/// remote fetch (a fuzzed scene may hold the component that starts one; it answers from defaults).
inline void PrepareWorld(engine::World& world) {
    world.Service<engine::LaunchOptions>().values["remote-config"] = "";
    world.Service<engine::AssetDatabase>();
    world.Service<engine::input::InputSystem>().SetScreenSize({1080, 1920});
}

inline void StepFrames(engine::World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kFrame);
}

}  // namespace vxfuzz
