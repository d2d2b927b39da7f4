#pragma once

#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/services/player_preferences.h"
#include "game/core/save_keys.h"

namespace Vortanix {

/// Keeps the player's comfort choices (the world's engine::services::PlayerPreferences) across
/// launches, in the settings store under "sound_on", "music_on", "haptics_on" and "reduced_motion"
/// (int, 1 on, 0 off). At creation, before the first frame of play, it reads the stored values into
/// the service and raises Changed when that changed any of them; from then on every Changed writes the
/// values through. A stored value other than the int 0 or 1 is a warning line naming the key, and the
/// default is used (the store keeps that value until the next change writes all four).
class PlayerSettings : public engine::Component {
public:
    using Flag = bool engine::services::PlayerPreferences::*;
    struct Preference {
        Managers::SaveKeys::IntKey key;
        Flag flag;
    };
    /// The four preferences with their store keys: sound, music, haptics, reduced motion.
    static const std::array<Preference, 4>& Preferences();
    /// The preference stored under `key`, or null when no preference has that key.
    static const Preference* Find(std::string_view key);

    void OnCreated() override;

private:
    void Load();
    void Save();

    engine::ScopedConnection _changed;
};

}  // namespace Vortanix
