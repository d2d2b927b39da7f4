#pragma once
#include <string>

namespace engine {
class World;
}

namespace engine::input {

/// Plays a JSON input script on the world's game clock:
/// {"events": [{"t": 1.0, "type": "down", "x": 540, "y": 500}, {"t": 1.2, "type": "move", "x": 700, "y": 500},
///             {"t": 3.0, "type": "up"}, {"t": 3.5, "type": "key", "key": "K"}]}
/// Coordinates are pixels of the screen in use, origin at the lower left. A bad line is an error naming
/// the file and the event; the rest plays. False when the file cannot be read at all.
/// Optional members: "finger" (index, default 0) on down/move/up; "x"/"y" on "up" (a last move).
/// A "key" event presses the key: down at its time, up at the next frame.
bool PlayInputScript(World& world, const std::string& path);

}  // namespace engine::input
