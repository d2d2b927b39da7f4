#pragma once

namespace engine {
class World;
}

namespace Core::UI {

/// Whether the developer aids (statistics overlay, console, debug panel) show in this run: the remote
/// flag "isStatsEnabled" (false when absent or when there is no remote config, so a shipped build
/// hides them), or the launch option "stats" for a developer's run.
bool DebugAidsEnabled(engine::World& world);

}  // namespace Core::UI
