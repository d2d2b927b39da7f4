#include "app/input_recorder.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/services/atomic_file.h"

namespace vxapp {

InputRecorder::InputRecorder(engine::World& world, std::string path) : _world(world), _path(std::move(path)) {
    _recording = engine::services::WriteFileAtomically(_path, "{\"events\": []}\n");
    if (!_recording) {
        engine::Log::Error("Cannot write the input recording " + _path + "; the game runs without recording");
        return;
    }
    auto& input = world.Service<engine::input::InputSystem>();
    _applied = input.Applied.Connect([this](const engine::input::AppliedInput& e) { Record(e); });
}

InputRecorder::~InputRecorder() {
    if (_recording) Flush();
}

void InputRecorder::Record(const engine::input::AppliedInput& e) {
    using Kind = engine::input::AppliedInput::Kind;
    // Scripts play on the unscaled clock (a paused game still gets its later events), so record on it.
    const double t = _world.GetTime().RealTime();
    nlohmann::json line = {{"t", t}};
    switch (e.kind) {
        case Kind::Down: line.update({{"type", "down"}, {"finger", e.finger}, {"x", e.position.x}, {"y", e.position.y}}); break;
        case Kind::Move: line.update({{"type", "move"}, {"finger", e.finger}, {"x", e.position.x}, {"y", e.position.y}}); break;
        case Kind::Up: line.update({{"type", "up"}, {"finger", e.finger}}); break;
        case Kind::Key:
            // A script's key event is a press; the release is implied at the next frame.
            if (!e.keyDown) return;
            line.update({{"type", "key"}, {"key", e.key}});
            break;
        case Kind::Focus: line.update({{"type", "focus"}, {"focused", e.keyDown}}); break;
    }
    _events.push_back(std::move(line));
    if (t - _lastFlush >= kFlushSeconds) Flush();
}

void InputRecorder::Flush() {
    _lastFlush = _world.GetTime().RealTime();
    const engine::Vec2 screen = _world.Service<engine::input::InputSystem>().ScreenSize();
    nlohmann::json script = {{"screen", {screen.x, screen.y}}, {"events", _events}};
    if (!engine::services::WriteFileAtomically(_path, script.dump(1) + "\n"))
        engine::Log::Error("Cannot write the input recording " + _path);
}

}  // namespace vxapp
