#pragma once
#include <string>

namespace engine {
class World;
}

namespace engine::input {

/// Plays a JSON input script on the world's unscaled clock (game time while the time scale is 1; a
/// paused game still gets the later events):
/// {"events": [{"t": 1.0, "type": "down", "x": 540, "y": 500}, {"t": 1.2, "type": "move", "x": 700, "y": 500},
///             {"t": 3.0, "type": "up"}, {"t": 3.5, "type": "key", "key": "K"},
///             {"t": 4.0, "type": "focus", "focused": false}]}
/// Coordinates are pixels of the screen in use, origin at the lower left, each within
/// ±kMaxScriptCoordinate. A bad line (a missing or wrong member, a time that is not finite, a position
/// out of that range) is an error naming the file and the event's index; the rest plays. False when the
/// file cannot be read at all, after an error naming the file (and line, column and JSON path of a
/// syntax error).
/// Optional members: "finger" (index, default 0) on down/move/up; "x"/"y" on "up" (a last move).
/// Optional "screen": [width, height]: the screen the script was made on; positions are scaled to the
/// screen in use when it differs (one information line says so).
/// A "key" event presses the key: down at its time, up at the next frame. A "focus" event is the window
/// losing ("focused": false) or gaining the input focus.
/// A "tap" presses a finger like a key, at "x"/"y" or on the visible UI element whose object is named
/// "target" (found when the tap is due: {"t": 4, "type": "tap", "target": "NextButton", "timeout": 10}
/// keeps looking for up to "timeout" seconds, for a button that shows after an animation). A target
/// not found is an error naming the file and the tap; the rest plays.
bool PlayInputScript(World& world, const std::string& path);

/// No screen is this many pixels across; a position beyond it is a broken script, and refusing it keeps
/// finger positions and their deltas finite for everything downstream.
inline constexpr double kMaxScriptCoordinate = 100000;

}  // namespace engine::input
