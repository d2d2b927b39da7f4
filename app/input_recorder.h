#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"

namespace engine {
class World;
}
namespace engine::input {
struct AppliedInput;
}

namespace vxapp {

/// --record-input: writes every finger and key event of the run, with the game time the input phase
/// applied it at, as an input script (with the screen size it was played on), so a play replays
/// headless with --input-script and the same --seed and data folder. The file is rewritten every few
/// seconds of game time and at the end, each time whole (atomically).
class InputRecorder {
public:
    static constexpr double kFlushSeconds = 5;

    /// An error line when `path` cannot be written; the game runs on without recording.
    InputRecorder(engine::World& world, std::string path);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    bool IsRecording() const { return _recording; }
    void Flush();

private:
    void Record(const engine::input::AppliedInput& input);

    engine::World& _world;
    std::string _path;
    bool _recording = false;
    double _lastFlush = 0;
    nlohmann::json _events = nlohmann::json::array();
    engine::ScopedConnection _applied;
};

}  // namespace vxapp
