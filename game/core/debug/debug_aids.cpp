#include "game/core/debug/debug_aids.h"

#include "engine/core/launch_options.h"
#include "engine/core/world.h"
#include "game/core/remote_config.h"

namespace Core::UI {

bool DebugAidsEnabled(engine::World& world) {
    if (auto* options = world.FindService<engine::LaunchOptions>(); options && options->Has("stats")) return true;
    RemoteConfig* remote = RemoteConfig::Instance();
    return remote && remote->GetBool("isStatsEnabled", false);
}

}  // namespace Core::UI
