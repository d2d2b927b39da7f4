/*
 * Turns haptic presets into device rumble. The table is read first and handed to the constructor,
 * which looks for one device and subscribes to the world's played presets only when it has found
 * one. From then on a played preset is looked up in the table and sent to that device. The
 * controller and the haptic handle are alternatives: at most one is set.
 */
#include "engine/render/sdl_rumble.h"

#include <algorithm>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/assets/json_file.h"
#include "engine/core/log.h"

namespace engine::render {
namespace {

// The position of a name is the numeric value of its preset, since the index is cast straight to
// HapticPreset. Reordering either side alone would give presets each other's rumble.
constexpr const char* kPresetNames[] = {"Selection",   "Success",      "Warning",     "Failure",   "LightImpact",
                                        "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact"};

}  // namespace

std::map<services::HapticPreset, RumbleStep> ReadRumbleTable(const std::string& fullPath) {
    std::map<services::HapticPreset, RumbleStep> table;
    // Filling in the defaults first lets the early returns and skipped entries below leave a
    // usable step, strength 0.5 for 40 ms.
    for (int i = 0; i < 9; ++i) table[static_cast<services::HapticPreset>(i)] = RumbleStep{};
    const JsonFileResult file = ReadJsonFile(fullPath);
    if (!file.ok) {
        Log::Error(fmt::format("{}: {}: {}", fullPath, file.path, file.error));
        return table;
    }
    const nlohmann::json* presets = file.value.is_object() && file.value.contains("presets") ? &file.value["presets"] : nullptr;
    if (!presets || !presets->is_object()) {
        Log::Error(fullPath + ": /presets: expected an object of presets");
        return table;
    }
    for (int i = 0; i < 9; ++i) {
        if (!presets->contains(kPresetNames[i])) continue;
        const nlohmann::json& e = (*presets)[kPresetNames[i]];
        // The order matters: a const json object must not be indexed with a key it lacks, so
        // contains comes first. A length written as 40.0 is a float and is refused.
        const bool good = e.is_object() && e.contains("strength") && e["strength"].is_number() && e.contains("ms") &&
                          e["ms"].is_number_integer() && e["ms"].get<int>() >= 0;
        if (!good) {
            Log::Error(fmt::format("{}: /presets/{}: expected {{\"strength\": 0..1, \"ms\": whole milliseconds}}",
                                   fullPath, kPresetNames[i]));
            continue;
        }
        RumbleStep step;
        step.strength = std::clamp(e["strength"].get<float>(), 0.f, 1.f);
        step.milliseconds = e["ms"].get<int>();
        table[static_cast<services::HapticPreset>(i)] = step;
    }
    return table;
}

SdlRumble::SdlRumble(World& world, std::map<services::HapticPreset, RumbleStep> table) : _table(std::move(table)) {
    _started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0;
    if (_started) {
        for (int i = 0; i < SDL_NumJoysticks() && !_controller; ++i) {
            if (!SDL_IsGameController(i)) continue;
            _controller = SDL_GameControllerOpen(i);
            if (_controller && !SDL_GameControllerHasRumble(_controller)) {
                // A controller without rumble is closed and the pointer cleared, which lets the
                // loop go on to the next one.
                SDL_GameControllerClose(_controller);
                _controller = nullptr;
            }
        }
        // Runs only when no controller was kept.
        for (int i = 0; i < SDL_NumHaptics() && !_controller && !_haptic; ++i) {
            _haptic = SDL_HapticOpen(i);
            if (_haptic && (SDL_HapticRumbleSupported(_haptic) != SDL_TRUE || SDL_HapticRumbleInit(_haptic) != 0)) {
                SDL_HapticClose(_haptic);
                _haptic = nullptr;
            }
        }
    }
    if (!HasDevice()) {
        Log::Info("Haptics: no rumble device found; haptic patterns play nothing");
        return;
    }
    const char* name = _controller ? SDL_GameControllerName(_controller) : SDL_HapticName(SDL_HapticIndex(_haptic));
    Log::Info(std::string("Haptics: rumble on ") + (name ? name : "an unnamed device"));
    _played = world.Service<services::Haptics>().Played.Connect([this](services::HapticPreset p) { Play(p); });
}

SdlRumble::~SdlRumble() {
    // The connection goes first, so no preset can reach Play once the device is closed.
    _played = {};
    if (_controller) SDL_GameControllerClose(_controller);
    if (_haptic) SDL_HapticClose(_haptic);
    if (_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void SdlRumble::Play(services::HapticPreset preset) {
    auto it = _table.find(preset);
    if (it == _table.end()) return;
    const RumbleStep& s = it->second;
    if (_controller) {
        // Scales 0..1 to the 16-bit motor range, dropping the fraction: 0.5 gives 32767.
        const auto motor = static_cast<Uint16>(s.strength * 0xFFFF);
        SDL_GameControllerRumble(_controller, motor, motor, static_cast<Uint32>(s.milliseconds));
    } else if (_haptic) {
        SDL_HapticRumblePlay(_haptic, s.strength, static_cast<Uint32>(s.milliseconds));
    }
}

}  // namespace engine::render
