#pragma once
#include <map>
#include <string>

#include "engine/core/event.h"
#include "engine/services/haptics.h"

struct _SDL_GameController;
struct _SDL_Haptic;

namespace engine::render {

/// Strength (0..1) and length of the rumble that stands for one haptic preset.
struct RumbleStep {
    float strength = 0.5f;
    int milliseconds = 40;
};

/// Presets -> rumble steps from a data file ({"presets": {"LightImpact": {"strength": s, "ms": n}, ...}}).
/// A missing or broken file, or an entry of the wrong form, is an error line naming the file and the
/// entry; the built-in step stands for what could not be read.
std::map<services::HapticPreset, RumbleStep> ReadRumbleTable(const std::string& fullPath);

/// Plays the world's haptic presets (services::Haptics::Played) on the first rumble device SDL offers:
/// a game controller with rumble, else a haptic device with rumble support (on a phone, SDL shows the
/// vibrator as one). Without any, one information line and nothing more. Owned by the window back
/// end, which starts SDL; headless runs never make one.
class SdlRumble {
public:
    SdlRumble(World& world, std::map<services::HapticPreset, RumbleStep> table);
    ~SdlRumble();
    SdlRumble(const SdlRumble&) = delete;
    SdlRumble& operator=(const SdlRumble&) = delete;

    bool HasDevice() const { return _controller || _haptic; }

private:
    void Play(services::HapticPreset preset);

    std::map<services::HapticPreset, RumbleStep> _table;
    _SDL_GameController* _controller = nullptr;
    _SDL_Haptic* _haptic = nullptr;
    bool _started = false;
    ScopedConnection _played;
};

}  // namespace engine::render
